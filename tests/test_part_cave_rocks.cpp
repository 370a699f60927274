// The cave part: its palette, the change-over at the first frame that ends
// with fewer than 500 ticks left (white flash, the cave no longer drawn, the
// darkening trails), Escape in both phases, the missing files and what it
// frees. The test cave and rocks are boxes whose textures are one colour
// each, drawn through a light set that keeps the texel, so every pixel tells
// which object drew it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/box_mesh.h"
#include "support/part_fixture.h"
#include "video/palette.h"

namespace {

constexpr int Row = 5;
constexpr uint32_t Length = 2100;
constexpr uint32_t TrailTicks = 500;
constexpr uint8_t CaveColour = 50;
constexpr uint8_t RockColour = 100;

// A grey ramp with the two object colours made unique, so that no colour is
// darkened into them.
Palette RockPalette() {
  Palette p = GreyRamp();
  const Colour red{63, 0, 0}, green{0, 63, 0};
  p[3 * CaveColour] = red.r, p[3 * CaveColour + 1] = red.g, p[3 * CaveColour + 2] = red.b;
  p[3 * RockColour] = green.r, p[3 * RockColour + 1] = green.g, p[3 * RockColour + 2] = green.b;
  return p;
}

// A palette the part must not show: its own is overwritten by the rock's.
Palette CavePalette() {
  Palette p;
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((i * 7) % 64);
  return p;
}

std::vector<uint8_t> OneColour(uint8_t c) { return std::vector<uint8_t>(65536, c); }

std::vector<ArchiveInput> Entries() {
  return WithStartupEntries({
      {"PLATEOX2.TEX", TextureBytes(OneColour(CaveColour), CavePalette())},
      {"TUNEL4.TEX", TextureBytes(OneColour(RockColour), RockPalette())},
      {"MIX2.LGT", LightSetBytes(KeepTexelTable())},
      {"CUEVA.3DN", ObjectFileBytes({BoxMesh(2000, 8)})},
      {"ROCA2.3DN", ObjectFileBytes({BoxMesh(60, 2)})},
  });
}

bool AllWhite(const uint8_t* palette) {
  return std::all_of(palette, palette + 768, [](uint8_t c) { return c == 63; });
}

// What each ShowFrame frame showed (the last picture of its number).
struct Shown {
  uint32_t ticks = 0;
  uint32_t cave = 0, rock = 0;  // pixel counts
  bool palettePart = false;                      // the rock texture's palette
};

struct Observed {
  PartRun run;
  std::vector<Shown> frames;            // index = frame number
  std::vector<uint32_t> presentTicks;   // per picture, in order
  int firstWhite = -1;                  // picture index
  uint32_t whiteFrame = 0;              // the frame drawn when it showed
  bool endsWhite = false;               // the last picture
};

Observed RunWhole() {
  Observed o;
  const Palette part = RockPalette();
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.onFrame = [&](const FrameView& v) {
    if (o.frames.size() <= v.frame) o.frames.resize(v.frame + 1);
    Shown f;
    f.ticks = v.ticks;
    for (int i = 0; i < 64000; ++i) {
      f.cave += v.pixels[i] == CaveColour;
      f.rock += v.pixels[i] == RockColour;
    }
    f.palettePart = std::memcmp(v.palette, part.bytes, 768) == 0;
    o.frames[v.frame] = f;
    if (o.firstWhite < 0 && AllWhite(v.palette)) {
      o.firstWhite = static_cast<int>(o.presentTicks.size());
      o.whiteFrame = v.frame;
    }
    o.presentTicks.push_back(v.ticks);
    o.endsWhite = AllWhite(v.palette);
  };
  o.run = RunPart(s);
  return o;
}

TEST(CaveRocks, ChangeOverAtTheFirstFrameEndingWithFewerThan500TicksLeft) {
  const Observed o = RunWhole();
  ASSERT_TRUE(o.run.returned) << o.run.text;
  EXPECT_GE(o.run.ticks, Length);
  EXPECT_EQ(o.run.blocksAfter, o.run.blocksBefore);

  // The white picture comes right after the first one shown past the mark,
  // and no earlier picture is white.
  const auto past = std::find_if(o.presentTicks.begin(), o.presentTicks.end(),
                                 [](uint32_t t) { return t > Length - TrailTicks; });
  ASSERT_NE(past, o.presentTicks.end());
  ASSERT_GE(o.firstWhite, 1);
  EXPECT_EQ(o.firstWhite - 1, past - o.presentTicks.begin());
  EXPECT_LE(o.presentTicks[o.firstWhite - 1] - (Length - TrailTicks), 2u) << "one frame at most";

  const uint32_t change = o.whiteFrame;  // the first frame of the trails
  ASSERT_GT(change, 30u);
  ASSERT_LT(change + 10, o.run.frames);
  EXPECT_TRUE(o.endsWhite) << "the part ends on white";
  for (uint32_t f = 1; f <= o.run.frames; ++f) {
    SCOPED_TRACE(f);
    const Shown& s = o.frames[f];
    EXPECT_TRUE(s.palettePart) << "the rock texture's palette, also after the white flash";
    if (f < change) {
      EXPECT_GT(s.cave, 0u) << "the cave is drawn every frame";
    } else if (f == change) {
      EXPECT_GT(s.cave, 0u) << "the last cave frame is still on the screen, drawn over";
    } else {
      EXPECT_EQ(s.cave, 0u) << "the cave is gone and its last frame darkened";
    }
  }
  // The rocks settle in front of the camera and stay in view.
  uint32_t rockFrames = 0;
  for (uint32_t f = change; f <= o.run.frames; ++f) rockFrames += o.frames[f].rock > 0;
  EXPECT_GT(rockFrames, (o.run.frames - change) / 2);
}

TEST(CaveRocks, TrailsDarkenTheLastCaveFrame) {
  // The frame after the first trail frame shows the cave's pixels darkened
  // once through the dim table of the part's palette.
  BuildDimTable(0.9, RockPalette());
  const uint8_t dimmed = DimTable[CaveColour];
  ASSERT_NE(dimmed, CaveColour);
  uint32_t change = 0;
  std::vector<uint8_t> lastCave, trail;
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.onFrame = [&](const FrameView& v) {
    if (change == 0 && AllWhite(v.palette)) change = v.frame;
    if (change != 0 && v.frame == change) lastCave.assign(v.pixels, v.pixels + 64000);
    if (change != 0 && v.frame == change + 1) trail.assign(v.pixels, v.pixels + 64000);
  };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  ASSERT_EQ(trail.size(), 64000u);
  uint32_t kept = 0, darkened = 0;
  for (int i = 0; i < 64000; ++i) {
    if (lastCave[i] != CaveColour || trail[i] == RockColour) continue;
    ++kept;
    darkened += trail[i] == dimmed;
  }
  ASSERT_GT(kept, 1000u);
  EXPECT_EQ(darkened, kept) << "every cave pixel not drawn over is darkened once";
}

TEST(CaveRocks, EscapeEndsTheDemoInEitherPhase) {
  const struct {
    const char* name;
    int64_t ms;
  } cases[] = {{"in the cave", 3000}, {"in the trails", 18500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.escapeAtMs = c.ms;
    const PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, CreditText());
    EXPECT_NEAR(static_cast<double>(run.micros) / 1000.0, static_cast<double>(c.ms), 30.0);
  }
}

TEST(CaveRocks, MissingFileEndsTheDemoNamingIt) {
  ExpectEachMissingFileEndsTheDemo(Row, Entries(), {"PLATEOX2.TEX", "TUNEL4.TEX", "MIX2.LGT", "CUEVA.3DN", "ROCA2.3DN"});
}

}  // namespace
