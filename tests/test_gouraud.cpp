// The Gouraud fills: 8.8 values along edges and rows, the left-clip start
// rule, and the mixing variant.
#include <gtest/gtest.h>

#include <vector>

#include "fills/edges.h"
#include "fills/gouraud.h"
#include "support/fill_canvas.h"

namespace {

// Draws small triangles with the Gouraud fills and compares the canvas with values worked out
// beforehand. The fills take no canvas argument, so each test makes its FillCanvas just before the
// call. Listed rows and constant-value triangles pin FillGouraud, and the 8.8 step is checked on
// its own. The last test then takes FillGouraud's output as the per-pixel shade from which the
// result of FillGouraudMix is predicted.
struct Vertex {
  int16_t x, y, c;
};

struct GouraudCase {
  const char* name;
  Vertex a, b, c;
  std::vector<RowRun> rows;
};

TEST(Gouraud, RowsOfListedTriangles) {
  // In the left-clip case row 1 runs from column -4 (value 0) to column 5 (value 120 - 30 = 90), a
  // step of 90 / 10 = 9. Four columns are cut, which gives 36, and the first visible pixel is one
  // above that, 37. Rows 0 and 3 end left of column 0, so they are not listed.
  const GouraudCase cases[] = {
      {"up edge overwrites the horizontal bottom edge",
       {0, 0, 0},
       {0, 4, 0},
       {8, 4, 64},
       {{0, 0, 0, {0}},
        {1, 0, 2, {0, 4, 9}},
        {2, 0, 3, {0, 7, 13, 20}},
        {3, 0, 5, {0, 6, 13, 19, 25, 32}},
        {4, 0, 6, {0, 7, 15, 22, 29, 36, 44}}}},
      {"horizontal top edge is an up edge",
       {0, 0, 0},
       {0, 3, 0},
       {8, 0, 80},
       {{0, 0, 0, {0}},
        {1, 0, 6, {0, 9, 17, 26, 34, 43, 51}},
        {2, 0, 4, {0, 8, 16, 24, 32}},
        {3, 0, 2, {0, 7, 13}}}},
      {"left clip starts one above the cut value",
       {-4, 0, 0},
       {-4, 3, 0},
       {8, 0, 120},
       {{1, 0, 5, {37, 46, 55, 64, 73, 82}}, {2, 0, 2, {35, 44, 52}}}},
  };
  for (const GouraudCase& t : cases) {
    FillCanvas canvas;
    EXPECT_TRUE(FillGouraud({.x = t.a.x, .y = t.a.y, .s = t.a.c}, {.x = t.b.x, .y = t.b.y, .s = t.b.c},
                            {.x = t.c.x, .y = t.c.y, .s = t.c.c}))
        << t.name;
    EXPECT_EQ(CompareRuns(canvas, t.rows), "") << t.name;
  }
}

// Equal values give one colour, plus one on rows cut at the left.
TEST(Gouraud, EqualValues) {
  // The third case shows the extra one wrapping in a byte: 255 + 1 is stored as 0.
  const struct {
    Vertex a, b, c;
    int want;
  } cases[] = {
      {{10, 0, 100}, {10, 20, 100}, {50, 10, 100}, 100},
      {{-10, 0, 100}, {-10, 20, 100}, {30, 10, 100}, 101},
      {{-10, 0, 255}, {-10, 20, 255}, {30, 10, 255}, 0},
  };
  for (const auto& t : cases) {
    FillCanvas canvas;
    ASSERT_TRUE(FillGouraud({.x = t.a.x, .y = t.a.y, .s = t.a.c}, {.x = t.b.x, .y = t.b.y, .s = t.b.c},
                            {.x = t.c.x, .y = t.c.y, .s = t.c.c}));
    int drawn = 0;
    for (uint8_t p : canvas.pixels)
      if (p != FillCanvas::Blank) {
        ++drawn;
        ASSERT_EQ(p, t.want);
      }
    // Without this count a fill that drew nothing would pass, since blank pixels are skipped
    // above.
    EXPECT_GT(drawn, 200);
  }
}

TEST(Gouraud, StepOfEightEight) {
  const struct {
    int a, b, len, step;
  } cases[] = {
      {0, 1, 3, 85},          // (2^23 / 3) >> 15
      {1, 0, 3, -86},         // the shift rounds toward minus infinity
      {0, 90, 10, 9 * 256},   // whole steps are exact
      {255, 0, 2, -32640},
  };
  for (const auto& c : cases) EXPECT_EQ(Step88(c.a, c.b, c.len), c.step) << c.a << " " << c.b << " " << c.len;
}

TEST(Gouraud, MixUsesTheInterpolatedShade) {
  std::vector<uint8_t> mix(65536), shade(65536);
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      mix[r * 256 + c] = static_cast<uint8_t>(r * 5 + c * 9 + 3);
      shade[r * 256 + c] = static_cast<uint8_t>((r * 3 + c * 17) ^ 0xA5);
    }
  // Vertex a lies left of the screen so that cut rows are mixed too. The triangle stays clear of
  // row 199 and column 319, where the two fills follow different bounds rules and their coverage
  // would differ.
  const Vertex a = {-6, 2, 20}, b = {30, 60, 200}, c = {70, 10, 90};
  FillCanvas plain;  // the shade of every pixel, and which pixels are drawn
  ASSERT_TRUE(
      FillGouraud({.x = a.x, .y = a.y, .s = a.c}, {.x = b.x, .y = b.y, .s = b.c}, {.x = c.x, .y = c.y, .s = c.c}));
  const std::vector<uint8_t> s = plain.pixels;

  FillCanvas canvas;
  for (uint32_t i = 0; i < FullBufferSize; ++i) canvas.pixels[i] = static_cast<uint8_t>(i * 7 + i / 320);
  const std::vector<uint8_t> before = canvas.pixels;
  ASSERT_TRUE(FillGouraudMix({.x = a.x, .y = a.y, .s = a.c}, {.x = b.x, .y = b.y, .s = b.c},
                             {.x = c.x, .y = c.y, .s = c.c}, mix.data(), shade.data()));
  int mixed = 0;
  for (uint32_t i = 0; i < FullBufferSize; ++i) {
    const bool drawn = plain.pixels[i] != FillCanvas::Blank;
    // Old pixel 10 with shade 20 gives mix 10 * 5 + 20 * 9 + 3 = 233, then shade row 233, column
    // 20, which holds 170.
    const uint8_t want = drawn ? shade[mix[before[i] * 256 + s[i]] * 256 + s[i]] : before[i];
    ASSERT_EQ(canvas.pixels[i], want) << "pixel " << i % 320 << "," << i / 320;
    mixed += drawn;
  }
  EXPECT_GT(mixed, 1000);
}

}  // namespace
