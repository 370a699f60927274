// The music generator: the module writer, the instruments and TARVE.MOD as
// the player and our own pattern reader see it.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/demo.h"
#include "control/module_cues.h"
#include "control/show_timing.h"
#include "control/sound_music.h"
#include "control/timer.h"
#include "platform/host.h"
#include "tools/modgen/composition.h"
#include "tools/modgen/instruments.h"
#include "tools/modgen/mod_file.h"
#include "tools/modgen/module_render.h"
#include "tools/modgen/synth.h"

namespace {

using namespace modgen;

const std::vector<uint8_t>& Tarve() {
  static const std::vector<uint8_t> bytes = TarveModule();
  return bytes;
}

// The whole song as the module renderer plays it, once for all the tests.
const Rendering& Heard() {
  static const Rendering r = RenderModule(Tarve(), 44100, 300);
  return r;
}

// RMS level in dB (of full scale) of both channels between two times.
double RmsDb(const std::vector<int16_t>& stereo, int rate, double from, double to) {
  const std::size_t a = static_cast<std::size_t>(std::max(0.0, from) * rate) * 2;
  const std::size_t b = std::min(stereo.size(), static_cast<std::size_t>(to * rate) * 2);
  double sum = 0;
  for (std::size_t i = a; i < b; i++) sum += static_cast<double>(stereo[i]) * stereo[i];
  return b > a ? 10 * std::log10(sum / static_cast<double>(b - a) / (32768.0 * 32768.0) + 1e-30) : -300;
}

// A second-order filter section (the usual cookbook low- and high-pass).
struct Biquad {
  double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  static Biquad Make(bool high, double hertz, int rate, double q) {
    const double w = 2 * 3.141592653589793 * hertz / rate, alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w), a0 = 1 + alpha;
    const double b1 = high ? -(1 + c) : 1 - c, b0 = high ? (1 + c) / 2 : (1 - c) / 2;
    return {b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
  }
  double Run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// Mean power of the mono mix through eighth-order Butterworth edges (high-
// or low-pass at the given frequencies), steep enough to measure a band.
double BandPowerDb(const Rendering& r, std::vector<std::pair<bool, double>> edges) {
  std::vector<Biquad> chain;
  for (const auto& [high, hertz] : edges)
    for (double q : {0.5098, 0.6013, 0.9000, 2.5629}) chain.push_back(Biquad::Make(high, hertz, r.rate, q));
  double sum = 0;
  const std::size_t frames = r.samples.size() / 2;
  for (std::size_t f = 0; f < frames; f++) {
    double v = (r.samples[2 * f] + r.samples[2 * f + 1]) / 65536.0;
    for (Biquad& b : chain) v = b.Run(v);
    sum += v * v;
  }
  return 10 * std::log10(sum / static_cast<double>(frames) + 1e-30);
}

// ---------------------------------------------------------------------------
// The writer

ModSample Square(std::size_t bytes, uint32_t loopStart, uint32_t loopLength) {
  ModSample s;
  s.name = "square";
  for (std::size_t i = 0; i < bytes; i++) s.data.push_back((i / 8) % 2 ? 60 : -60);
  s.volume = 40;
  s.finetune = -3;
  s.loopStart = loopStart;
  s.loopLength = loopLength;
  return s;
}

ModModule SmallModule(int channels) {
  ModModule m;
  m.title = "small";
  m.channels = channels;
  m.samples[0] = Square(512, 128, 256);  // looped
  m.samples[16] = Square(300, 0, 0);     // one-shot, number 17 (high nibble)
  m.patterns.assign(2, ModPattern(channels));
  m.patterns[0].at(0, 0) = {1, 428, 0xC, 0x20};
  m.patterns[1].at(5, channels - 1) = {17, 856, 0x8, 0x02};
  m.patterns[1].at(63, 0) = {0, 0, 0xF, 0x7D};
  m.orders = {1, 0, 1};
  m.restart = 1;
  return m;
}

TEST(ModuleWriter, LayoutReadBackByOurReaderAndThePlayer) {
  for (int channels : {4, 8, 14}) {
    SCOPED_TRACE(channels);
    const ModModule m = SmallModule(channels);
    const std::vector<uint8_t> file = WriteModule(m);
    ASSERT_EQ(file.size(), 1084u + 2u * 64 * channels * 4 + 512 + 300);
    EXPECT_EQ(std::string(file.begin() + 1080, file.begin() + 1084), channels == 4 ? "M.K." : ChannelTag(channels));

    // Sample 1's header: length, finetune nibble, volume, loop in words.
    const uint8_t* h = file.data() + 20;
    EXPECT_EQ((h[22] << 8) | h[23], 256);
    EXPECT_EQ(h[24], 0x0D);
    EXPECT_EQ(h[25], 40);
    EXPECT_EQ((h[26] << 8) | h[27], 64);
    EXPECT_EQ((h[28] << 8) | h[29], 128);
    // A one-shot has the conventional loop of one word at 0.
    const uint8_t* h17 = file.data() + 20 + 16 * 30;
    EXPECT_EQ((h17[26] << 8) | h17[27], 0);
    EXPECT_EQ((h17[28] << 8) | h17[29], 1);

    ModuleCues cues;
    ASSERT_TRUE(cues.Parse(file.data(), file.size()));
    EXPECT_EQ(cues.Channels(), channels);
    EXPECT_EQ(cues.SongLength(), 3);
    EXPECT_EQ(cues.Layout().patternCount, 2);
    EXPECT_EQ(cues.Layout().restart, 1);
    const ModuleCell a = cues.Cell(1, 0, 0);  // position 1 plays pattern 0
    EXPECT_EQ(a.sample, 1);
    EXPECT_EQ(a.period, 428);
    EXPECT_EQ(a.command, 0xC);
    EXPECT_EQ(a.parameter, 0x20);
    const ModuleCell b = cues.Cell(0, 5, channels - 1);
    EXPECT_EQ(b.sample, 17);
    EXPECT_EQ(b.period, 856);
    EXPECT_EQ(cues.Cue(2, 5, channels - 1), 2);
    EXPECT_EQ(cues.Cell(2, 63, 0).command, 0xF);

    xmp_context ctx = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(ctx, file.data(), static_cast<long>(file.size())), 0);
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    EXPECT_EQ(info.mod->chn, channels);
    EXPECT_EQ(info.mod->len, 3);
    EXPECT_EQ(info.mod->xxs[0].len, 512);
    EXPECT_EQ(info.mod->xxs[0].lps, 128);
    EXPECT_EQ(info.mod->xxs[0].lpe, 384);
    EXPECT_TRUE(info.mod->xxs[0].flg & XMP_SAMPLE_LOOP);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
}

TEST(ModuleWriter, RejectsWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    void (*spoil)(ModModule&);
  };
  const Case cases[] = {
      {"odd sample length", [](ModModule& m) { m.samples[0].data.push_back(0); }},
      {"sample over 65535 words", [](ModModule& m) { m.samples[0].data.assign(MaxSampleBytes + 2, 0); }},
      {"loop past the end", [](ModModule& m) { m.samples[0].loopStart = 400; }},
      {"odd loop start", [](ModModule& m) { m.samples[0].loopStart = 3; }},
      {"volume above 64", [](ModModule& m) { m.samples[0].volume = 65; }},
      {"order names a missing pattern", [](ModModule& m) { m.orders.push_back(2); }},
      {"empty order list", [](ModModule& m) { m.orders.clear(); }},
      {"period wider than 12 bits", [](ModModule& m) { m.patterns[0].at(1, 0).period = 0x1000; }},
      {"sample number above 31", [](ModModule& m) { m.patterns[0].at(1, 0).sample = 32; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModModule m = SmallModule(14);
    c.spoil(m);
    EXPECT_THROW(WriteModule(m), std::invalid_argument);
  }
}

// ---------------------------------------------------------------------------
// Synthesis

TEST(Synthesis, SineTableFollowsTheSine) {
  int worst = 0;
  for (uint32_t i = 0; i < 4096 * 8; i++) {
    const uint32_t phase = i * (0x100000000ull / (4096 * 8)) + 12345;
    const double exact = 32767.0 * std::sin(6.283185307179586 * phase / 4294967296.0);
    worst = std::max(worst, static_cast<int>(std::lround(std::fabs(exact - synth::Sine(phase)))));
  }
  EXPECT_LE(worst, 2);
}

TEST(Synthesis, EightBitConversionScalesToTheLevel) {
  const std::vector<int32_t> in = {0, 1000, -2000, 500, -1};
  const std::vector<int8_t> full = synth::ToSample8(in, 100);
  EXPECT_EQ(full[2], -127);
  EXPECT_EQ(full[1], 64);  // 63.5 rounds away from zero
  EXPECT_EQ(full[0], 0);
  const std::vector<int8_t> half = synth::ToSample8(in, 50);
  EXPECT_EQ(half[2], -64);
  EXPECT_EQ(synth::ToSample8({0, 0}, 100), (std::vector<int8_t>{0, 0}));
}

// ---------------------------------------------------------------------------
// TARVE.MOD

TEST(TarveModule, SameBytesEveryTime) {
  const std::vector<uint8_t> again = TarveModule();
  EXPECT_TRUE(again == Tarve());
  // The file the build wrote, when there is one, is this module.
  std::ifstream f(std::string(TARVE_BINARY_DIR) + "/TARVE.MOD", std::ios::binary);
  if (f) {
    const std::vector<uint8_t> built((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(built == Tarve());
  }
}

TEST(TarveModule, InstrumentsHaveDataAndClicklessLoops) {
  const ModModule m = ComposeTarve();
  for (int i = 0; i < InstrumentCount; i++) {
    const ModSample& s = m.samples[i];
    SCOPED_TRACE(s.name);
    ASSERT_GE(s.data.size(), 256u);
    int peak = 0;
    for (int8_t v : s.data) peak = std::max(peak, std::abs(v));
    EXPECT_GE(peak, 100);  // made at full resolution; levels come from the volume
    EXPECT_GT(s.volume, 0);
    if (s.loopLength == 0) continue;
    // Where the loop wraps, the step is no larger than the steps inside it.
    int steepest = 0;
    for (uint32_t k = s.loopStart + 1; k < s.loopStart + s.loopLength; k++)
      steepest = std::max(steepest, std::abs(s.data[k] - s.data[k - 1]));
    const int wrap = std::abs(s.data[s.loopStart] - s.data[s.loopStart + s.loopLength - 1]);
    EXPECT_LE(wrap, steepest);
  }
}

// Every cell the song plays, through our own pattern reader.
struct Played {
  ModuleCues cues;
  int positions = 0;
  Played() {
    EXPECT_TRUE(cues.Parse(Tarve().data(), Tarve().size()));
    positions = cues.SongLength();
  }
};

TEST(TarveModule, CueChannelHoldsOnlyCues) {
  Played p;
  ASSERT_EQ(p.cues.Channels(), SongChannels);
  int titleCues = 0, beatCues = 0, notes = 0, others = 0;
  for (int pos = 0; pos < p.positions; pos++)
    for (int row = 0; row < ModuleRows; row++) {
      const ModuleCell c = p.cues.Cell(pos, row, CueChannel);
      if (c.period != 0 || c.sample != 0) notes++;
      if (c.command == CueCommand && c.parameter == TitleCue) titleCues++;
      else if (c.command == CueCommand && c.parameter == BeatCue) beatCues++;
      else if (c.command != 0 || c.parameter != 0) others++;
    }
  EXPECT_EQ(notes, 0);
  EXPECT_EQ(others, 0);
  EXPECT_EQ(titleCues, 1);
  EXPECT_GT(beatCues, 100);
  // No other channel carries effect 8: the player's copy loses them all.
  for (int pos = 0; pos < p.positions; pos++)
    for (int row = 0; row < ModuleRows; row++)
      for (int ch = 0; ch < CueChannel; ch++) EXPECT_NE(p.cues.Cell(pos, row, ch).command, CueCommand);
}

TEST(TarveModule, NotesUseTheModuleOctavesAndRealSamples) {
  Played p;
  const ModModule m = ComposeTarve();
  std::map<int, int> used;
  for (int pos = 0; pos < p.positions; pos++)
    for (int row = 0; row < ModuleRows; row++)
      for (int ch = 0; ch < CueChannel; ch++) {
        const ModuleCell c = p.cues.Cell(pos, row, ch);
        if (c.period == 0 && c.sample == 0) continue;
        ASSERT_NE(c.sample, 0) << "note without a sample at " << pos << ":" << row << ":" << ch;
        ASSERT_NE(std::find(NotePeriods.begin(), NotePeriods.end(), c.period), NotePeriods.end());
        ASSERT_FALSE(m.samples[c.sample - 1].data.empty());
        used[c.sample]++;
      }
  // Every instrument is played somewhere.
  EXPECT_EQ(static_cast<int>(used.size()), InstrumentCount);
}

// The song as the player plays it: the time of every row and the cue our
// reader gives for it, as the demo asks for the cue of the row being played.
struct RowTime {
  int pos, row, ms;
  int16_t cue;
};

std::vector<RowTime> PlayRows() {
  Played p;
  std::vector<RowTime> rows;
  xmp_context ctx = xmp_create_context();
  EXPECT_EQ(xmp_load_module_from_memory(ctx, Tarve().data(), static_cast<long>(Tarve().size())), 0);
  xmp_module_info info;
  xmp_get_module_info(ctx, &info);
  EXPECT_EQ(info.mod->chn, SongChannels);
  EXPECT_EQ(xmp_start_player(ctx, 8000, XMP_FORMAT_MONO), 0);
  xmp_frame_info fi;
  int lastPos = -1, lastRow = -1;
  while (xmp_play_frame(ctx) == 0) {
    xmp_get_frame_info(ctx, &fi);
    if (fi.loop_count > 0) break;
    if (fi.pos != lastPos || fi.row != lastRow)
      rows.push_back({fi.pos, fi.row, fi.time, p.cues.Cue(fi.pos, fi.row, CueChannel)});
    lastPos = fi.pos;
    lastRow = fi.row;
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return rows;
}

TEST(TarveModule, CuesAtThePlayersRowTimes) {
  Played p;
  const std::vector<RowTime> rows = PlayRows();
  ASSERT_GT(rows.size(), 1000u);
  const int beatMs = BeatRows * RowMs;

  std::vector<int> titles;
  std::vector<int> beats;
  for (std::size_t i = 0; i < rows.size(); i++) {
    const RowTime& r = rows[i];
    if (r.cue == TitleCue) titles.push_back(r.ms);
    if (r.cue != BeatCue) continue;
    beats.push_back(r.ms);
    SCOPED_TRACE(r.ms);
    // On a beat of the song's grid, with the kick, and one row long.
    EXPECT_LE(std::abs(r.ms - (r.ms + beatMs / 2) / beatMs * beatMs), 20);
    EXPECT_EQ(p.cues.Cell(r.pos, r.row, 0).sample, Kick);
    if (i + 1 < rows.size()) {
      EXPECT_EQ(rows[i + 1].cue, -1);
    }
  }
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_GE(titles[0], 2000);
  EXPECT_LE(titles[0], 2500);

  // The parts that react to cue 1 (the ball, the flashes, the thumbnail) get
  // one at least every two seconds, from their first second on.
  for (const SectionSpan& s : SongSections()) {
    if (s.part != 3 && s.part != 4 && s.part != 5 && s.part != 10) continue;
    SCOPED_TRACE(s.name);
    const int from = s.startRow * RowMs, to = (s.startRow + s.rows) * RowMs;
    int last = from;
    for (int t : beats)
      if (t >= from && t < to) {
        EXPECT_LE(t - last, last == from ? 1000 : 2000);
        last = t;
      }
    EXPECT_LE(to - last, 2000);
  }
}

TEST(TarveModule, UnclippedAndLoudEnough) {
  const Rendering& r = Heard();
  ASSERT_TRUE(r.loaded);
  ASSERT_EQ(r.channels, SongChannels);
  // The song ends with the show.
  const double seconds = static_cast<double>(r.samples.size() / 2) / r.rate;
  EXPECT_GE(seconds, ShowEndMs / 1000.0);
  EXPECT_LT(seconds, ShowEndMs / 1000.0 + 1.0);

  auto measure = [&r](double from, double to, double& peakDb, double& rmsDb) {
    const std::size_t a = static_cast<std::size_t>(from * r.rate) * 2;
    const std::size_t b = std::min(r.samples.size(), static_cast<std::size_t>(to * r.rate) * 2);
    int peak = 0;
    double sum = 0;
    for (std::size_t i = a; i < b; i++) {
      peak = std::max(peak, std::abs(static_cast<int>(r.samples[i])));
      sum += static_cast<double>(r.samples[i]) * r.samples[i];
    }
    peakDb = 20 * std::log10(peak / 32768.0);
    rmsDb = 10 * std::log10(sum / static_cast<double>(b - a) / (32768.0 * 32768.0));
  };
  double peak, rms;
  measure(0, seconds, peak, rms);
  EXPECT_LT(peak, -0.5);
  EXPECT_GT(rms, -20.0);
  EXPECT_LT(rms, -12.0);

  // Every part of the show has something to hear and nothing overloud; the
  // opening under the logos is quieter than the drop into the third part.
  std::map<int, double> partRms;
  for (const SectionSpan& s : SongSections()) {
    SCOPED_TRACE(s.name);
    // The last part's ring-out is quiet on purpose: up to its last hit.
    const int rows = s.part == 13 ? s.rows / 2 : s.rows;
    measure(s.startRow * RowMs / 1000.0, (s.startRow + rows) * RowMs / 1000.0, peak, rms);
    partRms[s.part] = rms;
    EXPECT_GT(rms, -26.0);
    EXPECT_LT(rms, -12.0);
  }
  EXPECT_LT(partRms[2], partRms[3] - 2.0);
}

// Each section starts on the beat nearest its part's start in the whole
// show; together they cover the song, which ends with the show.
TEST(TarveModule, SectionsStartOnTheBeatNearestTheirPart) {
  const std::vector<SectionSpan> sections = SongSections();
  ASSERT_EQ(sections.size(), static_cast<std::size_t>(ShowParts));
  int next = 0;
  for (const SectionSpan& s : sections) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(s.part, &s - sections.data() + 1);
    EXPECT_EQ(s.startRow, next);
    EXPECT_EQ(s.startRow % BeatRows, 0);
    EXPECT_LE(std::abs(s.startRow * RowMs - static_cast<int>(ShowPartStartMs[s.part - 1])), BeatRows * RowMs / 2);
    next = s.startRow + s.rows;
  }
  EXPECT_GE(next * RowMs, static_cast<int>(ShowEndMs));
  EXPECT_LT(next * RowMs, static_cast<int>(ShowEndMs) + BeatRows * RowMs);
}

// The rows of a section through our reader: row r of the song is position
// r / 64, row r % 64 (no breaks inside the song).
struct SectionCells {
  const ModuleCues& cues;
  ModuleCell At(int songRow, int channel) const { return cues.Cell(songRow / ModuleRows, songRow % ModuleRows, channel); }
  // The channel on which the given instruments play (the first that has one).
  int ChannelOf(std::initializer_list<int> samples) const {
    for (int ch = 0; ch < CueChannel; ch++)
      for (int pos = 0; pos < cues.SongLength(); pos++)
        for (int row = 0; row < ModuleRows; row++)
          if (std::find(samples.begin(), samples.end(), cues.Cell(pos, row, ch).sample) != samples.end()) return ch;
    return -1;
  }
};

// Every part after the title has a lead; each section's phrases end on the
// turnaround chord at its last whole bar, the lead rests through the short
// fill bar that is left, and the drum fill runs into the part change.
TEST(TarveModule, PhrasesEndAndFillsLandOnThePartChanges) {
  Played p;
  const SectionCells cells{p.cues};
  const int lead = cells.ChannelOf({Lead, HighLead});
  const int bass = cells.ChannelOf({Bass, AcidBass});
  const int snare = cells.ChannelOf({Snare, Tom});
  ASSERT_GE(lead, 0);
  ASSERT_GE(bass, 0);
  ASSERT_GE(snare, 0);
  auto isLead = [](const ModuleCell& c) { return c.sample == Lead || c.sample == HighLead; };
  for (const SectionSpan& s : SongSections()) {
    if (s.part == 1) continue;  // the title: pads and the reveal
    SCOPED_TRACE(s.name);
    const int end = s.startRow + s.rows;
    int leadNotes = 0;
    for (int r = s.startRow; r < end; r++) leadNotes += isLead(cells.At(r, lead));
    EXPECT_GE(leadNotes, 4);
    if (s.part == 13) continue;  // the close, checked on its own

    const int whole = s.rows / BarRows;
    const int fillFrom = s.startRow + whole * BarRows;
    for (int r = fillFrom; r < end; r++) EXPECT_FALSE(isLead(cells.At(r, lead))) << "lead in the fill bar, row " << r;
    // The last whole bar is the turnaround, on E (the key's dominant).
    const int turnaround = fillFrom - BarRows;
    int bassNotes = 0;
    for (int r = turnaround; r < fillFrom; r++) {
      const ModuleCell c = cells.At(r, bass);
      if (c.period == 0) continue;
      const int index = static_cast<int>(std::find(NotePeriods.begin(), NotePeriods.end(), c.period) - NotePeriods.begin());
      const int pitchClass = (BaseMidi(static_cast<Instrument>(c.sample)) + index - 12) % 12;
      EXPECT_TRUE(pitchClass == (4 + s.transpose) % 12 || pitchClass == (11 + s.transpose) % 12)
          << "bass pitch class " << pitchClass << " at row " << r;  // the root or its fifth
      bassNotes++;
    }
    EXPECT_GT(bassNotes, 0);
    // The fill: snares or toms on each of the last four rows before the change.
    for (int r = end - 4; r < end; r++) {
      const int sample = cells.At(r, snare).sample;
      EXPECT_TRUE(sample == Snare || sample == Tom) << "no fill at row " << r;
    }
  }
}

// The last hit lands inside the last part, with time to ring out before
// the part ends by its length; the sound then dies away to silence, which
// holds from before the part's end to the end of the song.
TEST(TarveModule, TheCloseRingsOutInsideTheLastPart) {
  Played p;
  const SectionCells cells{p.cues};
  const SectionSpan last = SongSections().back();
  ASSERT_EQ(last.part, 13);
  int hitRow = -1;
  for (int r = last.startRow; r < last.startRow + last.rows; r++)
    for (int ch = 0; ch < CueChannel; ch++)
      if (cells.At(r, ch).sample == Hit) hitRow = r;
  ASSERT_GE(hitRow, 0);
  const double partStart = ShowPartStartMs[12] / 1000.0;
  const double partEnd = partStart + PartTable[12].length / static_cast<double>(TickRate);
  const double hit = hitRow * RowMs / 1000.0;
  EXPECT_GT(hit, partStart + 1.0) << "a closing phrase before the hit";
  EXPECT_LT(hit, partEnd - 1.5) << "time to ring out";
  for (int r = hitRow + 1; r < last.startRow + last.rows; r++)
    for (int ch = 0; ch < CueChannel; ch++) EXPECT_EQ(cells.At(r, ch).period, 0) << "a note after the last hit";

  const Rendering& heard = Heard();
  const double songEnd = static_cast<double>(heard.samples.size() / 2) / heard.rate;
  // The hit is heard, then every quarter second is quieter than the last.
  const double atHit = RmsDb(heard.samples, heard.rate, hit, hit + 0.25);
  EXPECT_GT(atHit, -22.0);
  double previous = atHit;
  for (double t = hit + 0.25; t + 0.25 < partEnd - 0.2; t += 0.25) {
    const double now = RmsDb(heard.samples, heard.rate, t, t + 0.25);
    EXPECT_LT(now, previous + 0.5) << "at " << t;
    previous = now;
  }
  EXPECT_LT(RmsDb(heard.samples, heard.rate, partEnd - 1.0, partEnd - 0.5), atHit - 12.0);
  EXPECT_LT(RmsDb(heard.samples, heard.rate, partEnd - 0.2, songEnd), -90.0) << "silent before the show's end";
}

// Over the whole song, every 10 s: the two sides alike in level (within
// 1 dB) and well correlated; the 2-8 kHz band within 10 dB of the band
// under 250 Hz, and the top above 8 kHz not far under it.
TEST(TarveModule, BalancedStereoAndBrightEnough) {
  const Rendering& r = Heard();
  const std::size_t window = static_cast<std::size_t>(r.rate) * 10;
  const std::size_t frames = r.samples.size() / 2;
  for (std::size_t from = 0; from + r.rate < frames; from += window) {
    SCOPED_TRACE(from / r.rate);
    double ll = 0, rr = 0, lr = 0;
    for (std::size_t f = from; f < std::min(frames, from + window); f++) {
      const double a = r.samples[2 * f], b = r.samples[2 * f + 1];
      ll += a * a, rr += b * b, lr += a * b;
    }
    EXPECT_LE(std::fabs(10 * std::log10(rr / ll)), 1.0) << "balance";
    EXPECT_GE(lr / std::sqrt(ll * rr), 0.4) << "correlation";
  }
  const double bass = BandPowerDb(r, {{false, 250}});
  const double presence = BandPowerDb(r, {{true, 2000}, {false, 8000}});
  const double air = BandPowerDb(r, {{true, 8000}});
  EXPECT_GT(presence, bass - 10.0);
  EXPECT_LT(presence, bass);
  EXPECT_GT(air, bass - 20.0);
}

// The module renderer hears what the demo's player plays: the same mix
// (stereo separation included), sample for sample; and the demo's own song
// clock keeps step with the player's rows all through the song.
TEST(TarveModule, RendererHearsWhatTheDemoPlays) {
  ModulePlayer player;
  ASSERT_TRUE(player.Load(Tarve(), 14));
  ASSERT_TRUE(player.Start(44100));
  const Rendering& r = Heard();
  std::vector<int16_t> block(2 * 441);
  int mismatched = 0, compared = 0;
  for (std::size_t f = 0; f + 441 <= r.samples.size() / 2; f += 441) {
    // In halves, so that the row is compared inside a module tick.
    player.Render(block.data(), 220);
    player.Advance(220);
    player.Render(block.data() + 2 * 220, 221);
    if (player.HeardPosition() != player.Position() || player.HeardRow() != player.Row()) mismatched++;
    compared++;
    player.Advance(221);
    ASSERT_TRUE(std::equal(block.begin(), block.end(), r.samples.begin() + 2 * f)) << "at frame " << f;
  }
  EXPECT_GT(compared, 15000);
  EXPECT_EQ(mismatched, 0);
}

}  // namespace
