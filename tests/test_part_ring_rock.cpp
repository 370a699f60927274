// The ring-and-rock part: the tint flash every 64 frames and its fade back,
// the speed-ups every 32 frames, the ring sinking from frame 351 until it is
// at -200, the thumbnail's circle, the white end, Escape, the missing files
// and what it frees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "engine3d/object_writer.h"
#include "engine3d/vecmath.h"
#include "parts/ring_rock.h"
#include "support/box_mesh.h"
#include "support/part_fixture.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

constexpr int Row = 10;
constexpr uint32_t Length = 1350;
constexpr uint8_t RingColour = 100, RockColour = 150;

Palette RingPalette() {
  Palette p = GreyRamp();
  p[3] = 40, p[4] = 5, p[5] = 20;  // told apart from every other palette
  return p;
}
Palette RockPalette() {  // overwritten by the ring texture's palette
  Palette p = GreyRamp();
  p[3] = 1, p[4] = 50, p[5] = 2;
  return p;
}

std::vector<ArchiveInput> Entries() {
  return WithStartupEntries({
      {"BURGN812.TEX", TextureBytes(std::vector<uint8_t>(65536, RockColour), RockPalette())},
      {"AZUL351.TEX", TextureBytes(std::vector<uint8_t>(65536, RingColour), RingPalette())},
      {"MIX.LGT", LightSetBytes(KeepTexelTable())},
      {"DONUT.3DN", ObjectFileBytes({SquareMesh(40)})},
      {"ROCA2.3DN", ObjectFileBytes({SquareMesh(30)})},
  });
}

struct Shown {
  Palette palette;
  double ringY = 0, ringYaw = 0, spin = 0, rollSpeed = 0, roll = 0;
  bool box = false;  // the thumbnail frame where the circle puts it
};

struct RingRun {
  PartRun run;
  std::vector<Shown> frames;  // index = frame number (0 unused)
  Palette lastPalette;
};

// The top-left corner of the thumbnail in frame f: on a circle of radius 64
// round (128, 80), three degrees further every frame from the bottom.
void ThumbnailCorner(uint32_t f, int& x, int& y) {
  int t = 0;
  for (uint32_t i = 1; i < f; ++i) t = t + 3 > 360 ? t + 3 - 360 : t + 3;
  x = 128 + RoundToInt(std::sin(t * DegToRad) * 64.0);
  y = 80 + RoundToInt(std::cos(t * DegToRad) * 64.0);
}

bool FrameAt(const uint8_t* pixels, int x, int y) {
  static const uint8_t White = NearestColour(Colour{63, 63, 63}, RingPalette());
  for (int i = 0; i <= 64; ++i)
    if (pixels[y * 320 + x + i] != White || pixels[(y + 40) * 320 + x + i] != White) return false;
  for (int j = 0; j <= 40; ++j)
    if (pixels[(y + j) * 320 + x] != White || pixels[(y + j) * 320 + x + 64] != White) return false;
  return true;
}

const RingRun& Standard() {
  static RingRun r = [] {
    RingRun o;
    o.frames.resize(1);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.onFrame = [&](const FrameView& v) {
      std::memcpy(o.lastPalette.bytes, v.palette, 768);
      const RingRockView now = RingRockNow();
      if (now.ring == nullptr || FrameCounter != v.frame + 1) return;  // the white end
      Shown f;
      std::memcpy(f.palette.bytes, v.palette, 768);
      f.ringY = now.ring->posY;
      f.ringYaw = now.ring->yaw;
      f.spin = now.spin;
      f.rollSpeed = now.rollSpeed;
      f.roll = now.camera->angles.x;
      int x, y;
      ThumbnailCorner(v.frame, x, y);
      f.box = FrameAt(v.pixels, x, y);
      o.frames.push_back(f);
    };
    o.run = RunPart(s);
    return o;
  }();
  return r;
}

TEST(RingRock, TintFlashEvery64FramesFadesBackOverSixteen) {
  const RingRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  ASSERT_GT(r.frames.size(), 400u);
  const Palette p = RingPalette();
  Palette tints[3];
  TintRed(0, 255, p, tints[0]);
  TintYellow(0, 255, p, tints[1]);
  TintBlue(0, 255, p, tints[2]);
  std::set<int> chosen;
  int tint = -1;
  for (uint32_t f = 16; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    const Palette& shown = r.frames[f].palette;
    const uint32_t j = f % 64;  // the fade step, when f follows a flash frame
    if (f < 64 || j == 0 || j > 16) {
      EXPECT_EQ(std::memcmp(shown.bytes, p.bytes, 768), 0) << "the ring texture's palette";
      continue;
    }
    if (j == 1) {
      tint = -1;
      for (int t = 0; t < 3 && tint < 0; ++t) {
        bool same = true;
        for (int i = 0; i < 768; ++i) same = same && shown[i] == ((p[i] * 1 + tints[t][i] * 15) >> 4);
        if (same) tint = t;
      }
      ASSERT_GE(tint, 0) << "one step from a tint towards the palette";
      chosen.insert(tint);
    }
    for (int i = 0; i < 768; ++i)
      ASSERT_EQ(shown[i], (p[i] * j + tints[tint][i] * (16 - j)) >> 4) << "step " << j << ", byte " << i;
  }
  EXPECT_GE(chosen.size(), 2u) << "a fresh choice at every flash";
}

TEST(RingRock, RingSpinsFasterSinksFromFrame351AndTheViewRolls) {
  const RingRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  ASSERT_GT(r.frames.size(), 600u) << "long enough for the whole sinking";
  for (uint32_t f = 1; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    const Shown& s = r.frames[f];
    const double sunk = std::max(-200.0, 200.0 - 2.0 * std::max<int>(0, static_cast<int>(f) - 350));
    EXPECT_EQ(s.ringY, sunk);
    EXPECT_NEAR(s.spin, 0.1 + 0.25 * (f / 32), 1e-9);
    EXPECT_NEAR(s.rollSpeed, 0.075 * (f / 32), 1e-9);
    if (f == 1) continue;
    const Shown& before = r.frames[f - 1];
    const double yaw = before.ringYaw - s.spin;
    EXPECT_EQ(s.ringYaw, yaw < 0.0 ? 360.0 : yaw) << "below 0 it becomes 360";
    const double roll = before.roll + s.rollSpeed;
    EXPECT_EQ(s.roll, roll > 360.0 ? roll - 360.0 : roll);
  }
  EXPECT_EQ(r.frames[32].spin, 0.35);
  EXPECT_EQ(r.frames[550].ringY, -200.0);
  EXPECT_EQ(r.frames[549].ringY, -198.0);
}

TEST(RingRock, ThumbnailCirclesTheCentreAndThePartEndsWhite) {
  const RingRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  EXPECT_GE(r.run.ticks, Length);
  EXPECT_EQ(r.run.blocksAfter, r.run.blocksBefore);
  for (uint32_t f = 1; f < r.frames.size(); ++f) EXPECT_TRUE(r.frames[f].box) << f;
  EXPECT_TRUE(std::all_of(r.lastPalette.bytes, r.lastPalette.bytes + 768, [](uint8_t c) { return c == 63; }));
  EXPECT_EQ(RingRockNow().ring, nullptr) << "nothing to look at once the part is over";
}

TEST(RingRock, EscapeEndsTheDemo) {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.escapeAfterFrame = 400;
  const PartRun run = RunPart(s);
  EXPECT_FALSE(run.returned);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.text, CreditText());
  EXPECT_EQ(run.frames, 400u);
  EXPECT_EQ(RingRockNow().ring, nullptr);
}

TEST(RingRock, MissingFileEndsTheDemoNamingIt) {
  ExpectEachMissingFileEndsTheDemo(Row, Entries(), {"BURGN812.TEX", "AZUL351.TEX", "MIX.LGT", "DONUT.3DN", "ROCA2.3DN"});
}

TEST(RingRock, GeneratedDataRunsItsLengthAndGivesBackItsMemory) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  EXPECT_GE(run.ticks, Length);
  EXPECT_GT(run.frames, 500u);
}

}  // namespace
