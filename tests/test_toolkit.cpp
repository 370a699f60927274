// The part toolkit: clearing the screens, the sixteen-step fade arithmetic,
// the in-place thumbnail and the corner copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "control/toolkit.h"
#include "support/graphics_fixture.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

using Toolkit = GraphicsTest;

TEST_F(Toolkit, ClearBuffersZeroesAllThreeBuffers) {
  FillNoise(Screen, 1, 1);
  FillNoise(BackBuffer, 2, 1);
  FillNoise(VideoMemory, 3, 1);
  VideoMemory[65280] = 44;  // past the buffer size
  ClearBuffers();
  const std::vector<uint8_t> zero(65280, 0);
  EXPECT_EQ(Snapshot(Screen), zero);
  EXPECT_EQ(Snapshot(BackBuffer), zero);
  EXPECT_EQ(Snapshot(VideoMemory), zero);
  EXPECT_EQ(VideoMemory[65280], 44);
}

// work = (target * step + start * (16 - step)) >> 4 in unsigned 16 bits, so
// step 16 is the target exactly; the seventeenth call answers true and
// changes nothing.
TEST_F(Toolkit, FadeArithmeticOverSixteenSteps) {
  struct Case {
    int start, target, step, value;
  } cases[] = {{63, 0, 1, 59}, {0, 63, 1, 3},   {63, 0, 15, 3},   {63, 0, 16, 0},   {0, 63, 16, 63},
               {10, 50, 8, 30}, {1, 2, 8, 1},   {255, 0, 1, 239}, {40, 40, 5, 40},  {63, 62, 1, 62}};
  Palette start, target;
  for (int i = 0; i < 10; ++i) {
    start[3 * i + 1] = static_cast<uint8_t>(cases[i].start);
    target[3 * i + 1] = static_cast<uint8_t>(cases[i].target);
  }
  StartFadeFrom(0, 255, start, target);
  for (int step = 1; step <= 16; ++step) {
    EXPECT_FALSE(FadeStep()) << step;
    ASSERT_TRUE(PalettePending()) << "every step asks for an upload";
    UploadPendingPalette();
    for (const Case& c : cases)
      if (c.step == step) {
        EXPECT_EQ(DisplayPalette[3 * int(&c - cases) + 1], c.value) << c.start << " to " << c.target << " step " << step;
      }
  }
  EXPECT_EQ(0, std::memcmp(DisplayPalette.bytes, target.bytes, 768));
  for (int extra = 0; extra < 2; ++extra) {
    EXPECT_TRUE(FadeStep());
    EXPECT_FALSE(PalettePending());
  }
}

TEST_F(Toolkit, FadeStartsFromTheDisplayedColours) {
  Palette shown, target;
  for (int i = 0; i < 768; ++i) shown[i] = 48, target[i] = 16;
  SetWholePalette(shown);
  UploadPendingPalette();
  StartFade(0, 255, target);
  FadeStep();
  UploadPendingPalette();
  EXPECT_EQ(DisplayPalette[0], (16 * 1 + 48 * 15) >> 4);
  EXPECT_EQ(DisplayPalette[767], (16 * 1 + 48 * 15) >> 4);
  // Equal start and target: the same colours every step.
  StartFadeFrom(0, 255, target, target);
  int uploads = 0;
  while (!FadeStep()) {
    UploadPendingPalette();
    ++uploads;
    ASSERT_EQ(0, std::memcmp(DisplayPalette.bytes, target.bytes, 768));
  }
  EXPECT_EQ(uploads, 16);
}

// The copy runs in place from the top: at (0, 0) every source row is read
// before it is overwritten; at (250, 150) rows 30 to 37 read rows 150 to 185,
// which already hold the block, so its lower right shows its own top reduced.
TEST_F(Toolkit, ThumbnailInPlaceFromTheTop) {
  struct Case {
    int x, y;
  } cases[] = {{0, 0}, {250, 150}, {128, 80}};
  for (const Case& c : cases) {
    FillNoise(Screen, 4, 1);
    const std::vector<uint8_t> s = Snapshot(Screen);
    auto inBlock = [&](int x, int y) { return x >= c.x && x < c.x + 64 && y >= c.y && y < c.y + 40; };
    // The value the block pixel (bc, br) received.
    std::function<int(int, int)> copied = [&](int bc, int br) -> int {
      const int sx = 5 * bc, sy = 5 * br;
      const bool alreadyWritten = inBlock(sx, sy) && (sy - c.y < br || (sy - c.y == br && sx - c.x < bc));
      return alreadyWritten ? copied(sx - c.x, sy - c.y) : s[sy * 320 + sx];
    };
    Thumbnail(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 7);
    int wrong = 0, selfCopies = 0;
    for (int y = 0; y < 204; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool frame = ((y == c.y || y == c.y + 40) && x >= c.x && x <= c.x + 64) ||
                           ((x == c.x || x == c.x + 64) && y >= c.y && y <= c.y + 40);
        int expect = s[y * 320 + x];
        if (frame) {
          expect = 7;
        } else if (inBlock(x, y)) {
          expect = copied(x - c.x, y - c.y);
          selfCopies += inBlock(5 * (x - c.x), 5 * (y - c.y));
        }
        wrong += Px(Screen, x, y) != expect;
      }
    EXPECT_EQ(wrong, 0) << c.x << "," << c.y;
    if (c.x == 0) {
      for (int r = 1; r < 40; ++r)
        for (int col = 1; col < 64; ++col) ASSERT_EQ(Px(Screen, col, r), s[5 * r * 320 + 5 * col]) << "plain reduction";
    }
    if (c.x == 250) {
      EXPECT_EQ(selfCopies, 8 * 13) << "rows 30..37, columns 50..62";
      EXPECT_EQ(Px(Screen, 250 + 55, 150 + 32), Px(Screen, 250 + 25, 150 + 10)) << "the block's own top, reduced";
    }
  }
  // A thumbnail overhanging the buffer stays inside it.
  FillNoise(Screen, 5, 1);
  Thumbnail(300, 190, 7);
  Thumbnail(-30, -20, 7);
  EXPECT_EQ(Px(Screen, 300, 190), 7);
}

// Row by row from the top: where the target overlaps the corner, later rows
// read rows that already hold the copy.
TEST_F(Toolkit, CopyCornerCopiesTheTopLeftBlock) {
  struct Case {
    int x, y;
  } cases[] = {{0, 0}, {64, 40}, {256, 160}, {300, 10}, {-10, 100}, {0, 20}, {-10, 5}};
  for (const Case& c : cases) {
    FillNoise(Screen, 6, 1);
    const std::vector<uint8_t> s = Snapshot(Screen);
    auto inside = [&](int x, int y) { return x >= std::max(c.x, 0) && x < std::min(c.x + 64, 320) && y >= c.y && y < c.y + 41; };
    // The value the target pixel of corner pixel (col, row) received.
    std::function<int(int, int)> copied = [&](int col, int row) -> int {
      const bool alreadyWritten = inside(col, row) && row - c.y < row;
      return alreadyWritten ? copied(col - c.x, row - c.y) : s[row * 320 + col];
    };
    CopyCorner(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
    int wrong = 0;
    for (int y = 0; y < 204; ++y)
      for (int x = 0; x < 320; ++x)
        wrong += Px(Screen, x, y) != (inside(x, y) ? copied(x - c.x, y - c.y) : s[y * 320 + x]);
    EXPECT_EQ(wrong, 0) << c.x << "," << c.y;
  }
}

}  // namespace
