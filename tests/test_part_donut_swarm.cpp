// The donut swarm part: the opening that sharpens out of coarse blocks, the
// cross of thumbnails laid out row by row with a white flash each in the
// last 400 ticks, the centre thumbnail growing once the cross is complete,
// the fade to black, Escape, the missing files and what it frees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine3d/object_writer.h"
#include "engine3d/vecmath.h"
#include "support/graphics_fixture.h"
#include "support/box_mesh.h"
#include "support/part_fixture.h"
#include "video/effects.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

constexpr int Row = 11;
constexpr uint32_t Length = 1050;
constexpr uint32_t CrossTicks = 400;
constexpr int CrossCells[] = {1, 5, 7, 9, 13, 17, 19, 21, 25};

Palette SwarmPalette() {  // PATRN575's, the last loaded
  Palette p = GreyRamp();
  p[3] = 33, p[4] = 0, p[5] = 9;
  return p;
}

std::vector<uint8_t> Noise(uint32_t seed) {
  std::vector<uint8_t> b(65280);
  FillNoise(b.data(), seed, 1);
  b.resize(65536, 0);
  return b;
}

std::vector<ArchiveInput> Entries() {
  return WithStartupEntries({
      {"MIX3.LGT", LightSetBytes(KeepTexelTable())},
      {"ORO.TEX", TextureBytes(Noise(1), GreyRamp())},
      {"BEIGE031.TEX", TextureBytes(Noise(2), GreyRamp())},
      {"PATRN575.TEX", TextureBytes(Noise(3), SwarmPalette())},
      {"DONUT.3DN", ObjectFileBytes({SquareMesh(60)})},
  });
}

bool AllOf(const uint8_t* palette, uint8_t value) {
  return std::all_of(palette, palette + 768, [=](uint8_t c) { return c == value; });
}

// Cell n of the 5 x 5 grid (n = 5 r + k + 1) holds the top-left block.
bool CellHoldsCorner(const uint8_t* pixels, int n) {
  const int x = 64 * ((n - 1) % 5), y = 40 * ((n - 1) / 5);
  for (int r = 0; r < 40; ++r)
    if (std::memcmp(pixels + (y + r) * 320 + x, pixels + r * 320, 64) != 0) return false;
  return true;
}

struct Shown {
  uint32_t ticks = 0;
  uint8_t mode = 0;
  uint16_t columns = 0, rows = 0;  // the block grid
  std::vector<uint8_t> pixels;
};

struct SwarmRun {
  PartRun run;
  std::vector<Shown> frames;       // index = frame number (0 unused)
  std::vector<uint32_t> whiteAt;   // the frames drawn when the display went white
  bool endsBlack = false;
};

const SwarmRun& Standard() {
  static SwarmRun r = [] {
    SwarmRun o;
    o.frames.resize(1);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    bool ended = false;
    s.onFrame = [&](const FrameView& v) {
      o.endsBlack = AllOf(v.palette, 0);
      if (ended) return;
      if (FrameCounter != o.frames.size() + 1) {  // not shown by ShowFrame
        if (AllOf(v.palette, 63)) {
          o.whiteAt.push_back(FrameCounter);  // the frame being drawn
        } else {
          ended = true;  // the fade at the end
        }
        return;
      }
      Shown f;
      f.ticks = v.ticks;
      f.mode = OutputMode;
      f.columns = PixelColumns;
      f.rows = PixelRows;
      f.pixels.assign(v.pixels, v.pixels + 64000);
      o.frames.push_back(std::move(f));
    };
    o.run = RunPart(s);
    return o;
  }();
  return r;
}

TEST(DonutSwarm, OpeningSharpensFromFiveBlockColumnsToPlainOutputAtFrame12) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  ASSERT_GT(r.frames.size(), 20u);
  const uint16_t columns[12] = {0, 5, 10, 10, 20, 20, 40, 40, 80, 80, 160, 160};
  for (uint32_t f = 1; f < 20; ++f) {
    SCOPED_TRACE(f);
    const Shown& s = r.frames[f];
    if (f >= 12) {
      EXPECT_EQ(s.mode, 1);
      continue;
    }
    ASSERT_EQ(s.mode, 12);
    ASSERT_EQ(s.columns, columns[f]);
    // Every block of the grid shows its top-left pixel.
    const int w = 320 / s.columns, h = 200 / s.rows;
    int mismatched = 0;
    for (int by = 0; by < s.rows; ++by)
      for (int bx = 0; bx < s.columns; ++bx) {
        const uint8_t c = s.pixels[(by * h) * 320 + bx * w];
        for (int y = by * h; y < by * h + h; ++y)
          for (int x = bx * w; x < bx * w + w; ++x) mismatched += s.pixels[y * 320 + x] != c;
      }
    EXPECT_EQ(mismatched, 0);
  }
}

TEST(DonutSwarm, CrossComesRowByRowWithAWhiteFlashEachInTheLast400Ticks) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  // The first frame that is a multiple of 8 and drawn with fewer than 400
  // ticks left (the ticks while it is drawn are those of the frame before).
  uint32_t first = 0;
  for (uint32_t f = 8; f < r.frames.size() && first == 0; f += 8)
    if (r.frames[f - 1].ticks > Length - CrossTicks) first = f;
  ASSERT_NE(first, 0u);
  ASSERT_EQ(r.whiteAt.size(), 5u);
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(r.whiteAt[k], first + 8 * k);

  for (uint32_t k = 1; k <= 4; ++k) {
    for (uint32_t f = r.whiteAt[k - 1] + 1; f < r.whiteAt[k]; ++f) {
      SCOPED_TRACE(f);
      const uint8_t* px = r.frames[f].pixels.data();
      for (int n = 2; n <= 25; ++n) {
        const bool onCross = std::find(std::begin(CrossCells), std::end(CrossCells), n) != std::end(CrossCells);
        EXPECT_EQ(CellHoldsCorner(px, n), onCross && n <= static_cast<int>(5 * k)) << "cell " << n << ", rows " << k;
      }
    }
  }
  // The last row shows with the frame after the fifth flash, below the
  // centre thumbnail that starts to grow.
  const uint8_t* px = r.frames[r.whiteAt[4] + 1].pixels.data();
  for (int n = 21; n <= 25; ++n) EXPECT_EQ(CellHoldsCorner(px, n), n == 21 || n == 25) << "cell " << n;
  // Before, no cell repeats the top-left block (once it shows more than the
  // black of the start).
  uint32_t compared = 0;
  for (uint32_t f = 1; f <= r.whiteAt[0]; ++f) {
    const uint8_t* px = r.frames[f].pixels.data();
    bool plain = true;
    for (int y = 0; y < 40 && plain; ++y)
      for (int x = 0; x < 64 && plain; ++x) plain = px[y * 320 + x] == px[0];
    if (plain) continue;
    ++compared;
    for (int n = 2; n <= 25; ++n) ASSERT_FALSE(CellHoldsCorner(px, n)) << f;
  }
  EXPECT_GT(compared, r.whiteAt[0] / 2);
}

TEST(DonutSwarm, CentreThumbnailGrowsThreePixelsAFrameUntil87) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  ASSERT_EQ(r.whiteAt.size(), 5u);
  const uint8_t frameColour = NearestColour(Colour{63, 63, 63}, SwarmPalette());
  const uint32_t start = r.whiteAt[4];  // the zoom is drawn in that frame already
  ASSERT_GT(r.frames.size(), start + 40) << "long enough to reach the full size";
  for (uint32_t f = start; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    const int z = static_cast<int>(std::min<uint32_t>(3 * (f - start), 87));
    const int x1 = 128 - z, x2 = 192 + z;
    const int y1 = RoundToInt(-0.8 * z) + 80, y2 = RoundToInt(0.8 * z) + 120;
    const uint8_t* px = r.frames[f].pixels.data();
    int off = 0;
    for (int x = x1; x <= x2; ++x) off += px[y1 * 320 + x] != frameColour;
    for (int y = y1; y <= y2; ++y) off += px[y * 320 + x1] != frameColour;
    EXPECT_EQ(off, 0) << "the framed thumbnail's top and left edges at z = " << z;
  }
}

TEST(DonutSwarm, EndsOnBlackAndGivesBackItsMemory) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  EXPECT_GE(r.run.ticks, Length);
  EXPECT_EQ(r.run.blocksAfter, r.run.blocksBefore);
  EXPECT_TRUE(r.endsBlack);
}

TEST(DonutSwarm, EscapeEndsTheDemo) {
  for (uint32_t frame : {5u, 700u}) {
    SCOPED_TRACE(frame);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.escapeAfterFrame = frame;
    const PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, CreditText());
    EXPECT_EQ(run.frames, frame);
  }
}

TEST(DonutSwarm, MissingFileEndsTheDemoNamingIt) {
  ExpectEachMissingFileEndsTheDemo(Row, Entries(), {"MIX3.LGT", "ORO.TEX", "BEIGE031.TEX", "PATRN575.TEX", "DONUT.3DN"});
}

TEST(DonutSwarm, GeneratedDataRunsItsLengthAndGivesBackItsMemory) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  EXPECT_GE(run.ticks, Length);
  EXPECT_GT(run.frames, 500u);
}

}  // namespace
