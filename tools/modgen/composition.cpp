// The composition of TARVE.MOD (see composition.h).
//
// A driving tracker tune in A minor at 125 BPM (speed 6, rows of 120 ms, bars
// of 16 rows). Each visual part has its own section; a section starts on the
// beat nearest to its part's start in the whole show (control/show_timing.h)
// and is shaped to its length: its whole bars play phrases that end on the
// turnaround (phrase bar 7) at the part change, and the beats left over make
// a short bar of fill into the next part. The last part closes the song: a
// closing phrase, the last hit on the home chord, and a ring-out that fades
// to silence before the show's last frame.
//
// The channels are panned by the module itself (set-panning commands on the
// first row) so that kick, bass and the lead sit in the middle and the rest
// is spread evenly over both sides.
#include "composition.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "control/show_timing.h"
#include "instruments.h"
#include "song_grid.h"

namespace modgen {

namespace {

// ---------------------------------------------------------------------------
// The section table.

enum class Harmony { Verse, Drive, Lift, Break, Bridge };
enum class Drums { None, Pulse, Four, Drive, Half, Break };
enum class Hats { None, Offbeat, Eighths, Sixteenths, Shaker };
enum class Bassline { None, Long, Pump, Roll, Bounce, Acid };
enum class Chords { None, Long, Stabs };
enum class Melody { None, Theme, Climax, HighTheme, Answer, Bridge, Riff, Drive, Lift };
enum class Arpeggio { None, Eighths, Sixteenths };
enum class Entry { None, Crash, Hit, Drop };
enum class Exit { None, Fill, Riser };
enum class Special { None, Title, Closing };

struct Section {
  int part;             // visual part, 1..13: the section starts at its start time
  const char* name;
  Special special;
  Harmony harmony;
  int transpose;        // semitones
  int grooveFrom;       // bar where drums, hats and bass come in (<0: from the end)
  int arpFrom;          // bar where the arpeggio comes in
  int melodyFrom;       // bar where the lead comes in
  Drums drums;
  Hats hats;
  Bassline bass;
  Chords chords;
  Melody melody;
  Arpeggio arp;
  Entry entry;
  Exit exit;
};

using H = Harmony;
using D = Drums;
using T = Hats;
using B = Bassline;
using C = Chords;
using M = Melody;
using A = Arpeggio;
using E = Entry;
using X = Exit;
using S = Special;

// clang-format off
constexpr Section Sections[] = {
  // part name                 special      harmony    tr groove arp melody drums     hats           bass        chords    melody        arp             entry     exit
  {1,  "title logos",          S::Title,    H::Verse,  0, 0,  0,  99, D::None,  T::None,       B::None,    C::None,  M::None,      A::None,        E::None,  X::None},
  {2,  "logo zoom, disc",      S::None,     H::Verse,  0, 4,  2,  4,  D::Pulse, T::Offbeat,    B::Long,    C::Long,  M::Theme,     A::Eighths,     E::None,  X::Riser},
  {3,  "refracted picture",    S::None,     H::Verse,  0, 0,  0,  0,  D::Four,  T::Offbeat,    B::Pump,    C::Stabs, M::Riff,      A::Sixteenths,  E::Hit,   X::Fill},
  {4,  "radial tunnel",        S::None,     H::Drive,  0, 0,  99, 0,  D::Drive, T::Sixteenths, B::Roll,    C::Long,  M::Drive,     A::None,        E::Crash, X::Riser},
  {5,  "pulsing texture",      S::None,     H::Verse,  0, 0,  99, 0,  D::Four,  T::Eighths,    B::Pump,    C::Long,  M::Theme,     A::None,        E::Hit,   X::Fill},
  {6,  "cave and rocks",       S::None,     H::Break,  0, -3, 0,  0,  D::Four,  T::Offbeat,    B::Long,    C::Long,  M::Answer,    A::Eighths,     E::Drop,  X::Riser},
  {7,  "bouncing balls",       S::None,     H::Lift,   0, 0,  0,  0,  D::Four,  T::Shaker,     B::Bounce,  C::Stabs, M::Lift,      A::Sixteenths,  E::Crash, X::Fill},
  {8,  "tunnel",               S::None,     H::Drive,  0, 0,  99, 0,  D::Drive, T::Sixteenths, B::Acid,    C::None,  M::Drive,     A::None,        E::Crash, X::Fill},
  {9,  "switching effects",    S::None,     H::Break,  0, 0,  0,  0,  D::Break, T::Eighths,    B::Pump,    C::Stabs, M::Answer,    A::Sixteenths,  E::Hit,   X::Riser},
  {10, "spikes, credit wall",  S::None,     H::Verse,  0, 0,  99, 0,  D::Four,  T::Sixteenths, B::Pump,    C::Long,  M::Climax,    A::Eighths,     E::Hit,   X::Fill},
  {11, "ring and rock",        S::None,     H::Bridge, 0, 0,  99, 0,  D::Half,  T::Eighths,    B::Long,    C::Long,  M::Bridge,    A::None,        E::Drop,  X::Riser},
  {12, "donut swarm",          S::None,     H::Verse,  2, 0,  0,  0,  D::Four,  T::Sixteenths, B::Roll,    C::Long,  M::HighTheme, A::Sixteenths,  E::Hit,   X::Fill},
  {13, "greetings",            S::Closing,  H::Verse,  2, 0,  0,  0,  D::Pulse, T::Offbeat,    B::Long,    C::Long,  M::None,      A::None,        E::Crash, X::None},
};
// clang-format on

// The song ends just after the show, with the ring-out of the last hit gone.
constexpr int SongEndMs = static_cast<int>(ShowEndMs);
// The title cue: about 2.2 s in, after the logo has sharpened and paused.
constexpr int TitleCueRow = 18;

int SectionStartMs(const Section& s) { return static_cast<int>(ShowPartStartMs[s.part - 1]); }

// ---------------------------------------------------------------------------
// Harmony: eight bars per progression.

struct Chord {
  int root;    // pitch class, 0 = C
  bool minor;
  bool seventh;
};

constexpr int Cn = 0, Dn = 2, En = 4, Fn = 5, Gn = 7, An = 9;

constexpr std::array<Chord, 8> Progression(Harmony h) {
  switch (h) {
    case Harmony::Verse:
      return {{{An, true, false}, {Fn, false, false}, {Cn, false, false}, {Gn, false, false},
               {An, true, false}, {Fn, false, false}, {Gn, false, false}, {En, false, true}}};
    case Harmony::Drive:
      return {{{An, true, false}, {An, true, false}, {Fn, false, false}, {Gn, false, false},
               {An, true, false}, {An, true, false}, {Fn, false, false}, {En, false, true}}};
    case Harmony::Lift:
      return {{{Cn, false, false}, {Gn, false, false}, {An, true, false}, {Fn, false, false},
               {Cn, false, false}, {Gn, false, false}, {Fn, false, false}, {En, false, true}}};
    case Harmony::Break:
      return {{{Fn, false, false}, {Gn, false, false}, {En, true, false}, {An, true, false},
               {Fn, false, false}, {Gn, false, false}, {En, false, true}, {En, false, false}}};
    case Harmony::Bridge:
      return {{{Dn, true, false}, {An, true, false}, {Fn, false, false}, {En, false, true},
               {Dn, true, false}, {An, true, false}, {En, false, false}, {En, false, true}}};
  }
  return {};
}

// ---------------------------------------------------------------------------
// Melodies, one bar (16 steps) between bars marks: note name, octave, length.

constexpr const char* ThemeText =
    "A4:2 C5:2 E5:2 A5:4 G5:2 E5:2 C5:2 | F5:3 E5:3 C5:2 A4:4 C5:2 D5:2 |"
    "E5:2 G5:2 E5:2 C5:2 G5:4 A5:2 G5:2 | D5:6 B4:2 G4:4 B4:2 D5:2 |"
    "A4:2 C5:2 E5:2 A5:4 B5:2 A5:2 E5:2 | F5:4 A5:4 G5:2 F5:2 E5:4 |"
    "G5:2 F5:2 E5:2 D5:2 E5:4 D5:2 B4:2 | B4:6 G#4:2 B4:4 D5:4";

constexpr const char* AnswerText =
    "C5:4 A4:2 C5:2 F5:6 E5:2 | D5:4 B4:2 D5:2 G5:6 F5:2 |"
    "E5:4 G5:4 B5:4 G5:2 E5:2 | A5:8 r:4 E5:2 G5:2 |"
    "A5:4 G5:2 F5:2 E5:4 C5:4 | D5:4 B4:4 G4:4 B4:4 |"
    "G#4:4 B4:4 E5:4 D5:4 | B4:8 r:8";

constexpr const char* BridgeText =
    "D5:6 F5:2 A5:8 | G5:4 E5:4 C5:4 E5:4 | F5:6 E5:2 C5:4 A4:4 | B4:8 G#4:4 B4:4 |"
    "D5:6 E5:2 F5:4 A5:4 | B5:4 A5:4 E5:8 | G#5:4 A5:4 B5:8 | B5:8 r:8";

// A hook of short, repeated notes over the verse.
constexpr const char* RiffText =
    "E5:2 r:1 E5:1 A5:2 E5:2 G5:2 E5:2 D5:2 C5:2 | F5:2 r:1 F5:1 A5:2 F5:2 E5:2 C5:2 A4:4 |"
    "E5:2 r:1 E5:1 G5:2 E5:2 G5:3 A5:1 G5:4 | D5:2 r:1 D5:1 G5:2 D5:2 B4:2 D5:2 G5:4 |"
    "E5:2 r:1 E5:1 A5:2 E5:2 B5:2 A5:2 E5:2 C5:2 | F5:2 r:1 F5:1 A5:2 C5:2 F5:2 E5:2 F5:4 |"
    "G5:2 r:1 G5:1 D5:2 G5:2 B5:2 A5:2 G5:2 D5:2 | E5:2 r:1 G#5:1 B5:2 G#5:2 E5:2 D5:2 B4:4";

// Over the drive: a stabbing figure on the tonic.
constexpr const char* DriveText =
    "A4:1 r:1 A4:1 C5:1 E5:2 A4:2 r:2 E5:1 D5:1 C5:2 B4:2 | A4:1 r:1 A4:1 C5:1 E5:2 G5:2 r:2 E5:2 A5:4 |"
    "F5:2 E5:2 C5:2 A4:2 F5:2 E5:2 C5:2 E5:2 | D5:2 B4:2 G4:2 B4:2 D5:4 G5:4 |"
    "A4:1 r:1 A4:1 C5:1 E5:2 A4:2 r:2 E5:1 D5:1 C5:2 B4:2 | A4:1 r:1 A4:1 C5:1 E5:2 A5:2 r:2 G5:2 E5:4 |"
    "F5:3 E5:3 C5:2 F5:3 E5:3 D5:2 | E5:4 G#4:2 B4:2 D5:4 E5:4";

// Over the lift in major: wide, rising lines.
constexpr const char* LiftText =
    "G5:4 E5:2 C5:2 D5:2 E5:2 G5:4 | D5:4 B4:2 G4:2 A4:2 B4:2 D5:4 |"
    "E5:4 C5:2 A4:2 B4:2 C5:2 E5:4 | F5:6 E5:2 C5:4 A4:4 |"
    "G5:2 A5:2 G5:2 E5:2 D5:2 E5:2 G5:4 | B5:4 A5:2 G5:2 D5:4 B4:4 |"
    "A5:4 G5:2 F5:2 E5:2 F5:2 A5:4 | G#5:4 E5:4 B4:4 D5:4";

struct MelodyNote {
  int step;  // 0..15 in its bar
  int length;
  int midi;  // -1 = rest
};
using Phrase = std::vector<std::vector<MelodyNote>>;  // eight bars

int ParseNoteName(std::string_view name) {
  static constexpr int Letters[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::logic_error("bad note name");
  int pc = Letters[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') pc++, i++;
  else if (name[i] == 'b') pc--, i++;
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') throw std::logic_error("bad note name");
  return (name[i] - '0' + 1) * 12 + pc;
}

Phrase ParsePhrase(std::string_view text) {
  Phrase phrase(1);
  int step = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') { i++; continue; }
    if (text[i] == '|') {
      if (step != BarRows) throw std::logic_error("melody bar is not 16 steps");
      phrase.emplace_back();
      step = 0;
      i++;
      continue;
    }
    const std::size_t end = text.find_first_of(" |", i);
    const std::string_view token = text.substr(i, end == std::string_view::npos ? text.size() - i : end - i);
    i += token.size();
    const std::size_t colon = token.find(':');
    if (colon == std::string_view::npos) throw std::logic_error("bad melody token");
    const int length = std::stoi(std::string(token.substr(colon + 1)));
    const std::string_view name = token.substr(0, colon);
    phrase.back().push_back({step, length, name == "r" ? -1 : ParseNoteName(name)});
    step += length;
  }
  if (step != BarRows || phrase.size() != 8) throw std::logic_error("melody is not eight bars of 16 steps");
  return phrase;
}

// ---------------------------------------------------------------------------
// Channels and effects.

// One instrument group a channel; the first row pans each channel (E8x,
// 0 = left, 8 = middle, 15 = right), the player narrowing it further.
constexpr int ChKick = 0, ChBass = 1, ChSnare = 2, ChHats = 3, ChArp = 7, ChLead = 8, ChEcho = 9, ChFx = 10,
              ChCymbal = 11, ChOpenHat = 12;
constexpr int PadChannels[3] = {4, 5, 6};
struct Pan {
  int channel, value;
};
constexpr Pan Pans[] = {{ChKick, 8},  {ChBass, 8}, {ChSnare, 8},  {ChHats, 13},  {PadChannels[0], 1},
                        {PadChannels[1], 8}, {PadChannels[2], 15}, {ChArp, 4}, {ChLead, 8}, {ChEcho, 13},
                        {ChFx, 8}, {ChCymbal, 10}, {ChOpenHat, 4}};
constexpr uint8_t FxArpeggio = 0x0, FxPortamento = 0x3, FxVibrato = 0x4, FxVolumeSlide = 0xA,
                  FxVolume = 0xC, FxExtended = 0xE, FxSpeed = 0xF;
constexpr uint8_t Retrigger = 0x90;  // E9x
constexpr uint8_t SetPanning = 0x80; // E8x
constexpr int EchoDelay = 3;         // rows

// Bars of a phrase that ends on the turnaround (bar 7), for a section of
// `bars` whole bars: the phrase's head and its last bars; longer sections
// play the whole phrase first.
std::string PhraseBars(int bars) {
  static constexpr const char* Short[] = {"", "7", "67", "067", "0167", "01267", "012367", "0123567", "01234567"};
  if (bars <= 8) return Short[std::max(bars, 0)];
  return std::string(Short[8]) + PhraseBars(bars - 8);
}

// A note in the given range [low, low + 12) with the chord root's pitch class.
int Place(int pitchClass, int low) {
  int pc = ((pitchClass - low) % 12 + 12) % 12;
  return low + pc;
}

int RowOfMs(int ms) { return (ms + 2 * RowMs) / (BeatRows * RowMs) * BeatRows; }

class Composer {
 public:
  explicit Composer(const std::array<ModSample, SampleSlots>& samples)
      : samples_(samples),
        grid_(RowOfMs(SongEndMs), SongChannels),
        theme_(ParsePhrase(ThemeText)),
        answer_(ParsePhrase(AnswerText)),
        bridge_(ParsePhrase(BridgeText)),
        riff_(ParsePhrase(RiffText)),
        drive_(ParsePhrase(DriveText)),
        lift_(ParsePhrase(LiftText)) {}

  SongGrid Compose() {
    // Row 0 pans the channels; speed and tempo go on row 1 (they are the
    // player's defaults as well).
    for (const Pan& p : Pans) grid_.Effect(0, p.channel, FxExtended, static_cast<uint8_t>(SetPanning | p.value));
    grid_.Effect(1, ChKick, FxSpeed, SongSpeed);
    grid_.Effect(1, ChBass, FxSpeed, SongTempo);
    const int count = static_cast<int>(std::size(Sections));
    for (int i = 0; i < count; i++) {
      const int start = RowOfMs(SectionStartMs(Sections[i]));
      const int end = i + 1 < count ? RowOfMs(SectionStartMs(Sections[i + 1])) : grid_.Rows();
      if (end <= start) throw std::logic_error("sections out of order");
      Compose(Sections[i], start, end);
    }
    grid_.Effect(TitleCueRow, CueChannel, 0x8, TitleCue);
    for (int row : beatCues_) grid_.Effect(row, CueChannel, 0x8, BeatCue);
    return grid_;
  }

 private:
  struct Bar {
    int start;     // first row
    int rows;      // 16, or fewer for the short fill bar at the end
    int index;     // bar number in the section
    int count;     // bars in the section, the fill bar included
    Chord chord;
    int phraseBar;
    bool fill;     // the beats left after the whole bars
    bool last() const { return index == count - 1; }
    bool phraseEnd() const { return phraseBar % 4 == 3; }
  };

  void Compose(const Section& s, int start, int end) {
    transpose_ = s.transpose;
    CutSilentLayers(s, start);
    if (s.special == Special::Title) return Title(start);
    if (s.special == Special::Closing) return Closing(s, start, end);

    const int rows = end - start;
    const int whole = rows / BarRows;
    const int count = (rows + BarRows - 1) / BarRows;
    const std::string phrase = PhraseBars(whole);
    const int grooveFrom = s.grooveFrom >= 0 ? s.grooveFrom : count + s.grooveFrom;
    const auto progression = Progression(s.harmony);
    Chord previous{-1, false, false};
    for (int b = 0; b < count; b++) {
      Bar bar;
      bar.start = start + b * BarRows;
      bar.rows = std::min(BarRows, end - bar.start);
      bar.index = b;
      bar.count = count;
      bar.fill = b >= whole;
      // The fill bar stays on the turnaround's chord.
      bar.phraseBar = bar.fill ? 7 : phrase[b] - '0';
      bar.chord = progression[bar.phraseBar];
      bar.chord.root = (bar.chord.root + s.transpose) % 12;
      const bool groove = b >= grooveFrom;
      if (groove) {
        DrumBar(s, bar);
        HatBar(s.hats, bar);
        BassBar(s.bass, bar);
      }
      ChordBar(s.chords, bar, previous);
      if (b >= s.arpFrom) ArpBar(s.arp, bar);
      if (b >= s.melodyFrom) MelodyBar(s.melody, bar);
      previous = bar.chord;
    }
    Echo(s.melody, start, end);
    EntryHits(s.entry, start);
    if (s.exit == Exit::Riser && end - 2 * BarRows >= start) grid_.Hit(end - 2 * BarRows, ChFx, Riser);
  }

  // Looped instruments ring on: a section that does not use them silences them.
  void CutSilentLayers(const Section& s, int start) {
    if (s.bass == Bassline::None || s.grooveFrom != 0) grid_.TryEffect(start, ChBass, FxVolume, 0);
    if (s.chords == Chords::None || s.special != Special::None)
      for (int v = 0; v < 3; v++) grid_.TryEffect(start, PadChannels[v], FxVolume, 0);
    if (s.melody == Melody::None) {
      grid_.TryEffect(start, ChLead, FxVolume, 0);
      grid_.TryEffect(start, ChEcho, FxVolume, 0);
      grid_.TryEffect(start + EchoDelay, ChEcho, FxVolume, 0);
    }
  }

  static int PeriodIndex(uint16_t period) {
    for (int i = 0; i < static_cast<int>(NotePeriods.size()); i++)
      if (NotePeriods[i] == period) return i;
    throw std::logic_error("period not in the note table");
  }

  // ---- drums -----------------------------------------------------------------

  void KickAt(const Bar& bar, int step) {
    if (step >= bar.rows) return;
    grid_.Hit(bar.start + step, ChKick, Instrument::Kick);
    if (step == 0 || step == 8) beatCues_.push_back(bar.start + step);
  }
  void SnareHit(const Bar& bar, int step, Instrument sound, int volume = -1) {
    if (step >= bar.rows) return;
    if (volume < 0) grid_.Hit(bar.start + step, ChSnare, sound);
    else grid_.Hit(bar.start + step, ChSnare, sound, DrumNote, FxVolume, static_cast<uint8_t>(volume));
  }

  // The last bar of a section leads into the next one: a roll of snares
  // growing louder, toms on the last beat.
  void Roll(const Bar& bar, int from) {
    const int n = bar.rows - from;
    const int toms = n >= 8 ? 4 : 0;
    for (int i = 0; i < n - toms; i++) SnareHit(bar, from + i, Snare, 16 + 32 * (i + 1) / n);
    static constexpr int TomNotes[4] = {DrumNote, DrumNote - 2, DrumNote - 4, DrumNote - 7};
    for (int i = 0; i < toms; i++) grid_.Hit(bar.start + bar.rows - toms + i, ChSnare, Tom, TomNotes[i]);
  }

  void DrumBar(const Section& s, const Bar& bar) {
    const bool phraseEnd = bar.phraseEnd();
    const bool leadIn = bar.last() && (s.exit != Exit::None);
    const bool cut = bar.fill;
    switch (s.drums) {
      case Drums::None: break;
      case Drums::Pulse:
        KickAt(bar, 0);
        KickAt(bar, 8);
        if (phraseEnd) KickAt(bar, 14);
        break;
      case Drums::Four:
      case Drums::Drive:
        for (int step = 0; step < 16; step += 4) KickAt(bar, step);
        if (phraseEnd && !cut) KickAt(bar, 14);
        if (s.drums == Drums::Drive && bar.index % 2 == 1) KickAt(bar, 7);
        SnareHit(bar, 4, s.drums == Drums::Four ? Clap : Snare);
        SnareHit(bar, 12, s.drums == Drums::Four ? Clap : Snare);
        if (phraseEnd && !leadIn) {
          SnareHit(bar, 14, Snare, 20);
          SnareHit(bar, 15, Snare, 30);
        }
        break;
      case Drums::Half:
        KickAt(bar, 0);
        KickAt(bar, 10);
        if (bar.index % 2 == 1) KickAt(bar, 14);
        SnareHit(bar, 8, Snare);
        if (phraseEnd) SnareHit(bar, 15, Clap, 24);
        break;
      case Drums::Break:
        KickAt(bar, 0);
        KickAt(bar, 6);
        KickAt(bar, 10);
        if (bar.index % 2 == 1) KickAt(bar, 3);
        SnareHit(bar, 4, Snare);
        SnareHit(bar, 12, Snare);
        SnareHit(bar, 7, Snare, 14);
        if (bar.index % 2 == 0) SnareHit(bar, 15, Snare, 18);
        else if (14 < bar.rows) grid_.Hit(bar.start + 14, ChSnare, Snare, DrumNote, FxExtended, Retrigger | 2);
        if (bar.index % 2 == 1 && bar.index < bar.count - 2 && 8 < bar.rows && grid_.Free(bar.start + 8, ChFx)) grid_.Hit(bar.start + 8, ChFx, Zap);
        break;
    }
    // The fill bar rolls over its last eight rows at most.
    if (s.drums != Drums::None && leadIn) Roll(bar, cut ? std::max(0, bar.rows - 8) : 8);
  }

  void HatBar(Hats hats, const Bar& bar) {
    // Open hats ring on their own channel, across from the closed ones.
    auto hat = [&](int step, Instrument sound, int volume = -1) {
      if (step >= bar.rows) return;
      const int channel = sound == OpenHat ? ChOpenHat : ChHats;
      if (volume < 0) grid_.Hit(bar.start + step, channel, sound);
      else grid_.Hit(bar.start + step, channel, sound, DrumNote, FxVolume, static_cast<uint8_t>(volume));
    };
    switch (hats) {
      case Hats::None: break;
      case Hats::Offbeat:
        for (int step = 2; step < 16; step += 4) hat(step, OpenHat);
        break;
      case Hats::Eighths:
        for (int step = 0; step < 16; step += 2) hat(step, step % 4 == 2 ? OpenHat : ClosedHat);
        break;
      case Hats::Sixteenths:
        for (int step = 0; step < 16; step++)
          step % 4 == 2 ? hat(step, OpenHat) : hat(step, ClosedHat, step % 2 ? 14 : 24);
        break;
      case Hats::Shaker:
        for (int step = 0; step < 16; step++)
          step % 4 == 2 ? hat(step, OpenHat) : hat(step, Shaker, step % 2 ? 10 : 18);
        break;
    }
  }

  // ---- bass ------------------------------------------------------------------

  void BassBar(Bassline line, const Bar& bar) {
    static constexpr const char* Lines[] = {
        "",                  // None
        "R-------R-------",  // Long
        "R.RRO.R.R.RRO.RO",  // Pump
        "RRORRORRRRORRORO",  // Roll
        "R.O.R.O.R.O.F.O.",  // Bounce
        "RR^.RFRORR.^FRO.",  // Acid
    };
    const char* pattern = Lines[static_cast<int>(line)];
    if (line == Bassline::Pump && bar.index % 4 == 3) pattern = "R.RRO.R.RRORFROR";
    const Instrument sound = line == Bassline::Acid ? AcidBass : Bass;
    const int root = Place(bar.chord.root, 28);
    for (int step = 0; step < bar.rows && pattern[0]; step++) {
      const int row = bar.start + step;
      switch (pattern[step]) {
        case 'R': grid_.Note(row, ChBass, sound, root); break;
        case 'O': grid_.Note(row, ChBass, sound, root + 12); break;
        case 'F': grid_.Note(row, ChBass, sound, root + 7); break;
        case '^': grid_.Note(row, ChBass, sound, root + 12, FxPortamento, 0x60); break;
        case '.': grid_.TryEffect(row, ChBass, FxVolume, 0); break;
        default: break;
      }
    }
  }

  // ---- chords ----------------------------------------------------------------

  std::array<int, 3> Voicing(const Chord& c) const {
    const int low = 53 + transpose_;
    const int third = c.root + (c.minor ? 3 : 4);
    // A seventh chord drops its root (the bass has it) for the flat seventh.
    const int first = c.seventh ? c.root + 10 : c.root;
    return {Place(first, low), Place(third, low), Place(c.root + 7, low)};
  }

  void ChordBar(Chords chords, const Bar& bar, const Chord& previous) {
    const auto notes = Voicing(bar.chord);
    if (chords == Chords::Long) {
      const bool same = previous.root == bar.chord.root && previous.minor == bar.chord.minor &&
                        previous.seventh == bar.chord.seventh;
      if (same && bar.index > 0) return;
      for (int v = 0; v < 3; v++) grid_.Note(bar.start, PadChannels[v], Pad, notes[v]);
    } else if (chords == Chords::Stabs) {
      static constexpr const char* Rhythm = "X..X..X...X.X...";
      for (int step = 0; step < bar.rows; step++)
        if (Rhythm[step] == 'X')
          for (int v = 0; v < 3; v++) grid_.Note(bar.start + step, PadChannels[v], Stab, notes[v]);
    }
  }

  // ---- arpeggio --------------------------------------------------------------

  void ArpBar(Arpeggio arp, const Bar& bar) {
    if (arp == Arpeggio::None) return;
    const int root = Place(bar.chord.root, 64);
    const int third = bar.chord.minor ? 3 : 4;
    // Odd bars climb to the octave instead of the fifth.
    const uint8_t param = static_cast<uint8_t>((third << 4) | (bar.index % 2 ? 12 : 7));
    const int stride = arp == Arpeggio::Sixteenths ? 1 : 2;
    for (int step = 0; step < bar.rows; step += stride)
      if (grid_.Free(bar.start + step, ChArp)) grid_.Note(bar.start + step, ChArp, Arp, root, FxArpeggio, param);
  }

  // ---- melody ----------------------------------------------------------------

  void MelodyBar(Melody melody, const Bar& bar) {
    const Phrase* phrase = nullptr;
    Instrument sound = Lead;
    int shift = transpose_;
    switch (melody) {
      case Melody::None: return;
      case Melody::Theme: phrase = &theme_; break;
      case Melody::Climax:
        phrase = &theme_;
        if (bar.index >= 8) sound = HighLead, shift += 12;  // the repeat an octave up
        break;
      case Melody::HighTheme: phrase = &theme_; sound = HighLead; break;
      case Melody::Answer: phrase = &answer_; break;
      case Melody::Bridge: phrase = &bridge_; break;
      case Melody::Riff: phrase = &riff_; break;
      case Melody::Drive: phrase = &drive_; break;
      case Melody::Lift: phrase = &lift_; break;
    }
    // The phrase has ended on the turnaround: the lead rests through the fill.
    if (bar.fill) {
      grid_.TryEffect(bar.start, ChLead, FxVolume, 0);
      return;
    }
    PlayMelodyBar((*phrase)[bar.phraseBar], bar.start, bar.rows, sound, shift);
  }

  void PlayMelodyBar(const std::vector<MelodyNote>& notes, int start, int rows, Instrument sound, int shift) {
    for (const MelodyNote& n : notes) {
      if (n.step >= rows) break;
      const int row = start + n.step;
      if (n.midi < 0) {
        grid_.TryEffect(row, ChLead, FxVolume, 0);
        continue;
      }
      grid_.Note(row, ChLead, sound, n.midi + shift);
      if (n.length >= 4)
        for (int step = n.step + 2; step < std::min(n.step + n.length, rows); step++)
          grid_.Effect(start + step, ChLead, FxVibrato, 0x44);
    }
  }

  // The lead again, quieter and a dotted eighth later, on the echo channel.
  void Echo(Melody melody, int start, int end) {
    if (melody == Melody::None) return;
    for (int row = start; row + EchoDelay < end; row++) {
      ModCell c = grid_.At(row, ChLead);
      if (c.sample == 0 && c.effect == 0 && c.param == 0) continue;
      const int at = row + EchoDelay;
      if (c.sample == Lead) c.sample = LeadEcho;
      if (c.sample == HighLead) c.sample = HighLeadEcho;
      const ModCell& old = grid_.At(at, ChEcho);
      if (old.effect != 0 || old.param != 0) continue;  // the tempo command at the start
      if (c.sample) {
        grid_.Hit(at, ChEcho, static_cast<Instrument>(c.sample), PeriodIndex(c.period), c.effect, c.param);
      } else {
        grid_.Effect(at, ChEcho, c.effect, c.param);
      }
    }
  }

  // ---- effects -----------------------------------------------------------------

  void EntryHits(Entry entry, int start) {
    switch (entry) {
      case Entry::None: break;
      case Entry::Crash: grid_.Hit(start, ChCymbal, Crash); break;
      case Entry::Hit: grid_.Hit(start, ChFx, Hit); break;
      case Entry::Drop:
        grid_.Hit(start, ChFx, Downlifter);
        if (grid_.Free(start, ChKick)) grid_.Hit(start, ChKick, SubDrop);
        break;
    }
  }

  // Part 1: a pad swell under the logo, a reverse cymbal that ends on the
  // title's reveal, where the hit, the sub drop and the first bass note land.
  void Title(int start) {
    const Chord am{An, true, false};
    const auto notes = Voicing(am);
    // The pad swells in over the first bar (row 0 pans the channels).
    for (int v = 0; v < 3; v++) {
      grid_.Note(start + 1, PadChannels[v], Pad, notes[v], FxVolume, 1);
      for (int row = 2; row < BarRows; row++) grid_.Effect(start + row, PadChannels[v], FxVolume, 1 + (row - 1) * 17 / 14);
    }
    grid_.Hit(start + TitleCueRow - 16, ChCymbal, ReverseCrash);
    grid_.Hit(start + TitleCueRow, ChFx, Hit);
    grid_.Hit(start + TitleCueRow, ChKick, SubDrop);
    grid_.Note(start + TitleCueRow, ChBass, Bass, Place(An, 28));
    for (int row = start + 20; row < start + 2 * BarRows; row += 2)
      grid_.Note(row, ChArp, Arp, Place(An, 64), FxArpeggio, 0x37);
  }

  // The last part: a closing phrase over the subdominant and the
  // turnaround, then the last hit on the home chord, which rings out and
  // fades to silence before the show's last frame (ShowEndMs).
  void Closing(const Section& s, int start, int end) {
    const Chord four{(Fn + s.transpose) % 12, false, false};
    const Chord five{(En + s.transpose) % 12, false, true};
    const Chord home{(An + s.transpose) % 12, true, false};
    static const Phrase closing = ParseClosing();
    const int hit = start + BarRows + BarRows / 2;  // a bar and a half in
    const int silent = static_cast<int>(ShowEndMs) / RowMs - 1;  // a row before the show ends
    if (hit + 12 > silent || end > grid_.Rows()) throw std::logic_error("no room for the close");

    // The phrase: a bar of the subdominant, half a bar of the turnaround.
    Bar first{start, BarRows, 0, 2, four, 0, false};
    Bar second{start + BarRows, BarRows / 2, 1, 2, five, 7, false};
    for (const Bar& bar : {first, second}) {
      for (int v = 0; v < 3; v++) grid_.Note(bar.start, PadChannels[v], Pad, Voicing(bar.chord)[v]);
      grid_.Note(bar.start, ChBass, Bass, Place(bar.chord.root, 28));
      grid_.Note(bar.start + 8, ChBass, Bass, Place(bar.chord.root, 28) + 12);
      KickAt(bar, 0);
      KickAt(bar, 8);
      HatBar(s.hats, bar);
      ArpBar(Arpeggio::Eighths, bar);
      PlayMelodyBar(closing[bar.index], bar.start, bar.rows, Lead, transpose_);
    }
    Roll(second, 4);
    Echo(Melody::Theme, start, hit);
    EntryHits(s.entry, start);

    // The last hit: everything on the home chord at once.
    const auto notes = Voicing(home);
    for (int v = 0; v < 3; v++) grid_.Note(hit, PadChannels[v], Pad, notes[v]);
    grid_.Note(hit, ChBass, Bass, Place(home.root, 28));
    grid_.Note(hit, ChLead, Lead, Place(home.root, 69));
    grid_.Hit(hit, ChKick, SubDrop);
    grid_.Hit(hit, ChFx, Hit);
    grid_.Hit(hit, ChCymbal, Crash);
    grid_.Effect(hit, ChArp, FxVolume, 0);
    grid_.Effect(hit, ChHats, FxVolume, 0);
    grid_.Effect(hit, ChOpenHat, FxVolume, 0);
    grid_.Effect(hit, ChEcho, FxVolume, 0);

    // The ring-out: each channel slides down one volume step a tick (A01)
    // often enough to reach silence by `silent`, where every channel is cut.
    const int span = silent - (hit + 1);
    for (int ch : {PadChannels[0], PadChannels[1], PadChannels[2], ChBass, ChLead, ChKick, ChFx, ChCymbal}) {
      const int volume = samples_[grid_.At(hit, ch).sample - 1].volume;
      const int steps = (volume + SongSpeed - 2) / (SongSpeed - 1);  // rows of sliding needed
      for (int k = 0; k < steps; k++) grid_.Effect(hit + 1 + k * span / steps, ch, FxVolumeSlide, 0x01);
    }
    for (int ch = 0; ch < CueChannel; ch++) grid_.TryEffect(silent, ch, FxVolume, 0);
  }

  static Phrase ParseClosing() {
    // Two bars of the phrase format; the second is played for half its length.
    Phrase p = ParsePhrase(
        "A5:4 G5:2 F5:2 E5:4 D5:2 C5:2 | B4:4 G#4:2 B4:2 r:8 | r:16 | r:16 | r:16 | r:16 | r:16 | r:16");
    return p;
  }

  const std::array<ModSample, SampleSlots>& samples_;
  SongGrid grid_;
  Phrase theme_, answer_, bridge_, riff_, drive_, lift_;
  int transpose_ = 0;
  std::vector<int> beatCues_;
};

}  // namespace

std::vector<SectionSpan> SongSections() {
  std::vector<SectionSpan> spans;
  const int count = static_cast<int>(std::size(Sections));
  for (int i = 0; i < count; i++) {
    const int start = RowOfMs(SectionStartMs(Sections[i]));
    const int end = i + 1 < count ? RowOfMs(SectionStartMs(Sections[i + 1])) : RowOfMs(SongEndMs);
    spans.push_back({Sections[i].part, Sections[i].name, start, end - start, Sections[i].transpose});
  }
  return spans;
}

ModModule ComposeTarve() {
  ModModule module;
  module.title = "tarve";
  module.samples = BuildInstruments();
  Composer composer(module.samples);
  const SongGrid grid = composer.Compose();
  grid.ToModule(module);
  module.restart = 0;
  return module;
}

std::vector<uint8_t> TarveModule() { return WriteModule(ComposeTarve()); }

}  // namespace modgen
