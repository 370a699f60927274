// The triangle frame shared by every fill (set-up tests, edge tables, row
// limits) and the two flat fills.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "fills/edges.h"
#include "fills/flat.h"
#include "fills/gouraud.h"
#include "fills/textured.h"
#include "support/fill_canvas.h"

namespace {

struct Tri {
  int16_t x1, y1, x2, y2, x3, y3;
};

// Rows listed as first..last column, from the first row on.
struct FlatCase {
  const char* name;
  Tri t;
  int firstRow;
  std::vector<std::array<int, 2>> rows;
};

TEST(FlatFill, RowsOfListedTriangles) {
  const FlatCase cases[] = {
      {"horizontal edge walked last wins row 0", {0, 0, 0, 10, 10, 0}, 0,
       {{10, 10}, {0, 9}, {0, 8}, {0, 7}, {0, 6}, {0, 5}, {0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 1}}},
      {"clockwise triangle draws nothing", {0, 0, 10, 0, 0, 10}, 0, {}},
      {"apex up, flat bottom", {10, 0, 0, 10, 20, 10}, 0,
       {{10, 10}, {9, 11}, {8, 12}, {7, 13}, {6, 14}, {5, 15}, {5, 15}, {4, 16}, {3, 17}, {2, 18}, {0, 19}}},
      {"small triangle", {5, 2, 2, 8, 9, 8}, 2,
       {{5, 5}, {5, 6}, {4, 6}, {4, 7}, {3, 7}, {3, 8}, {2, 8}}},
  };
  for (const FlatCase& c : cases) {
    FillCanvas canvas;
    EXPECT_TRUE(FillFlat({.x = c.t.x1, .y = c.t.y1}, {.x = c.t.x2, .y = c.t.y2}, {.x = c.t.x3, .y = c.t.y3}, 1))
        << c.name;
    std::vector<RowRun> runs;
    for (size_t i = 0; i < c.rows.size(); ++i)
      runs.push_back({c.firstRow + static_cast<int>(i), c.rows[i][0], c.rows[i][1],
                      std::vector<int>(c.rows[i][1] - c.rows[i][0] + 1, 1)});
    EXPECT_EQ(CompareRuns(canvas, runs), "") << c.name;
  }
}

TEST(FlatFill, RejectsTrianglesOutsideTheWindow) {
  const struct {
    const char* name;
    Tri t;
  } cases[] = {
      {"top on the last row", {0, 199, 10, 199, 5, 199}},
      {"below the screen", {0, 200, 0, 210, 10, 205}},
      {"above the screen", {0, -10, 0, -1, 10, -5}},
      {"right of column 319", {320, 0, 320, 10, 340, 0}},
      {"left of column 0", {-10, 0, -1, 10, -20, 5}},
  };
  for (const auto& c : cases) {
    FillCanvas canvas;
    EXPECT_FALSE(FillFlat({.x = c.t.x1, .y = c.t.y1}, {.x = c.t.x2, .y = c.t.y2}, {.x = c.t.x3, .y = c.t.y3}, 1))
        << c.name;
    EXPECT_EQ(canvas.changed(), 0) << c.name;
  }
}

// The walker of the flat fills: 16.16 x from the value plus one half, the
// step divided by the number of rows, the integer part taken by floor, and
// the product of the step kept to 32 bits.
TEST(EdgeWalker, RowValuesAndDirection) {
  const struct {
    const char* name;
    int16_t xa, ya, xb, yb;
    bool end;  // written to SpanEnd
    int firstRow;
    std::vector<int> xs;
  } cases[] = {
      {"down edge falls short of its end", 0, 0, 10, 4, false, 0, {0, 2, 4, 6, 8}},
      {"up edge is walked from its lower y", 10, 4, 0, 0, true, 0, {0, 2, 4, 6, 8}},
      {"floor of negative positions", 0, 0, -1, 2, false, 0, {0, 0, -1}},
      {"horizontal edge is a down edge", 3, 7, 9, 7, false, 7, {3}},
      {"32-bit product of the step wraps", -32768, 0, 32767, 1, false, 0, {-32768, -32768}},
  };
  for (const auto& c : cases) {
    FillCanvas canvas;
    for (int i = 0; i < SpanRows; ++i) SpanStart.x[i] = SpanEnd.x[i] = 12345;
    EdgeX(c.xa, c.ya, c.xb, c.yb);
    const EdgeTable& written = c.end ? SpanEnd : SpanStart;
    const EdgeTable& other = c.end ? SpanStart : SpanEnd;
    for (int y = SpanFirstRow; y <= SpanLastRow; ++y) {
      const int k = y - c.firstRow;
      const int want = k >= 0 && k < static_cast<int>(c.xs.size()) ? c.xs[k] : 12345;
      EXPECT_EQ(written.x[SpanIndex(y)], want) << c.name << " row " << y;
      EXPECT_EQ(other.x[SpanIndex(y)], 12345) << c.name << " row " << y;
    }
  }
}

// An edge is limited to the table's rows -447..447 (a longer one is
// compressed into them), and of those only the rows the fills can read, the
// clip window's 0..199, are written.
TEST(EdgeWalker, RowsLimitedToTheTablesAndWrittenOnlyInTheWindow) {
  const struct {
    int16_t ya, yb;
    int first, last;  // rows written (first > last: none)
  } cases[] = {
      {-1000, 1000, 0, 199}, {1000, -1000, 0, 199}, {-30000, 5, 0, 5}, {-500, -460, 1, 0},
      {448, 448, 1, 0},      {-448, -448, 1, 0},    {447, 30000, 1, 0}, {150, 300, 150, 199},
      {-20, 40, 0, 40},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < SpanRows; ++i) SpanStart.x[i] = SpanEnd.x[i] = 12345;
    EdgeX(0, c.ya, 10, c.yb);
    const EdgeTable& t = c.ya > c.yb ? SpanEnd : SpanStart;
    // The values written are those of a walk over all the edge's limited
    // rows, from the top one: x from 0 (+ one half) to 10 in 16.16 steps.
    const int top = std::max<int>(std::min(c.ya, c.yb), SpanFirstRow + 1);
    const int bottom = std::min<int>(std::max(c.ya, c.yb), SpanLastRow - 1);
    const int rows = bottom - top + 1;
    const int16_t xTop = c.ya > c.yb ? 10 : 0, xBottom = c.ya > c.yb ? 0 : 10;
    for (int y = SpanFirstRow; y <= SpanLastRow; ++y) {
      const bool written = y >= c.first && y <= c.last;
      EXPECT_EQ(t.x[SpanIndex(y)] != 12345, written) << c.ya << ".." << c.yb << " row " << y;
      if (!written) continue;
      const int32_t step = static_cast<int32_t>(static_cast<uint32_t>(xBottom - xTop) << 16) / rows;
      uint32_t acc = (static_cast<uint32_t>(xTop) << 16) + 32768u;
      for (int k = top; k < y; ++k) acc += static_cast<uint32_t>(step);
      EXPECT_EQ(t.x[SpanIndex(y)], static_cast<int16_t>(static_cast<int32_t>(acc) >> 16)) << "row " << y;
    }
  }
}

TEST(FlatFill, FarVerticesStayInsideTheBuffers) {
  const Tri cases[] = {
      {0, -30000, -200, 150, 300, 150}, {160, -1000, 0, 30000, 319, 100},
      {-32768, 0, 32767, 199, 0, 199},  {-32768, -32768, -32768, 32767, 32767, 0},
      {32767, 32767, -32768, 100, 100, -32768},
  };
  for (const Tri& t : cases) {
    FillCanvas canvas;
    for (int i = 0; i < SpanRows; ++i) SpanStart.x[i] = SpanEnd.x[i] = 12345;
    FillFlat({.x = t.x1, .y = t.y1}, {.x = t.x2, .y = t.y2}, {.x = t.x3, .y = t.y3}, 1);
    EXPECT_EQ(SpanStart.x[SpanIndex(-448)], 12345);
    EXPECT_EQ(SpanEnd.x[SpanIndex(448)], 12345);
    EXPECT_EQ(SpanStart.x[SpanIndex(448)], 12345);
    EXPECT_EQ(SpanEnd.x[SpanIndex(-448)], 12345);
    for (uint32_t i = VisibleBytes; i < FullBufferSize; ++i)
      ASSERT_EQ(canvas.pixels[i], FillCanvas::Blank) << "spare row written";
  }
}

TEST(FlatFill, MixLooksUpScreenThenShade) {
  std::vector<uint8_t> mix(65536), shade(65536);
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      mix[r * 256 + c] = static_cast<uint8_t>(r * 7 + c * 3 + 1);
      shade[r * 256 + c] = static_cast<uint8_t>((r * 11 + c) ^ 0x5A);
    }
  const Tri t = {10, 0, 0, 30, 40, 25};
  FillCanvas coverage;
  ASSERT_TRUE(FillFlat({.x = t.x1, .y = t.y1}, {.x = t.x2, .y = t.y2}, {.x = t.x3, .y = t.y3}, 1));
  std::vector<uint8_t> mask = coverage.pixels;

  FillCanvas canvas;
  for (uint32_t i = 0; i < FullBufferSize; ++i) canvas.pixels[i] = static_cast<uint8_t>(i * 13 + i / 320);
  const std::vector<uint8_t> before = canvas.pixels;
  const int s = 77;
  ASSERT_TRUE(FillFlatMix({.x = t.x1, .y = t.y1}, {.x = t.x2, .y = t.y2}, {.x = t.x3, .y = t.y3}, s, mix.data(),
                          shade.data()));
  int mixed = 0;
  for (uint32_t i = 0; i < FullBufferSize; ++i) {
    const uint8_t want = mask[i] == 1 ? shade[mix[before[i] * 256 + s] * 256 + s] : before[i];
    ASSERT_EQ(canvas.pixels[i], want) << "pixel " << i % 320 << "," << i / 320;
    mixed += mask[i] == 1;
  }
  EXPECT_GT(mixed, 500);
}

// Every fill with its bounds tests: whether a triangle whose top is on the
// window's last row is drawn, and whether a row starting on the last column
// is. w holds the per-vertex values (u, v, shade, envU, envV for each vertex,
// then the one shade of the triangle).
struct AnyFill {
  const char* name;
  std::function<bool(const Tri&, const int16_t* w)> fill;
  bool lastRowDrawn, lastColumnDrawn;
};

std::vector<AnyFill> EveryFill(const uint8_t* tb) {
  return {
      {"FillFlat",
       [](const Tri& t, const int16_t* w) {
         return FillFlat({.x = t.x1, .y = t.y1}, {.x = t.x2, .y = t.y2}, {.x = t.x3, .y = t.y3}, w[15]);
       },
       false, false},
      {"FillFlatMix",
       [tb](const Tri& t, const int16_t* w) {
         return FillFlatMix({.x = t.x1, .y = t.y1}, {.x = t.x2, .y = t.y2}, {.x = t.x3, .y = t.y3}, w[15], tb, tb);
       },
       false, false},
      {"FillGouraud",
       [](const Tri& t, const int16_t* w) {
         return FillGouraud({.x = t.x1, .y = t.y1, .s = w[2]}, {.x = t.x2, .y = t.y2, .s = w[7]},
                            {.x = t.x3, .y = t.y3, .s = w[12]});
       },
       true, true},
      {"FillGouraudMix",
       [tb](const Tri& t, const int16_t* w) {
         return FillGouraudMix({.x = t.x1, .y = t.y1, .s = w[2]}, {.x = t.x2, .y = t.y2, .s = w[7]},
                               {.x = t.x3, .y = t.y3, .s = w[12]}, tb, tb);
       },
       false, false},
      {"FillTextured",
       [tb](const Tri& t, const int16_t* w) {
         return FillTextured({.x = t.x1, .y = t.y1, .u = w[0], .v = w[1]},
                             {.x = t.x2, .y = t.y2, .u = w[5], .v = w[6]},
                             {.x = t.x3, .y = t.y3, .u = w[10], .v = w[11]}, tb);
       },
       false, true},
      {"FillTexturedShaded",
       [tb](const Tri& t, const int16_t* w) {
         return FillTexturedShaded({.x = t.x1, .y = t.y1, .u = w[0], .v = w[1]},
                                   {.x = t.x2, .y = t.y2, .u = w[5], .v = w[6]},
                                   {.x = t.x3, .y = t.y3, .u = w[10], .v = w[11]}, w[15], tb, tb);
       },
       true, true},
      {"FillTexturedGouraud",
       [tb](const Tri& t, const int16_t* w) {
         return FillTexturedGouraud({.x = t.x1, .y = t.y1, .u = w[0], .v = w[1], .s = w[2]},
                                    {.x = t.x2, .y = t.y2, .u = w[5], .v = w[6], .s = w[7]},
                                    {.x = t.x3, .y = t.y3, .u = w[10], .v = w[11], .s = w[12]}, tb, tb);
       },
       true, true},
      {"FillTexturedEnv",
       [tb](const Tri& t, const int16_t* w) {
         return FillTexturedEnv({.x = t.x1, .y = t.y1, .u = w[0], .v = w[1], .envU = w[3], .envV = w[4]},
                                {.x = t.x2, .y = t.y2, .u = w[5], .v = w[6], .envU = w[8], .envV = w[9]},
                                {.x = t.x3, .y = t.y3, .u = w[10], .v = w[11], .envU = w[13], .envV = w[14]}, tb, tb,
                                tb);
       },
       false, true},
  };
}

// One table for every role (texture, light map, shade and mix table): entry
// [r][c] is r + c + 1, so no fill leaves a blank pixel blank.
std::vector<uint8_t> AnyTable() {
  std::vector<uint8_t> table(65536);
  for (int i = 0; i < 65536; ++i) table[i] = static_cast<uint8_t>((i >> 8) + (i & 255) + 1);
  return table;
}

// The set-up and row tests that differ between the eight fills.
TEST(EveryFill, BoundsTests) {
  const std::vector<uint8_t> table = AnyTable();
  const int16_t w[16] = {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1};
  for (const AnyFill& f : EveryFill(table.data())) {
    {
      FillCanvas canvas;
      EXPECT_EQ(f.fill({0, 199, 10, 199, 5, 199}, w), f.lastRowDrawn) << f.name << ": top on row 199";
      EXPECT_TRUE(f.fill({0, 198, 0, 205, 10, 205}, w)) << f.name << ": top on row 198";
      EXPECT_FALSE(f.fill({0, 200, 0, 205, 10, 205}, w)) << f.name << ": below the window";
      EXPECT_FALSE(f.fill({320, 0, 320, 5, 330, 0}, w)) << f.name << ": right of the window";
      EXPECT_FALSE(f.fill({-1, 0, -1, 5, -9, 0}, w)) << f.name << ": left of the window";
    }
    // Every row of this triangle starts on the last column.
    FillCanvas canvas;
    EXPECT_TRUE(f.fill({319, 0, 319, 10, 325, 0}, w)) << f.name;
    std::vector<RowRun> column;
    if (f.lastColumnDrawn)
      for (int y = 0; y <= 10; ++y) column.push_back({y, 319, 319});
    EXPECT_EQ(CompareRuns(canvas, column), "") << f.name << ": span starting on column 319";
  }
}

// Coordinates and values anywhere in the 16-bit range: the fills write only
// the visible rows and the edge tables only rows -447..447.
TEST(EveryFill, AnyCoordinatesStayInBounds) {
  const std::vector<uint8_t> table = AnyTable();
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int16_t>(seed >> 16);
  };
  for (const AnyFill& f : EveryFill(table.data())) {
    FillCanvas canvas;
    int drawn = 0;
    for (int i = 0; i < 3000; ++i) {
      for (int k = 0; k < SpanRows; k += SpanRows - 1) SpanStart.x[k] = SpanEnd.x[k] = 12345;
      // Mix far coordinates with near ones, so that many triangles cross the screen.
      const int shift = i % 4 == 0 ? 0 : i % 4 == 1 ? 4 : 7;
      Tri t = {static_cast<int16_t>(next() >> shift), static_cast<int16_t>(next() >> shift),
               static_cast<int16_t>(next() >> shift), static_cast<int16_t>(next() >> shift),
               static_cast<int16_t>(next() >> shift), static_cast<int16_t>(next() >> shift)};
      int16_t w[16];
      for (int16_t& v : w) v = next();
      drawn += f.fill(t, w);
      ASSERT_EQ(SpanStart.x[0], 12345) << f.name;
      ASSERT_EQ(SpanEnd.x[0], 12345) << f.name;
      ASSERT_EQ(SpanStart.x[SpanRows - 1], 12345) << f.name;
      ASSERT_EQ(SpanEnd.x[SpanRows - 1], 12345) << f.name;
    }
    EXPECT_GT(drawn, 300) << f.name;
    EXPECT_GT(canvas.changed(), 10000) << f.name;
    for (uint32_t i = VisibleBytes; i < FullBufferSize; ++i) ASSERT_EQ(canvas.pixels[i], FillCanvas::Blank) << f.name;
  }
}

}  // namespace
