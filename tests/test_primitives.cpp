// Pixels, lines with their clipping step, runs and boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "fills/primitives.h"
#include "support/fill_canvas.h"

namespace {

// Every expected run carries this colour, so a primitive that hits the right place with the wrong
// value fails too.
constexpr uint8_t Ink = 9;

// Takes x before y, while a run stores the row first. Neighbours stay separate one-pixel runs: {1,
// 1}, {2, 1} gives two runs on row 1, not one of width 2.
std::vector<RowRun> Pixels(std::initializer_list<std::pair<int, int>> xy) {
  std::vector<RowRun> runs;
  for (auto [x, y] : xy) runs.push_back({y, x, x, {Ink}});
  return runs;
}

// Both corners are inclusive: Rect(2, 5, 10, 8) gives 4 runs of 9 values. x1 must not exceed x2,
// since the width becomes the vector's size; y2 above y1 gives no runs.
std::vector<RowRun> Rect(int x1, int y1, int x2, int y2) {
  std::vector<RowRun> runs;
  for (int y = y1; y <= y2; ++y) runs.push_back({y, x1, x2, std::vector<int>(x2 - x1 + 1, Ink)});
  return runs;
}

TEST(Primitives, DrawnPixelsOfEachPrimitive) {
  // The full-width rows own the four corners, so the side columns below cover only rows 1 to 198
  // and no pixel is listed twice.
  std::vector<RowRun> border = Rect(0, 0, 319, 0);
  for (const RowRun& r : Rect(0, 199, 319, 199)) border.push_back(r);
  for (int y = 1; y < 199; ++y) {
    border.push_back({y, 0, 0, {Ink}});
    border.push_back({y, 319, 319, {Ink}});
  }
  // What remains of a frame from (-10, -10) to (10, 10): its bottom edge on row 10 and its right
  // edge in column 10. The top and left edges lie off the screen.
  std::vector<RowRun> corner = Rect(0, 10, 10, 10);
  for (int y = 0; y < 10; ++y) corner.push_back({y, 10, 10, {Ink}});

  const struct {
    const char* name;
    // Held as a function so that the drawing happens only once the case's own canvas exists.
    std::function<void()> draw;
    // An empty list means that nothing at all may be drawn.
    std::vector<RowRun> want;
  } cases[] = {
      {"pixel left of the screen", [] { PutPixel(-1, 5, Ink); }, {}},
      {"pixel right of the screen", [] { PutPixel(320, 5, Ink); }, {}},
      {"pixel above the screen", [] { PutPixel(5, -1, Ink); }, {}},
      {"pixel below the screen", [] { PutPixel(5, 200, Ink); }, {}},
      {"last pixel", [] { PutPixel(319, 199, Ink); }, Pixels({{319, 199}})},
      {"first pixel", [] { PutPixel(0, 0, Ink); }, Pixels({{0, 0}})},
      {"x-major line, first step diagonal", [] { DrawLine(0, 0, 4, 2, Ink); },
       Pixels({{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}})},
      {"same line from its other end", [] { DrawLine(4, 2, 0, 0, Ink); },
       Pixels({{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}})},
      {"y-major line", [] { DrawLine(0, 0, 2, 4, Ink); }, Pixels({{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}})},
      {"rising line", [] { DrawLine(0, 4, 4, 2, Ink); }, Pixels({{0, 4}, {1, 3}, {2, 3}, {3, 2}, {4, 2}})},
      {"vertical line", [] { DrawLine(7, 9, 7, 3, Ink); }, Rect(7, 3, 7, 9)},
      {"horizontal line", [] { DrawLine(9, 5, 2, 5, Ink); }, Rect(2, 5, 9, 5)},
      {"line with an end off the screen", [] { DrawLine(-1, 5, 10, 5, Ink); }, {}},
      {"run given right to left", [] { HLine(10, 5, 3, Ink); }, Rect(3, 5, 10, 5)},
      {"run clipped at both sides", [] { HLine(-5, 0, 400, Ink); }, Rect(0, 0, 319, 0)},
      {"run below the screen", [] { HLine(0, 200, 10, Ink); }, {}},
      {"run above the screen", [] { HLine(0, -1, 10, Ink); }, {}},
      {"run right of the screen", [] { HLine(320, 5, 400, Ink); }, {}},
      {"column clipped at the top", [] { VLine(5, 3, -10, Ink); }, Rect(5, 0, 5, 3)},
      {"column clipped at the bottom", [] { VLine(319, 150, 300, Ink); }, Rect(319, 150, 319, 199)},
      {"column right of the screen", [] { VLine(320, 0, 10, Ink); }, {}},
      {"box clipped at the corner", [] { FillBox(-5, 190, 3, 250, Ink); }, Rect(0, 190, 3, 199)},
      {"box given right to left", [] { FillBox(10, 5, 2, 8, Ink); }, Rect(2, 5, 10, 8)},
      {"box given bottom to top", [] { FillBox(0, 8, 10, 5, Ink); }, {}},
      {"box over the whole range", [] { FillBox(-32768, -32768, 32767, 32767, Ink); }, Rect(0, 0, 319, 199)},
      {"frame of the screen", [] { FrameBox(0, 0, 319, 199, Ink); }, border},
      {"frame half off the screen", [] { FrameBox(-10, -10, 10, 10, Ink); }, corner},
  };
  for (const auto& c : cases) {
    // A new canvas for each case keeps earlier drawings out of the comparison. It must come before
    // the draw call, which is given no canvas.
    FillCanvas canvas;
    c.draw();
    EXPECT_EQ(CompareRuns(canvas, c.want), "") << c.name;
  }
}

TEST(ClipLine, ListedLines) {
  const struct {
    const char* name;
    LineEnds in;
    bool accept;
    // The order of the ends counts, and clipping may swap them: {100, 100, 400, 130} comes back
    // with the clipped end first. Its row is 130 - 81 * 30 / 300 = 130 - 8 = 122, worked out from
    // the outside end; from the inside end truncation would give 121.
    LineEnds out;
  } cases[] = {
      {"horizontal across the screen", {-10, 100, 400, 100}, true, {0, 100, 319, 100}},
      {"horizontal below the screen", {-10, 200, 400, 200}, false, {}},
      {"horizontal given right to left", {400, 5, -10, 5}, true, {0, 5, 319, 5}},
      {"vertical through the screen", {50, 300, 50, -10}, true, {50, 0, 50, 199}},
      {"vertical right of the screen", {320, 0, 320, 100}, false, {}},
      {"single visible pixel", {10, 250, 20, 199}, true, {20, 199, 20, 199}},
      {"just below the screen", {10, 250, 20, 200}, false, {}},
      {"enters through the top", {-5, -20, 100, 85}, true, {15, 0, 100, 85}},
      {"inside end comes second", {100, 100, 400, 130}, true, {319, 122, 100, 100}},
      {"both ends inside", {1, 2, 3, 4}, true, {1, 2, 3, 4}},
      {"both ends left", {-5, 0, -1, 100}, false, {}},
      {"far ends", {-32768, 0, 32767, 199}, true, {319, 100, 0, 99}},
      {"clipped onto the other end's column (bottom right)", {400, 300, 100, 199}, true, {100, 199, 100, 199}},
      {"clipped onto the other end's column (top left)", {-10, -10, 5, 0}, true, {5, 0, 5, 0}},
  };
  for (const auto& c : cases) {
    // No accepted line can give these negative ends, so finding them again after a rejection
    // proves that ClipLine left the shared result alone.
    const LineEnds marker = {-1, -2, -3, -4};
    ClippedLine = marker;
    EXPECT_EQ(ClipLine(c.in.x1, c.in.y1, c.in.x2, c.in.y2), c.accept) << c.name;
    const LineEnds want = c.accept ? c.out : marker;
    EXPECT_EQ(ClippedLine.x1, want.x1) << c.name;
    EXPECT_EQ(ClippedLine.y1, want.y1) << c.name;
    EXPECT_EQ(ClippedLine.x2, want.x2) << c.name;
    EXPECT_EQ(ClippedLine.y2, want.y2) << c.name;
  }
}

// Lines through a point well inside the screen are always accepted, lines of
// any ends give on-screen ends near the line, and drawing them never leaves
// the visible rows.
TEST(ClipLine, AnyLineClipsOntoTheScreen) {
  // A fixed seed repeats the same lines on every run, so a failure can be reproduced.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The upper half is used because the low bits of such a generator repeat after short periods.
    // The cast spreads the values over the whole signed 16-bit range.
    return static_cast<int16_t>(seed >> 16);
  };
  FillCanvas canvas;
  int accepted = 0;
  double worst = 0;
  for (int i = 0; i < 20000; ++i) {
    int x1 = next(), y1 = next(), x2 = next(), y2 = next();
    // Even rounds build a line that must be accepted; odd rounds keep four arbitrary coordinates,
    // which may be rejected.
    const bool through = i % 2 == 0;
    if (through) {  // extend a segment through an inside point far out, both ways
      // Gives px 5 to 314 and py 5 to 194, at least five pixels from each edge, so truncation
      // while clipping has room before it could lose the line.
      const int px = 5 + (static_cast<uint16_t>(next()) % 310), py = 5 + (static_cast<uint16_t>(next()) % 190);
      const int dx = next() % 97, dy = next() % 97;
      // Without a direction there is no line to extend, and the next division would be by zero.
      if (dx == 0 && dy == 0) continue;
      // Keeps the ends within 16 bits, so the casts below lose nothing: a step of 96 gives 32000 /
      // 96 / 2 = 166, and 314 + 96 * 166 = 16250.
      const int reach = 32000 / std::max(std::abs(dx), std::abs(dy)) / 2;
      // Both factors are at least 1, which puts the inside point strictly between the two ends.
      const int a = 1 + static_cast<uint16_t>(next()) % reach, b = 1 + static_cast<uint16_t>(next()) % reach;
      x1 = px - dx * a, y1 = py - dy * a, x2 = px + dx * b, y2 = py + dy * b;
    }
    const bool ok = ClipLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                             static_cast<int16_t>(y2));
    if (through) {
      ASSERT_TRUE(ok) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
    if (!ok) continue;
    ++accepted;
    // The next ClipLine call may overwrite the shared result, so this round works on a copy.
    const LineEnds e = ClippedLine;
    for (auto [x, y] : {std::pair<int, int>{e.x1, e.y1}, {e.x2, e.y2}}) {
      ASSERT_TRUE(x >= 0 && x <= 319 && y >= 0 && y <= 199) << x1 << "," << y1 << " " << x2 << "," << y2;
      const double len = std::hypot(double(x2 - x1), double(y2 - y1));
      // Two equal random ends have no direction to measure against and would divide by zero.
      if (len > 0) {
        // The cross product over the length is the distance from the unclipped line. It is
        // computed in double because 65535 * 32967 already exceeds a 32-bit int.
        const double dist = std::abs(double(x2 - x1) * (y - y1) - double(y2 - y1) * (x - x1)) / len;
        worst = std::max(worst, dist);
      }
    }
    DrawLine(e.x1, e.y1, e.x2, e.y2, Ink);
  }
  // Even rounds supply at most 10000 lines, so passing also needs accepted lines from the
  // arbitrary ones.
  EXPECT_GT(accepted, 10000);
  // Each clip truncates, and a pass may clip an end that is already inside
  // horizontally back out along the line, so ends drift a few pixels.
  EXPECT_LT(worst, 4.0);
  // The canvas is not cleared between rounds, so one look at the bytes behind the visible rows
  // covers every line drawn.
  for (uint32_t i = VisibleBytes; i < FullBufferSize; ++i) ASSERT_EQ(canvas.pixels[i], FillCanvas::Blank);
}

}  // namespace
