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

#include "control/module_cues.h"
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
  const Rendering r = RenderModule(Tarve(), 44100, 300);
  ASSERT_TRUE(r.loaded);
  ASSERT_EQ(r.channels, SongChannels);
  const double seconds = static_cast<double>(r.samples.size() / 2) / r.rate;
  EXPECT_GT(seconds, 160.0);
  EXPECT_LT(seconds, 175.0);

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
    measure(s.startRow * RowMs / 1000.0, (s.startRow + s.rows) * RowMs / 1000.0, peak, rms);
    if (s.part == 0) continue;
    partRms[s.part] = rms;
    EXPECT_GT(rms, -26.0);
    EXPECT_LT(rms, -12.0);
  }
  EXPECT_LT(partRms[2], partRms[3] - 2.0);
}

}  // namespace
