// The opening part: the logo's sharpening steps and their timing, the blinds
// and the palette fade from the first cue 2, the logo staying without a cue,
// Escape, the missing pictures, and a run on the generated data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/archive.h"
#include "platform/headless/headless_host.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/picture.h"

namespace {

constexpr int Row = 0;
constexpr uint32_t SharpeningFrames = 7;
constexpr double Refresh = 1e6 / 70;  // microseconds

Palette LogoPalette() {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(i / 4);
    p[3 * i + 1] = static_cast<uint8_t>(63 - i / 4);
    p[3 * i + 2] = static_cast<uint8_t>(i % 64);
  }
  return p;  // entry 0 is (0, 63, 0): the part must make it black
}

Palette TitlePalette() {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(63 - i % 64);
    p[3 * i + 1] = static_cast<uint8_t>(i / 8);
    p[3 * i + 2] = static_cast<uint8_t>(20 + i / 8);
  }
  return p;
}

// Every pixel of the logo differs from its neighbours, and from the title's.
std::vector<uint8_t> LogoPixels() {
  std::vector<uint8_t> px(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) px[y * 320 + x] = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 101);
  return px;
}

std::vector<uint8_t> TitlePixels() {
  std::vector<uint8_t> px(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) px[y * 320 + x] = static_cast<uint8_t>(128 + (x * 3 + y * 5) % 127);
  return px;
}

std::vector<ArchiveInput> Entries() {
  return WithStartupEntries({{"MG1.IMG", PictureBytes(LogoPalette(), LogoPixels())},
                             {"TARVE233.IMG", PictureBytes(TitlePalette(), TitlePixels())}});
}

Palette BlackZero(Palette p) {
  p[0] = p[1] = p[2] = 0;
  return p;
}

bool SamePalette(const Palette& a, const uint8_t* b) { return std::memcmp(a.bytes, b, 768) == 0; }

bool SameRow(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int y) {
  return std::memcmp(a.data() + y * 320, b.data() + y * 320, 320) == 0;
}

// The visible screen after pixelating the logo on each grid up to step k:
// every block shows its top-left pixel, the rows a grid leaves over keep
// what earlier steps showed.
std::vector<uint8_t> Sharpened(int steps) {
  const std::vector<uint8_t> logo = LogoPixels();
  std::vector<uint8_t> shown(64000, 0);
  const int grids[7][2] = {{5, 3}, {10, 6}, {20, 12}, {40, 25}, {80, 50}, {160, 100}, {320, 200}};
  for (int s = 0; s < steps; ++s) {
    const int w = 320 / grids[s][0], h = 200 / grids[s][1];
    for (int y = 0; y < grids[s][1] * h; ++y)
      for (int x = 0; x < grids[s][0] * w; ++x) shown[y * 320 + x] = logo[(y / h * h) * 320 + x / w * w];
  }
  return shown;
}

TEST(TitleLogos, SharpensIn7StepsOf11Retraces) {
  std::vector<uint32_t> frames;
  for (uint32_t f = 1; f <= SharpeningFrames; ++f) frames.push_back(f);
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.captureFrames = frames;
  PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  const Palette logo = BlackZero(LogoPalette());
  for (uint32_t f = 1; f <= SharpeningFrames; ++f) {
    SCOPED_TRACE(f);
    const CapturedFrame* shot = run.Frame(f);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->pixels, Sharpened(static_cast<int>(f)));
    EXPECT_TRUE(SamePalette(logo, shot->palette.bytes));
    // The black palette's retrace, then eleven retraces per step.
    const uint64_t retraces = 1 + 11 * f;
    EXPECT_NEAR(static_cast<double>(shot->micros), static_cast<double>(retraces) * Refresh, 1.0);
  }
  // Shown pixelated, on grids of 5 columns doubling up to 320.
  std::vector<int32_t> modes, grids;
  for (const Drawn2D& d : run.DrawsOf(Draw2D::OutputMode)) modes.push_back(d.r.value);
  for (const Drawn2D& d : run.DrawsOf(Draw2D::Pixelation)) grids.push_back(d.r.value);
  EXPECT_EQ(modes, std::vector<int32_t>{12});
  EXPECT_EQ(grids, (std::vector<int32_t>{5, 10, 20, 40, 80, 160, 320}));
}

// Frames of the loop are numbered from 1 after the sharpening.
struct LoopFrame {
  uint32_t loop;
  uint64_t micros;
  std::vector<uint8_t> pixels;
  Palette palette;
};

std::vector<LoopFrame> LoopFrames(const PartRun& run) {
  std::vector<LoopFrame> out;
  for (const CapturedFrame& f : run.shots)
    if (f.frame > SharpeningFrames) out.push_back({f.frame - SharpeningFrames, f.micros, f.pixels, f.palette});
  return out;
}

PartRun RunCapturingLoop(PartRunSettings s) {
  for (uint32_t f = SharpeningFrames; f < SharpeningFrames + 40; ++f) s.captureFrames.push_back(f);
  return RunPart(s);
}

TEST(TitleLogos, CueTwoRevealsIn12FadesIn16) {
  const std::vector<uint8_t> logo = LogoPixels(), title = TitlePixels();
  const Palette start = BlackZero(LogoPalette()), target = BlackZero(TitlePalette());
  struct Case {
    const char* name;
    CueScript cues;
    uint32_t firstCueFrame;  // loop frame
  } cases[] = {
      {"one cue 2 on the third read", CuesOnReads({{2, 2}}), 3},
      {"other cues first, then cue 2 twice", CuesOnReads({{0, 1}, {1, 3}, {4, 2}, {5, 2}}), 5},
      {"cue 2 on the first read", CuesOnReads({{0, 2}}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.cues = c.cues;
    PartRun run = RunCapturingLoop(s);
    ASSERT_TRUE(run.returned) << run.text;
    const std::vector<LoopFrame> loop = LoopFrames(run);
    ASSERT_GE(loop.size(), c.firstCueFrame + 17);
    for (const LoopFrame& f : loop) {
      SCOPED_TRACE(f.loop);
      const int m = static_cast<int>(f.loop) - static_cast<int>(c.firstCueFrame);  // cue frames before this one
      // Rows j*12 + i for i = 0..m (at most 16) come from the title.
      for (int y = 0; y < 200; ++y) {
        const bool fromTitle = m >= 0 && y % 12 <= std::min(m, 16);
        ASSERT_TRUE(SameRow(f.pixels, fromTitle ? title : logo, y)) << "row " << y;
      }
      Palette expect = start;
      if (m >= 0) {
        const int step = std::min(m + 1, 16);
        for (int i = 0; i < 768; ++i) expect[i] = static_cast<uint8_t>((target[i] * step + start[i] * (16 - step)) / 16);
      }
      ASSERT_TRUE(SamePalette(expect, f.palette.bytes));
    }
    // Twelve cue frames complete the title; the fade needs all sixteen.
    EXPECT_NE(loop[c.firstCueFrame + 9].pixels, title);
    EXPECT_EQ(loop[c.firstCueFrame + 10].pixels, title);
    EXPECT_FALSE(SamePalette(target, loop[c.firstCueFrame + 13].palette.bytes));
    EXPECT_TRUE(SamePalette(target, loop[c.firstCueFrame + 14].palette.bytes));
  }
}

TEST(TitleLogos, NoCueTwoLogoStaysFadesToBlack) {
  std::vector<uint8_t> lastPalette(768);
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.cues = [](const CueRead&) -> int16_t { return 1; };
  std::vector<uint32_t> frameTicks;  // per frame, what its ShowFrame showed last
  std::vector<std::pair<uint32_t, Palette>> latest;  // the last pictures' frame numbers and palettes
  s.onFrame = [&](const FrameView& v) {
    frameTicks.resize(v.frame);
    frameTicks[v.frame - 1] = v.ticks;
    lastPalette.assign(v.palette, v.palette + 768);
    latest.emplace_back(v.frame, Palette{});
    std::memcpy(latest.back().second.bytes, v.palette, 768);
    if (latest.size() > 100) latest.erase(latest.begin());
  };
  PartRun run = RunCapturingLoop(s);
  ASSERT_TRUE(run.returned) << run.text;
  const std::vector<LoopFrame> loop = LoopFrames(run);
  ASSERT_EQ(loop.size(), run.frames - SharpeningFrames);
  for (const LoopFrame& f : loop) {
    SCOPED_TRACE(f.loop);
    ASSERT_EQ(f.pixels, LogoPixels());
    ASSERT_TRUE(SamePalette(BlackZero(LogoPalette()), f.palette.bytes));
    // Three retraces per frame; the first after the 850 ms pause, whose end
    // falls between two retraces.
    if (f.loop == 1) {
      const double gap = static_cast<double>(f.micros - run.Frame(SharpeningFrames)->micros) - 850000.0;
      EXPECT_GT(gap, 2 * Refresh);
      EXPECT_LE(gap, 3 * Refresh + 1);
    } else {
      EXPECT_NEAR(static_cast<double>(f.micros - loop[f.loop - 2].micros), 3 * Refresh, 1.0);
    }
  }
  EXPECT_EQ(run.cueReads, run.frames - SharpeningFrames);
  // The loop ends at the first frame that sees the part's 300 ticks.
  ASSERT_GE(frameTicks.size(), run.frames);
  EXPECT_GE(frameTicks[run.frames - 1], 300u);
  EXPECT_LT(frameTicks[run.frames - 2], 300u);
  EXPECT_TRUE(std::all_of(lastPalette.begin(), lastPalette.end(), [](uint8_t b) { return b == 0; }));
  // After the last frame the logo's colours fade to black in 64 steps, one a
  // retrace.
  std::vector<Palette> closing;
  for (const auto& [frame, palette] : latest)
    if (frame == run.frames + 1) closing.push_back(palette);
  ASSERT_EQ(closing.size(), 65u);
  const Palette logo = BlackZero(LogoPalette());
  for (int i = 0; i <= 64; ++i) {
    Palette expect;
    for (int c = 0; c < 768; ++c) expect[c] = static_cast<uint8_t>(logo[c] * (64 - i) / 64);
    EXPECT_TRUE(SamePalette(expect, closing[i].bytes)) << i;
  }
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.text, CreditText());
}

TEST(TitleLogos, EscapeIsTestedOnlyInTheRevealLoop) {
  struct Case {
    uint32_t escapeAfter;
    uint32_t frames;  // shown before the end; the loop tests Escape before showing its frame
  } cases[] = {
      {2, SharpeningFrames},  // held during the sharpening: seen by the first loop frame
      {SharpeningFrames + 3, SharpeningFrames + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escapeAfter);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.escapeAfterFrame = c.escapeAfter;
    PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, CreditText());
    EXPECT_EQ(run.frames, c.frames);
  }
}

TEST(TitleLogos, BadPicturesEndWithTheirNames) {
  std::vector<uint8_t> damaged = PictureBytes(TitlePalette(), TitlePixels());
  damaged[0] = 'i';
  struct Case {
    std::vector<ArchiveInput> entries;
    const char* text;
    uint32_t frames;  // shown before the end
  } cases[] = {
      {Without(Entries(), "MG1.IMG"), "MG1.IMG", 0},
      {Without(Entries(), "TARVE233.IMG"), "TARVE233.IMG", SharpeningFrames},
      {WithStartupEntries({{"MG1.IMG", PictureBytes(LogoPalette(), LogoPixels())}, {"TARVE233.IMG", damaged}}),
       "TARVE233.IMG", SharpeningFrames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PartRunSettings s;
    s.row = Row;
    s.entries = c.entries;
    PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.text, FileErrorText(c.text));
    EXPECT_EQ(run.frames, c.frames);
  }
}

TEST(TitleLogos, GeneratedMusicRevealsTitle) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  // The last picture of each of the two latest frame numbers: the closing
  // fade's pictures come after the last frame.
  std::vector<uint8_t> current, previous;
  uint32_t currentFrame = 0;
  s.onFrame = [&](const FrameView& v) {
    if (v.frame != currentFrame) previous.swap(current);
    currentFrame = v.frame;
    current.assign(v.pixels, v.pixels + 64000);
  };
  PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);

  std::vector<uint8_t> title(64000);
  Palette palette;
  ASSERT_TRUE(OpenArchive(s.dataDir + "/TARVE.DAT"));
  const bool loaded = LoadPicture("TARVE233", title.data(), palette);
  CloseArchive();
  ASSERT_TRUE(loaded);
  const std::vector<uint8_t>& last = currentFrame == run.frames ? current : previous;
  EXPECT_EQ(last, title) << "the music's cue 2 should come early enough to reveal the whole title";
}

}  // namespace
