#include "fills/primitives.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "video/clip.h"
#include "video/screen.h"
#include "video/draw_probe.h"

LineEnds ClippedLine = {0, 0, 0, 0};

void PutPixel(int16_t x, int16_t y, uint8_t colour) {
  // Taken as unsigned, so negative coordinates fail the test too.
  const ClipBounds c = ClipRect;
  if (static_cast<uint16_t>(x) > static_cast<uint16_t>(c.xmax) ||
      static_cast<uint16_t>(y) > static_cast<uint16_t>(c.ymax))
    return;
  DrawTarget[RowOffset[y] + x] = colour;
}

void HLine(int16_t x1, int16_t y, int16_t x2, uint8_t colour) {
  const ClipBounds c = ClipRect;
  if (x1 > x2) std::swap(x1, x2);
  if (x1 > c.xmax || x2 < c.xmin || y > c.ymax || y < c.ymin) return;
  if (x1 < c.xmin) x1 = c.xmin;
  if (x2 > c.xmax) x2 = c.xmax;
  std::memset(DrawTarget + RowOffset[y] + x1, colour, static_cast<size_t>(x2 - x1 + 1));
}

void VLine(int16_t x, int16_t y1, int16_t y2, uint8_t colour) {
  const ClipBounds c = ClipRect;
  if (y1 > y2) std::swap(y1, y2);
  if (y1 > c.ymax || y2 < c.ymin || x > c.xmax || x < c.xmin) return;
  if (y1 < c.ymin) y1 = c.ymin;
  if (y2 > c.ymax) y2 = c.ymax;
  for (int y = y1; y <= y2; ++y) DrawTarget[RowOffset[y] + x] = colour;
}

void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  Probe2D(Draw2D::Box, 0, x1, y1, x2, y2, colour);
  // Rows outside the window draw nothing, so only the visible ones are run.
  const ClipBounds c = ClipRect;
  const int first = y1 < c.ymin ? c.ymin : y1;
  const int last = y2 > c.ymax ? c.ymax : y2;
  for (int y = first; y <= last; ++y) HLine(x1, static_cast<int16_t>(y), x2, colour);
}

void FrameBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  Probe2D(Draw2D::FrameBox, 0, x1, y1, x2, y2, colour);
  HLine(x1, y1, x2, colour);
  HLine(x1, y2, x2, colour);
  VLine(x1, y1, y2, colour);
  VLine(x2, y1, y2, colour);
}

namespace {

inline bool OnScreen(int x, int y) { return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight; }

}  // namespace

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  Probe2D(Draw2D::Line, 0, x1, y1, x2, y2, colour);
  // Callers clip first; ends off the screen draw nothing rather than write
  // outside the buffer.
  if (!OnScreen(x1, y1) || !OnScreen(x2, y2)) return;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  if (dx == 0) {
    int top = y1, bottom = y2;
    if (top > bottom) std::swap(top, bottom);
    for (int y = top; y <= bottom; ++y) DrawTarget[RowOffset[y] + x1] = colour;
    return;
  }
  if (y1 == y2) {
    std::memset(DrawTarget + RowOffset[y1] + x1, colour, static_cast<size_t>(dx + 1));
    return;
  }
  const int dy = y2 > y1 ? y2 - y1 : y1 - y2;
  const int rowStep = y2 > y1 ? ScreenWidth : -ScreenWidth;
  uint8_t* const target = DrawTarget;
  int at = RowOffset[y1] + x1;
  if (dx >= dy) {
    int e = 2 * dy - dx;
    for (int n = 0; n <= dx; ++n) {
      target[at] = colour;
      if (e < 0) {
        e += 2 * dy;
      } else {
        at += rowStep;
        e += 2 * (dy - dx);
      }
      ++at;
    }
  } else {
    int e = 2 * dx - dy;
    for (int n = 0; n <= dy; ++n) {
      target[at] = colour;
      if (e < 0) {
        e += 2 * dx;
      } else {
        ++at;
        e += 2 * (dx - dy);
      }
      at += rowStep;
    }
  }
}

namespace {

constexpr int CodeAbove = 1, CodeBelow = 2, CodeLeft = 4, CodeRight = 8;

inline int OutCode(int x, int y) {
  int code = 0;
  if (y < 0) code = CodeAbove;
  else if (y >= ScreenHeight) code = CodeBelow;
  if (x < 0) code |= CodeLeft;
  else if (x >= ScreenWidth) code |= CodeRight;
  return code;
}

// The end moved along the line: from + (a * b) / d, truncating toward zero.
// For 16-bit ends every product fits in 32 bits and every result stays
// between the line's ends, up to truncation; false should a result ever leave
// the 16-bit range, so that no input can overflow the arithmetic.
inline bool MoveEnd(int& from, int a, int b, int d) {
  const int64_t moved = from + static_cast<int64_t>(a) * b / d;
  if (moved < INT16_MIN || moved > INT16_MAX) return false;
  from = static_cast<int>(moved);
  return true;
}

// Every pass moves an end onto a screen edge, so a handful of passes settle
// any line; the bound only guards against a line that never settles.
constexpr int MaxClipPasses = 64;

}  // namespace

bool ClipLine(int16_t ax1, int16_t ay1, int16_t ax2, int16_t ay2) {
  constexpr int right = ScreenWidth - 1, bottom = ScreenHeight - 1;
  int x1 = ax1, y1 = ay1, x2 = ax2, y2 = ay2;
  for (int pass = 0;; ++pass) {
    if (pass == MaxClipPasses) return false;
    if (x1 == x2) {
      if (y1 > y2) std::swap(y1, y2);
      if (y2 < 0 || y1 >= ScreenHeight || x1 < 0 || x1 > right) return false;
      if (y2 > bottom) y2 = bottom;
      if (y1 < 0) y1 = 0;
      break;
    }
    if (y1 == y2) {
      if (x1 > x2) std::swap(x1, x2);
      if (x2 < 0 || x1 >= ScreenWidth || y1 < 0 || y1 > bottom) return false;
      if (x2 > right) x2 = right;
      if (x1 < 0) x1 = 0;
      break;
    }
    int k = OutCode(x1, y1);
    const int k2 = OutCode(x2, y2);
    if (k & k2) return false;
    if (k == 0 && k2 == 0) break;
    if (k == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      k = k2;
    }
    if (k & CodeAbove) {
      if (!MoveEnd(x1, x2 - x1, 0 - y1, y2 - y1)) return false;
      y1 = 0;
    } else if (k & CodeBelow) {
      if (!MoveEnd(x1, x2 - x1, bottom - y1, y2 - y1)) return false;
      y1 = bottom;
    }
    // The vertical clip may have brought the end onto the other end's
    // column; the line is then vertical and the next pass clips it as such.
    if (x1 == x2) continue;
    if (k & CodeLeft) {
      if (!MoveEnd(y1, y2 - y1, 0 - x1, x2 - x1)) return false;
      x1 = 0;
    } else if (k & CodeRight) {
      if (!MoveEnd(y1, y2 - y1, right - x1, x2 - x1)) return false;
      x1 = right;
    }
  }
  ClippedLine = {static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                 static_cast<int16_t>(x2), static_cast<int16_t>(y2)};
  return true;
}
