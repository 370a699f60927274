// The switching effects part: the first switch at frame 512, the later ones
// at the multiples of periods of 3 to 63 frames, each after a one-frame white
// flash and with the new effect's palette and zoom width; the shards coming
// in gradually in colours 0 to 100; the loop's end and the fade to white;
// Escape; the files it loads; a run on the generated data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/demo_fixture.h"
#include "support/part_fixture.h"
#include "video/effects.h"

namespace {

constexpr int Row = 8;
constexpr uint32_t Length = 1200;
constexpr uint32_t FirstSwitch = 512;
constexpr int16_t StartBorder = 15;  // the zoom tables as the program start builds them
constexpr int16_t Borders[4] = {0, 5, 13, 1};  // per effect 1..3

std::vector<uint8_t> PaletteBytes(const Palette& p, const std::string& magic = "PAL") {
  std::vector<uint8_t> out(magic.begin(), magic.end());
  out.insert(out.end(), p.bytes, p.bytes + 768);
  return out;
}

// Three palettes that differ from each other and from white.
Palette EffectPalette(int effect) {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(effect * 15);
    p[3 * i + 1] = static_cast<uint8_t>(i / 4);
    p[3 * i + 2] = static_cast<uint8_t>(63 - i / 4);
  }
  return p;
}

std::vector<ArchiveInput> Entries() {
  return WithStartupEntries({{"DONUT.3DN", FixtureBall()},
                             {"COLORES.RGB", PaletteBytes(EffectPalette(1))},
                             {"MORE.RGB", PaletteBytes(EffectPalette(2))},
                             {"PRUEBA.RGB", PaletteBytes(EffectPalette(3))}});
}

bool IsWhite(const uint8_t* p) {
  return std::all_of(p, p + 768, [](uint8_t c) { return c == 63; });
}
// 1..3 for an effect's palette, 0 for white, -1 for anything else.
int PaletteEffect(const uint8_t* p) {
  if (IsWhite(p)) return 0;
  for (int e = 1; e <= 3; ++e)
    if (std::memcmp(EffectPalette(e).bytes, p, 768) == 0) return e;
  return -1;
}

// Every picture shown, numbered with the frame being drawn: besides each
// frame's own picture, the flash's retrace wait inside a frame and the fade's
// after the last frame show one too.
struct Shown {
  uint32_t frame = 0;
  bool ownPicture = false;
  uint32_t ticks = 0;
  int effect = -1;  // of the palette
  int16_t border = 0;
  uint8_t brightest = 0;  // the largest pixel value
};

struct SwitchRun {
  PartRun run;
  std::vector<Shown> shown;
  std::vector<std::size_t> own;  // own[n - 1]: frame n's own picture
  const Shown& frame(std::size_t i) const { return shown[own[i]]; }
};

SwitchRun RunSwitching(PartRunSettings s) {
  SwitchRun r;
  s.row = Row;
  s.onFrame = [&](const FrameView& v) {
    Shown f;
    f.frame = v.frame;
    f.ticks = v.ticks;
    f.effect = PaletteEffect(v.palette);
    // A border a stretches columns a..319-a and rows a..199-a.
    f.border = static_cast<int16_t>(ZoomColumns[0]);
    EXPECT_EQ(ZoomRows[0], static_cast<uint32_t>(f.border * 320) * 0x10001u);
    f.brightest = *std::max_element(v.pixels, v.pixels + 64000);
    r.shown.push_back(f);
  };
  r.run = RunPart(s);
  r.own = MarkOwnPictures(r.shown, r.run.frames);
  return r;
}

const SwitchRun& Standard() {
  static const SwitchRun run = [] {
    PartRunSettings s;
    s.entries = Entries();
    return RunSwitching(s);
  }();
  return run;
}

// Is b the first multiple of p after a?
bool NextMultiple(uint32_t a, uint32_t b, uint32_t p) { return b % p == 0 && b - a <= p; }

TEST(SwitchingEffects, SwitchesAfterAWhiteFrameToAnotherEffectWithItsPaletteAndZoom) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    PartRunSettings s;
    s.entries = Entries();
    s.seed = seed;
    const SwitchRun r = seed == 1 ? Standard() : RunSwitching(s);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    ASSERT_GT(r.own.size(), FirstSwitch + 64);

    int effect = 2;
    int16_t border = StartBorder;
    std::vector<uint32_t> switches, flashes;
    for (std::size_t i = 0; i < r.own.size(); ++i) {
      const Shown& f = r.frame(i);
      SCOPED_TRACE(f.frame);
      ASSERT_NE(f.effect, -1) << "a palette of none of the effects";
      if (f.effect == 0) {
        flashes.push_back(f.frame);
      } else if (f.effect != effect) {
        // The flash is tested with the period before a switch draws the next
        // one, so a switch right after a switch comes without a flash.
        const bool afterSwitch = !switches.empty() && switches.back() == f.frame - 1;
        if (!afterSwitch) {
          ASSERT_FALSE(flashes.empty());
          ASSERT_EQ(flashes.back(), f.frame - 1) << "no flash on the frame before the switch";
        }
        switches.push_back(f.frame);
        effect = f.effect;
        border = Borders[effect];
      }
      // A flash frame keeps the zoom of its effect; a switch frame is zoomed
      // with the new width already.
      ASSERT_EQ(f.border, border);
    }
    ASSERT_GE(switches.size(), 3u);
    EXPECT_EQ(switches.front(), FirstSwitch);
    // Every flash is followed by a switch (or by the end of the loop).
    for (uint32_t n : flashes)
      EXPECT_TRUE(std::count(switches.begin(), switches.end(), n + 1) == 1 || n == r.frame(r.own.size() - 1).frame)
          << "flash at " << n;
    for (std::size_t k = 1; k < switches.size(); ++k) {
      bool period = false;
      for (uint32_t p = 3; p <= 63; ++p) period = period || NextMultiple(switches[k - 1], switches[k], p);
      EXPECT_TRUE(period) << "no period of 3 to 63 frames leads from " << switches[k - 1] << " to " << switches[k];
    }
    // The retrace of a flash shows white already.
    for (const Shown& f : r.shown)
      if (!f.ownPicture && f.frame <= r.frame(r.own.size() - 1).frame) {
        SCOPED_TRACE(f.frame);
        EXPECT_EQ(f.effect, 0);
        EXPECT_EQ(std::count(flashes.begin(), flashes.end(), f.frame), 1);
      }
  }
}

TEST(SwitchingEffects, ShardsComeInTwoEveryFourthStepInColoursUpToHundred) {
  const SwitchRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  uint8_t brightest = 0;
  for (uint32_t n = 1; n < FirstSwitch - 1; ++n) {
    SCOPED_TRACE(n);
    // Frame n draws shards 0 to 2 * ((n - 1) / 4), shard i in colour i, on a
    // cleared screen; the blur and the zoom only lower the values.
    const uint32_t lastShard = std::min(100u, 2 * ((n - 1) / 4));
    ASSERT_LE(r.frame(n - 1).brightest, lastShard);
    brightest = std::max(brightest, r.frame(n - 1).brightest);
  }
  EXPECT_GE(brightest, 40) << "the shards should show";
}

TEST(SwitchingEffects, LoopEndsOnItsLengthThenFadesToWhiteAndGivesBackItsMemory) {
  const SwitchRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  EXPECT_EQ(r.run.blocksAfter, r.run.blocksBefore);
  const std::size_t frames = r.own.size();
  ASSERT_GT(frames, 2u);
  EXPECT_GE(r.frame(frames - 1).ticks, Length);
  EXPECT_LT(r.frame(frames - 2).ticks, Length);
  // The fade: 65 retraces after the last frame, ending white.
  const std::size_t after = r.shown.size() - 1 - r.own.back();
  EXPECT_EQ(after, 65u);
  EXPECT_EQ(r.shown.back().effect, 0);
}

TEST(SwitchingEffects, EscapeEndsThePartBeforeTheFrameIsShown) {
  const SwitchRun& normal = Standard();
  struct Case {
    const char* name;
    uint32_t heldAfter;  // held from this frame's picture on
    bool returns;
  } cases[] = {
      {"third frame", 3, false},
      // The flash frame's white retrace comes before its Escape test.
      {"before the first flash", FirstSwitch - 2, false},
      {"from the last frame, through the fade", normal.run.frames, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.escapeAfterFrame = c.heldAfter;
    const PartRun run = RunPart(s);
    EXPECT_EQ(run.returned, c.returns);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, CreditText());
    EXPECT_EQ(run.frames, c.returns ? normal.run.frames : c.heldAfter);
    EXPECT_EQ(run.presents, c.returns ? normal.run.presents : c.heldAfter + (c.heldAfter + 1 == FirstSwitch - 1));
  }
}

TEST(SwitchingEffects, FilesItLoadsAndWhatAFailedLoadPrints) {
  auto replaced = [](const std::string& name, std::vector<uint8_t> data) {
    std::vector<ArchiveInput> e = Without(Entries(), name);
    e.push_back({name, std::move(data)});
    return e;
  };
  struct Case {
    std::string name;
    std::vector<ArchiveInput> entries;
    std::string text;
  } cases[] = {
      {"no donut", Without(Entries(), "DONUT.3DN"), FileErrorText("DONUT.3DN")},
      {"no COLORES", Without(Entries(), "COLORES.RGB"), FileErrorText("COLORES.RGB")},
      // These two print the bare file name.
      {"no MORE", Without(Entries(), "MORE.RGB"), "MORE.RGB\n"},
      {"damaged MORE", replaced("MORE.RGB", PaletteBytes(EffectPalette(2), "pal")), "MORE.RGB\n"},
      {"no PRUEBA", Without(Entries(), "PRUEBA.RGB"), "PRUEBA.RGB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s;
    s.row = Row;
    s.entries = c.entries;
    const PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.text, c.text);
    EXPECT_EQ(run.frames, 0u);
  }
}

TEST(SwitchingEffects, GeneratedDataRunsItsLengthAndGivesBackItsMemory) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  uint32_t whiteFrames = 0;
  std::vector<uint8_t> before(768), atSwitch(768);
  s.onFrame = [&](const FrameView& v) {
    const uint32_t n = v.frame;
    if (n == FirstSwitch - 2) before.assign(v.palette, v.palette + 768);
    if (n == FirstSwitch) atSwitch.assign(v.palette, v.palette + 768);
    if (n == FirstSwitch - 1 && IsWhite(v.palette)) ++whiteFrames;
  };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  EXPECT_GE(run.ticks, Length);
  EXPECT_EQ(whiteFrames, 2u) << "the flash frame's retrace wait and its own picture";
  EXPECT_FALSE(IsWhite(before.data()));
  EXPECT_NE(before, atSwitch) << "the first switch should bring another palette";
}

}  // namespace
