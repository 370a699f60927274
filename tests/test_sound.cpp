// The sound system: module playback and its cues at the rows being played,
// the song's loops and end, the tick, the effect channel in the rendered
// sound, the outputs of the headless host, and the fallback without audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "control/setup_menu.h"
#include "control/show_timing.h"
#include "control/sound.h"
#include "control/sound_music.h"
#include "control/timer.h"
#include "platform/headless/headless_host.h"
#include "support/archive_fixture.h"
#include "support/module_fixture.h"

namespace {

constexpr int TickFrames = AudioRate / TickRate;   // 441
constexpr int RowFrames = 3 * 882;                 // speed 3 at 125 beats a minute
constexpr int RowTicks = RowFrames / TickFrames;   // 6
constexpr uint32_t RowMsOfCountingSong = 120;      // speed 6 at 125 beats a minute

using Place = std::pair<int, int>;  // order position, row

// A song that breaks out of its first pattern, jumps over one order entry
// and loops back: positions 0, 1, 3, then 1 and 3 for ever (position 2 is
// never played). The last channel carries the cues, the others notes.
struct FlowSong {
  FixtureModule module;
  std::vector<Place> flow;  // the first rows in the order they are played
  int cueChannel;
};

FlowSong MakeFlowSong(int channels, const char* tag) {
  FlowSong s{FixtureModule(channels, tag), {}, channels - 1};
  const int c = s.cueChannel;
  FixturePattern& p0 = s.module.add_pattern();
  FixturePattern& p1 = s.module.add_pattern();
  FixturePattern& p2 = s.module.add_pattern();
  FixturePattern& p3 = s.module.add_pattern();
  p0.at(0, 0) = NoteWithEffect(428, 0xF, 3);
  p0.at(2, c) = Effect(CueCommand, 2);
  p0.at(5, 0) = Effect(BreakCommand, 0x10);  // to row 10 of the next position
  p1.at(0, c) = Effect(CueCommand, 11);      // seen only once the song loops
  p1.at(10, c) = Effect(CueCommand, 7);
  p1.at(11, 0) = Note(214);
  p1.at(12, 0) = Effect(JumpCommand, 3);
  p2.at(0, c) = Effect(CueCommand, 3);
  p2.at(4, c) = Effect(CueCommand, 255);
  p2.at(6, c) = Effect(CueCommand, 0);
  p2.at(6, 0) = Effect(JumpCommand, 1);
  for (int r = 0; r < ModuleRows; r++) p3.at(r, c) = Effect(CueCommand, 99);
  if (channels > 1) p1.at(10, 1) = NoteWithEffect(320, 0xC, 40);
  s.module.orders = {0, 1, 3, 2};

  auto rows = [&](int pos, int from, int to) {
    for (int r = from; r <= to; r++) s.flow.emplace_back(pos, r);
  };
  rows(0, 0, 5);
  rows(1, 10, 12);
  for (int pass = 0; pass < 2; pass++) {
    rows(3, 0, 6);
    rows(1, 0, 12);
  }
  return s;
}

// The cue the fixture holds at a place (our own reading of what we wrote).
int16_t CueAt(const FlowSong& s, Place p) {
  const FixturePattern& pat = s.module.patterns[s.module.orders[p.first]];
  const ModuleCell& cell = pat.cells[p.second * pat.channels + s.cueChannel];
  return cell.command == CueCommand ? cell.parameter : -1;
}

// Renders frames of sound and moves the song's clock on by as many.
std::vector<int16_t> RenderFrames(ModulePlayer& player, int frames) {
  std::vector<int16_t> out(2 * static_cast<std::size_t>(frames));
  player.Render(out.data(), frames);
  player.Advance(static_cast<uint64_t>(frames));
  return out;
}

bool AllZero(const std::vector<int16_t>& v) {
  for (int16_t x : v)
    if (x != 0) return false;
  return true;
}

std::vector<int16_t> ReadWavData(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44) return {};
  std::vector<int16_t> data((bytes.size() - 44) / 2);
  std::memcpy(data.data(), bytes.data() + 44, data.size() * 2);
  return data;
}

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace

// The cue of the row being played, for every tag form, through a pattern
// break, an order jump and a loop back.
TEST(ModulePlayer, CuesFollowThePlayedRows) {
  const struct {
    int channels;
    const char* tag;
  } forms[] = {{4, "M.K."}, {6, "6CHN"}, {8, "OCTA"}, {14, "14CH"}};
  for (const auto& form : forms) {
    const FlowSong song = MakeFlowSong(form.channels, form.tag);
    ModulePlayer player;
    ASSERT_TRUE(player.Load(BuildModule(song.module), 14)) << form.tag;
    EXPECT_EQ(player.Channels(), form.channels);
    EXPECT_EQ(player.Cue(song.cueChannel), -1);  // nothing plays yet
    ASSERT_TRUE(player.Start(AudioRate));
    for (std::size_t i = 0; i < song.flow.size(); i++) {
      const Place expected = song.flow[i];
      RenderFrames(player, RowFrames / 2);
      ASSERT_EQ(Place(player.Position(), player.Row()), expected) << form.tag << " row " << i;
      EXPECT_EQ(player.Cue(song.cueChannel), CueAt(song, expected)) << form.tag << " row " << i;
      EXPECT_EQ(player.Cue(0), -1);
      EXPECT_EQ(player.Cue(form.channels), -1);
      RenderFrames(player, RowFrames - RowFrames / 2);
    }
    EXPECT_FALSE(player.Ended());
  }
}

// A song ends when it runs off the end of its order list; it loops when a
// row jumps back or a pattern loop closes.
TEST(ModulePlayer, SongLoopsOrEndsAsItsOrderListSays) {
  struct Case {
    const char* what;
    std::vector<uint8_t> orders;
    std::vector<std::pair<Place, ModuleCell>> cells;  // (pattern, row) -> cell on channel 1
    std::vector<Place> flow;
    bool ends;
  };
  const Case cases[] = {
      {"break at the last position", {0, 1}, {{{0, 3}, Effect(BreakCommand, 0)}, {{1, 2}, Effect(BreakCommand, 0)}},
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}}, true},
      {"jump back to the start", {0, 1}, {{{0, 3}, Effect(BreakCommand, 0)}, {{1, 2}, Effect(JumpCommand, 0)}},
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}}, false},
      {"jump to its own position", {0, 1}, {{{0, 1}, Effect(BreakCommand, 0)}, {{1, 1}, Effect(JumpCommand, 1)}},
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 0}}, false},
      {"pattern loop, then the end", {0},
       {{{0, 1}, Effect(ExtendedCommand, 0x60)}, {{0, 2}, Effect(ExtendedCommand, 0x62)}, {{0, 3}, Effect(BreakCommand, 0)}},
       {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}}, true},
  };
  for (const Case& c : cases) {
    FixtureModule m(4);
    for (uint8_t p = 0; p <= *std::max_element(c.orders.begin(), c.orders.end()); p++) m.add_pattern();
    m.patterns[0].at(0, 0) = NoteWithEffect(428, 0xF, 3);
    if (m.patterns.size() > 1) m.patterns[1].at(0, 0) = Note(300);
    for (const auto& [where, cell] : c.cells) m.patterns[where.first].at(where.second, 1) = cell;
    m.orders = c.orders;
    ModulePlayer player;
    ASSERT_TRUE(player.Load(BuildModule(m), 14)) << c.what;
    ASSERT_TRUE(player.Start(AudioRate));
    for (std::size_t i = 0; i < c.flow.size(); i++) {
      RenderFrames(player, RowFrames / 2);
      ASSERT_EQ(Place(player.Position(), player.Row()), c.flow[i]) << c.what << " row " << i;
      EXPECT_FALSE(AllZero(RenderFrames(player, RowFrames - RowFrames / 2))) << c.what << " row " << i;
    }
    const std::vector<int16_t> after = RenderFrames(player, 4 * RowFrames);
    EXPECT_EQ(player.Ended(), c.ends) << c.what;
    EXPECT_EQ(AllZero(after), c.ends) << c.what;
    if (c.ends) {
      EXPECT_EQ(player.Position(), -1) << c.what;
    }
  }
}

// The song's clock walks the rows as the module player plays them, through
// speed and tempo changes, pattern delays, loops, breaks and jumps, and ends
// where the player's sound ends.
TEST(ModulePlayer, ClockKeepsStepWithWhatIsHeard) {
  struct Case {
    const char* what;
    FixtureModule module;
    int seconds;
  };
  std::vector<Case> cases;
  {
    FixtureModule m(4);
    FixturePattern& p0 = m.add_pattern();
    FixturePattern& p1 = m.add_pattern();
    p0.at(0, 0) = NoteWithEffect(428, 0xF, 3);
    p0.at(4, 1) = Effect(0xF, 0x96);  // 150 beats a minute: ticks of 735 frames
    p0.at(4, 0) = Note(320);
    p0.at(8, 2) = Effect(0xF, 0x40);  // 64 beats a minute, speed 5 on the same row
    p0.at(8, 3) = Effect(0xF, 5);
    p0.at(13, 0) = Effect(0xF, 0xE1);
    p0.at(15, 1) = Effect(BreakCommand, 0x12);  // row 12 of the next position
    p1.at(12, 0) = Note(300);
    p1.at(20, 1) = Effect(BreakCommand, 0);
    m.orders = {0, 1};
    cases.push_back({"speed and tempo", m, 10});
  }
  {
    FixtureModule m(4);
    FixturePattern& p0 = m.add_pattern();
    p0.at(0, 0) = NoteWithEffect(428, 0xF, 4);
    p0.at(1, 1) = Effect(ExtendedCommand, 0xE2);  // the row lasts three times as long
    p0.at(3, 2) = Effect(ExtendedCommand, 0xE1);
    p0.at(3, 1) = Effect(ExtendedCommand, 0xE3);  // the last delay on a row counts
    p0.at(5, 1) = Effect(ExtendedCommand, 0x60);
    p0.at(7, 2) = Effect(ExtendedCommand, 0x61);
    p0.at(9, 1) = Effect(BreakCommand, 0);
    m.orders = {0};
    cases.push_back({"pattern delays and a loop", m, 10});
  }
  cases.push_back({"breaks, jumps and a loop back", MakeFlowSong(14, "14CH").module, 4});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModulePlayer player;
    ASSERT_TRUE(player.Load(BuildModule(c.module), 14));
    ASSERT_TRUE(player.Start(AudioRate));
    std::vector<int16_t> sound(2 * 97);
    int rowsSeen = 0, lastRow = -1;
    for (int f = 0; f < AudioRate * c.seconds; f += 97) {
      // After 97 frames heard, the clock stands on the last frame heard.
      player.Render(sound.data(), 97);
      player.Advance(96);
      ASSERT_EQ(Place(player.Position(), player.Row()), Place(player.HeardPosition(), player.HeardRow())) << "frame " << f;
      player.Advance(1);
      if (player.Row() != lastRow) rowsSeen++;
      lastRow = player.Row();
    }
    EXPECT_GT(rowsSeen, 10);
  }
}

// Started later in the song, the player sounds exactly as it does there
// when played from the beginning: every note still sounding sounds on.
TEST(ModulePlayer, StartedLaterItSoundsAsFromTheBeginning) {
  FixtureModule m(4);
  FixturePattern& p0 = m.add_pattern();
  FixturePattern& p1 = m.add_pattern();
  p0.at(0, 0) = NoteWithEffect(428, 0xF, 4);
  p0.at(3, 1) = NoteWithEffect(320, 0xC, 30);
  p0.at(9, 2) = Note(254);
  p0.at(20, 0) = Effect(0xA, 0x01);  // the first note dies away slowly
  p0.at(40, 3) = Note(214);
  p1.at(10, 1) = Note(508);
  m.orders = {0, 1};
  const std::vector<uint8_t> image = BuildModule(m);
  // 2.5 s in falls inside a module tick: the later start is that tick's start.
  constexpr uint64_t start = AudioRate * 5 / 2;
  ModulePlayer whole, later;
  ASSERT_TRUE(whole.Load(image, 14));
  ASSERT_TRUE(later.Load(image, 14));
  ASSERT_TRUE(whole.Start(AudioRate));
  ASSERT_TRUE(later.Start(AudioRate, start));
  constexpr uint64_t tick = AudioRate * 5 / (2 * 125);
  const uint64_t tickStart = start / tick * tick;
  std::vector<int16_t> skipped(2 * tickStart);
  whole.Render(skipped.data(), static_cast<int>(tickStart));
  whole.Advance(tickStart);
  const std::vector<int16_t> a = RenderFrames(whole, AudioRate), b = RenderFrames(later, AudioRate);
  EXPECT_FALSE(AllZero(a));
  EXPECT_TRUE(a == b);
  EXPECT_EQ(Place(later.Position(), later.Row()), Place(whole.Position(), whole.Row()));
  // A start past the end of the song: nothing plays.
  ModulePlayer past;
  ASSERT_TRUE(past.Load(image, 14));
  ASSERT_TRUE(past.Start(AudioRate, uint64_t{AudioRate} * 60));
  EXPECT_TRUE(past.Ended());
  EXPECT_EQ(past.Position(), -1);
  EXPECT_TRUE(AllZero(RenderFrames(past, 1000)));
}

TEST(ModulePlayer, ModulesItCannotTake) {
  TempDir dir;
  const struct {
    const char* what;
    int channels;
    const char* tag;
    bool loads;
  } cases[] = {{"14 channels", 14, "14CH", true}, {"15 channels", 15, "15CH", false},
               {"16 channels", 16, "16CH", false}, {"4 channels, old form", 4, "", true}};
  for (const auto& c : cases) {
    FixtureModule m(c.channels, c.tag);
    m.add_pattern().at(0, 0) = Note();
    m.orders = {0};
    ModulePlayer player;
    EXPECT_EQ(player.Load(BuildModule(m), 14), c.loads) << c.what;
    EXPECT_EQ(player.Loaded(), c.loads) << c.what;
  }
  ModulePlayer player;
  EXPECT_FALSE(player.Load({}, 14));
  EXPECT_FALSE(player.Load(std::vector<uint8_t>(5000, 0x55), 14));
  EXPECT_FALSE(player.Start(AudioRate));
}

// Shuts the sound system down before the host it uses goes away, however
// the test ends.
struct SoundSession {
  ~SoundSession() {
    if (MusicPlaying) StopMusic();
    CloseSound();
    RemoveTimer();
    SetHost(nullptr);
    PreselectSound(SoundSetup::Ask);
  }
};

// The wrappers on the headless host: tick, cues in time with the virtual
// clock, effect channel, recordings, shutdown.
class SoundSystem : public ::testing::Test {
 protected:
  std::string WriteModule(const FixtureModule& m, const char* name = "TARVE.MOD") {
    const std::string path = dir_.path() + "/" + name;
    WriteFile(path, BuildModule(m));
    return path;
  }

  // Starts sound, music and timer on a headless host that records its sound.
  void Start(HeadlessHost& host, SoundSetup setup, const std::string& module) {
    SetHost(&host);
    PreselectSound(setup);
    ASSERT_TRUE(InitSound(SoundChannels));
    if (!module.empty()) {
      ASSERT_TRUE(LoadMusic(module));
      ASSERT_TRUE(PlayMusic());
      EXPECT_TRUE(MusicPlaying);
    }
    InstallTimer();
    ResetPartTicks();
  }

  static HeadlessSettings Recording(const std::string& wav) {
    HeadlessSettings s;
    s.captureText = true;
    s.recording.wavFile = wav;
    return s;
  }

  TempDir dir_;
};

// With and without an audio device the ticks come 100 a second and the
// cues at the same times, those of the rows being played.
TEST_F(SoundSystem, TicksAndCuesKeepTimeWithTheMusic) {
  const FlowSong song = MakeFlowSong(14, "14CH");
  const std::string module = WriteModule(song.module);
  for (SoundSetup setup : {SoundSetup::Device, SoundSetup::None}) {
    HeadlessHost host;
    SoundSession session;
    Start(host, setup, module);
    for (std::size_t i = 0; i < song.flow.size(); i++) {
      // The middle of row i: 6 i + 3 ticks after the start.
      host.Advance((i == 0 ? 3 : RowTicks) * HeadlessHost::UnitsPerTick);
      EXPECT_EQ(PartTicks.load(), 6 * i + 3) << "row " << i;
      EXPECT_EQ(GetMusicSync(SyncChannel), CueAt(song, song.flow[i])) << "row " << i;
    }
    StopMusic();
    EXPECT_FALSE(MusicPlaying);
    EXPECT_EQ(GetMusicSync(SyncChannel), -1);
    CloseSound();
    // Nothing runs after the close.
    const uint32_t ticks = PartTicks.load();
    host.Advance(HeadlessHost::UnitsPerSecond);
    EXPECT_EQ(PartTicks.load(), ticks);
    SetHost(nullptr);
  }
}

// A module whose cue channel (13) counts the rows: row r of the song
// carries cue r % 256, four patterns at speed 6 (120 ms a row).
FixtureModule CountingSong() {
  FixtureModule m(14, "14CH");
  for (int p = 0; p < 4; p++) {
    FixturePattern& pattern = m.add_pattern();
    for (int r = 0; r < ModuleRows; r++) pattern.at(r, SyncChannel) = Effect(CueCommand, static_cast<uint8_t>((p * ModuleRows + r) % 256));
    pattern.at(0, 0) = Note(static_cast<uint16_t>(428 - 20 * p));
  }
  m.orders = {0, 1, 2, 3};
  return m;
}

// Started at a later time, the music is at that time's row at once and
// keeps time from there, with and without sound: the cues a part sees are
// those of its own place in the song.
TEST_F(SoundSystem, MusicStartsAtTheTimeAsked) {
  const std::string module = WriteModule(CountingSong());
  for (SoundSetup setup : {SoundSetup::Device, SoundSetup::None})
    for (uint32_t ms : {0u, 1000u, 2530u, 7679u, 30000u}) {
      SCOPED_TRACE(std::to_string(ms) + (setup == SoundSetup::None ? " ms, no sound" : " ms"));
      HeadlessHost host;
      SoundSession session;
      SetHost(&host);
      PreselectSound(setup);
      ASSERT_TRUE(InitSound(SoundChannels));
      ASSERT_TRUE(LoadMusic(module));
      SetMusicStart(ms);
      ASSERT_TRUE(PlayMusic());
      InstallTimer();
      // The start is that of the module tick (20 ms) the time falls in.
      const uint32_t from = ms / 20 * 20;
      for (uint32_t tick = 0; tick < 300; tick++) {
        const uint32_t now = from + tick * 10;
        const int row = static_cast<int>(now / RowMsOfCountingSong);
        ASSERT_EQ(GetMusicSync(SyncChannel), row < 256 ? row : -1) << "tick " << tick;
        host.Advance(HeadlessHost::UnitsPerTick);
      }
      StopMusic();
      CloseSound();
      SetHost(nullptr);
    }
}

// The real song: a part started alone hears the cues the whole show gives
// it, tick for tick, from its first tick on.
TEST_F(SoundSystem, EachPartStartedAloneSeesItsOwnCues) {
  const std::string module = std::string(TARVE_BINARY_DIR) + "/TARVE.MOD";
  ASSERT_TRUE(std::ifstream(module).good()) << "the build writes " << module;
  // The whole show's cues, one a tick.
  std::vector<int16_t> whole;
  {
    HeadlessHost host;
    SoundSession session;
    Start(host, SoundSetup::None, module);
    for (uint32_t tick = 0; tick <= ShowEndMs / 10; tick++) {
      whole.push_back(GetMusicSync(SyncChannel));
      host.Advance(HeadlessHost::UnitsPerTick);
    }
    CloseSound();
    SetHost(nullptr);
  }
  for (int part = 1; part <= ShowParts; part++) {
    SCOPED_TRACE(part);
    HeadlessHost host;
    SoundSession session;
    SetHost(&host);
    PreselectSound(SoundSetup::None);
    ASSERT_TRUE(InitSound(SoundChannels));
    ASSERT_TRUE(LoadMusic(module));
    SetMusicStart(ShowPartStartMs[part - 1]);
    ASSERT_TRUE(PlayMusic());
    InstallTimer();
    const uint32_t first = ShowPartStartMs[part - 1] / 20 * 2;  // the module tick's start, in timer ticks
    int cues = 0;
    for (uint32_t tick = 0; tick < 400 && first + tick < whole.size(); tick++) {
      const int16_t cue = GetMusicSync(SyncChannel);
      ASSERT_EQ(cue, whole[first + tick]) << "tick " << tick;
      cues += cue >= 0;
      host.Advance(HeadlessHost::UnitsPerTick);
    }
    // The parts that follow the beat get one in their first four seconds.
    if (part == 3 || part == 4 || part == 5 || part == 10) {
      EXPECT_GT(cues, 0);
    }
    CloseSound();
    SetHost(nullptr);
  }
}

// A module that cannot be played is refused with one line on standard
// error that says why.
TEST_F(SoundSystem, RefusedModuleSaysWhyInOneLine) {
  HeadlessHost host;
  SoundSession session;
  Start(host, SoundSetup::None, "");
  FixtureModule wide(15, "15CH");
  wide.add_pattern().at(0, 0) = Note();
  wide.orders = {0};
  FixtureModule unknown(4, "XY!Z");
  unknown.add_pattern();
  unknown.add_pattern();
  unknown.orders = {0, 1};
  std::vector<uint8_t> noPatterns = BuildModule(CountingSong());
  noPatterns.resize(1084);
  std::vector<uint8_t> cutPatterns = BuildModule(CountingSong());
  cutPatterns.resize(1084 + 3 * 64 * 14 * 4);
  std::vector<uint8_t> badLength = BuildModule(CountingSong());
  badLength[950] = 0;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;  // empty: no file at all
    bool write;
    std::string reason;
  } cases[] = {
      {"WIDE.MOD", BuildModule(wide), true, "15 channels; at most 14"},
      {"TAG.MOD", BuildModule(unknown), true, "unknown tag \"XY!Z\""},
      {"NOPAT.MOD", noPatterns, true, "no pattern data"},
      {"CUT.MOD", cutPatterns, true, "pattern data cut short"},
      {"LENGTH.MOD", badLength, true, "song length 0; 1 to 128"},
      {"EMPTY.MOD", {}, true, "empty file"},
      {"MISSING.MOD", {}, false, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.path() + "/" + c.name;
    if (c.write) WriteFile(path, c.bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadMusic(path));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tarve: " + path + ": " + c.reason + "\n");
  }
  // A module that plays says nothing.
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(LoadMusic(WriteModule(CountingSong())));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The effect starts on the first frame rendered after the call, in the
// middle of the output, hard left or right as asked; other channels belong
// to the module and play nothing.
TEST_F(SoundSystem, EffectChannelIsMixedFromTheMomentItIsPlayed) {
  const std::string wav = dir_.path() + "/effect.wav";
  const std::vector<uint8_t> data(441, 128 + 64);
  {
    HeadlessHost host(Recording(wav));
    SoundSession session;
    std::string error;
    ASSERT_TRUE(host.StartRecording(error)) << error;
    Start(host, SoundSetup::Device, "");
    const uint16_t h = AddEffectSample(data.data(), static_cast<uint32_t>(data.size()));
    host.Advance(1234 * HeadlessHost::UnitsPerAudioFrame);
    PlayEffectSample(h, SoundChannels - 2, 63, 0, AudioRate);  // a module channel: ignored
    host.Advance(1000 * HeadlessHost::UnitsPerAudioFrame);
    PlayEffectSample(h, SoundChannels - 1, 63, -64, AudioRate);
    host.Advance(1000 * HeadlessHost::UnitsPerAudioFrame);
    PlayEffectSample(h, SoundChannels - 1, 63, 64, 22050);
    host.Advance(1000 * HeadlessHost::UnitsPerAudioFrame);
    FreeEffectSample(h);
    CloseSound();
    SetHost(nullptr);
  }
  const std::vector<int16_t> pcm = ReadWavData(wav);
  ASSERT_EQ(pcm.size(), 2u * 4234);
  auto left = [&](int f) { return pcm[2 * f]; };
  auto right = [&](int f) { return pcm[2 * f + 1]; };
  for (int f = 0; f < 2234; f++) ASSERT_EQ(left(f) | right(f), 0) << f;
  const int level = 64 * 128 * 63 / 64;
  for (int f = 2234; f < 2234 + 441; f++) {
    ASSERT_EQ(left(f), level) << f;
    ASSERT_EQ(right(f), 0) << f;
  }
  for (int f = 2234 + 441; f < 3234; f++) ASSERT_EQ(left(f) | right(f), 0) << f;
  for (int f = 3234; f < 3234 + 882; f++) {
    ASSERT_EQ(left(f), 0) << f;
    ASSERT_EQ(right(f), level) << f;
  }
  for (int f = 3234 + 882; f < 4234; f++) ASSERT_EQ(left(f) | right(f), 0) << f;
}

// Two headless runs give the same sound to the byte; the music is heard,
// not silent and not clipped.
TEST_F(SoundSystem, HeadlessRendersRepeatExactly) {
  FlowSong song = MakeFlowSong(14, "14CH");
  song.module.sampleLevel = 40;  // five notes together stay clear of the limits
  for (int ch = 0; ch < 13; ch += 3) song.module.patterns[1].at(0, ch) = Note(static_cast<uint16_t>(200 + 20 * ch));
  const std::string module = WriteModule(song.module);
  std::vector<std::string> files;
  for (int run = 0; run < 2; run++) {
    files.push_back(dir_.path() + "/run" + std::to_string(run) + ".wav");
    HeadlessHost host(Recording(files.back()));
    SoundSession session;
    std::string error;
    ASSERT_TRUE(host.StartRecording(error)) << error;
    Start(host, SoundSetup::Device, module);
    for (int step = 0; step < 300; step++) {
      host.WaitRefresh();
      if (step % 40 == 0) {
        static const std::vector<uint8_t> bounce(300, 250);
        const uint16_t h = AddEffectSample(bounce.data(), 300);
        PlayEffectSample(h, SoundChannels - 1, 63, static_cast<int8_t>(step % 128 - 64), 11025);
        FreeEffectSample(h);
        PlayEffectSample(AddEffectSample(bounce.data(), 300), SoundChannels - 1, 63, 0, 11025);
      }
    }
    StopMusic();
    CloseSound();
    SetHost(nullptr);
  }
  const std::vector<char> a = ReadBytes(files[0]), b = ReadBytes(files[1]);
  ASSERT_EQ(a.size(), 44u + 4u * (300u * AudioRate / RefreshRate));
  EXPECT_TRUE(a == b);

  const std::vector<int16_t> pcm = ReadWavData(files[0]);
  double sum = 0;
  int peak = 0;
  for (int16_t v : pcm) {
    sum += double(v) * v;
    peak = std::max(peak, std::abs(int(v)));
  }
  EXPECT_GT(std::sqrt(sum / pcm.size()), 300.0);
  EXPECT_LT(peak, 32767);
}

// Loading goes through the data folder for a bare name; a wrong or missing
// file is a failed load and nothing plays.
TEST_F(SoundSystem, LoadMusicFindsTheModuleOrFails) {
  HeadlessHost host;
  SoundSession session;
  Start(host, SoundSetup::None, "");
  FixtureModule wide(16, "16CH");
  wide.add_pattern().at(0, 0) = Note();
  wide.orders = {0};
  EXPECT_FALSE(LoadMusic(WriteModule(wide, "WIDE.MOD")));
  EXPECT_FALSE(LoadMusic(dir_.path() + "/MISSING.MOD"));
  EXPECT_FALSE(PlayMusic());
  EXPECT_FALSE(MusicPlaying);

  FixtureModule m(4);
  m.add_pattern().at(0, 3) = Effect(CueCommand, 5);
  m.orders = {0};
  WriteModule(m, "TARVE.MOD");
  SetDataDirectory(dir_.path());
  EXPECT_TRUE(LoadMusic("TARVE.MOD"));
  SetDataDirectory(".");
  EXPECT_TRUE(PlayMusic());
  host.Advance(HeadlessHost::UnitsPerTick);
  EXPECT_EQ(GetMusicSync(3), 5);
  EXPECT_EQ(GetMusicSync(SyncChannel), -1);  // beyond the module's channels
}

namespace {
// A host without an audio device: the headless host with OpenAudio failing.
class NoAudioHost final : public Host {
 public:
  HeadlessHost inner;
  bool OpenDisplay() override { return inner.OpenDisplay(); }
  void CloseDisplay() override { inner.CloseDisplay(); }
  void WaitRefresh() override { inner.WaitRefresh(); }
  bool RefreshSincePresent() override { return inner.RefreshSincePresent(); }
  void Present(const uint8_t* p, const uint8_t* c) override { inner.Present(p, c); }
  KeyCallback SetKeyHandler(KeyCallback k) override { return inner.SetKeyHandler(k); }
  void PumpEvents() override { inner.PumpEvents(); }
  uint64_t ClockMicros() override { return inner.ClockMicros(); }
  void SleepMs(uint32_t ms) override { inner.SleepMs(ms); }
  uint32_t ClockSeed() override { return inner.ClockSeed(); }
  bool OpenAudio(AudioCallback) override {
    ++openAttempts;
    return false;
  }
  void CloseAudio() override { inner.CloseAudio(); }
  void LockAudio() override {}
  void UnlockAudio() override {}
  void StartTicks(TickCallback t) override { inner.StartTicks(t); }
  void StopTicks() override { inner.StopTicks(); }
  void WriteText(const std::string& t) override { inner.WriteText(t); }
  int openAttempts = 0;
};
}  // namespace

TEST_F(SoundSystem, MissingAudioDeviceFallsBackToTicksWithOneNotice) {
  FixtureModule m(4);
  m.add_pattern().at(1, 3) = Effect(CueCommand, 9);  // row 1: ticks 12 to 23 at speed 6
  m.orders = {0};
  const std::string module = WriteModule(m);
  NoAudioHost host;
  SoundSession session;
  SetHost(&host);
  PreselectSound(SoundSetup::Device);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(InitSound(SoundChannels));
  const std::string notice = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(host.openAttempts, 1);
  EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1) << notice;
  ASSERT_TRUE(LoadMusic(module));
  ASSERT_TRUE(PlayMusic());
  InstallTimer();
  ResetPartTicks();
  host.inner.Advance(15 * HeadlessHost::UnitsPerTick);
  EXPECT_EQ(GetMusicSync(3), 9);
  host.inner.Advance(85 * HeadlessHost::UnitsPerTick);
  EXPECT_EQ(PartTicks.load(), 100u);
  EXPECT_EQ(GetMusicSync(3), -1);
}
