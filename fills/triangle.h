// The frame every triangle fill shares: the set-up tests that reject a
// triangle, and the per-row clipping and 8.8 start values. Internal to the
// fills.
#pragma once
#include <algorithm>
#include <cstdint>

#include "fills/edges.h"
#include "fills/vertex.h"
#include "video/clip.h"

namespace fills_detail {

// How a fill treats a triangle whose first row is the window's last row.
enum class LastRow { Rejected, Drawn };

// The triangle fills, each named after its function (FillFlat ...).
enum class FillKind : uint8_t {
  Flat, FlatMix, Gouraud, GouraudMix, Textured, TexturedShaded, TexturedGouraud, TexturedEnv
};

// The bounds rules of a fill, written here once: each fill reads its own
// entry, and the cover (fills/coverage.h) the entry of the fill it stands for.
struct FillRules {
  Horizontal horizontal;  // where its edge walker puts a horizontal edge
  LastRow lastRow;        // its first-row test
  bool flatRows;          // the flat row rule (FlatRow), else the interpolating one (ClipRow)
  bool lastColumnDrawn;   // for the interpolating row rule: a row starting on the last column is drawn
};

constexpr FillRules RulesOf(FillKind fill) {
  switch (fill) {
    case FillKind::Flat: return {Horizontal::Down, LastRow::Rejected, true, false};
    case FillKind::FlatMix: return {Horizontal::Down, LastRow::Rejected, true, false};
    case FillKind::Gouraud: return {Horizontal::Up, LastRow::Drawn, false, true};
    case FillKind::GouraudMix: return {Horizontal::Up, LastRow::Rejected, false, false};
    case FillKind::Textured: return {Horizontal::Up, LastRow::Rejected, false, true};
    case FillKind::TexturedShaded: return {Horizontal::Up, LastRow::Drawn, false, true};
    case FillKind::TexturedGouraud: return {Horizontal::Up, LastRow::Drawn, false, true};
    case FillKind::TexturedEnv: return {Horizontal::Up, LastRow::Rejected, false, true};
  }
  return {Horizontal::Up, LastRow::Drawn, false, true};
}

// Rows ylo..yhi to process, or false when the triangle is rejected.
inline bool TriangleRows(const FillVertex& a, const FillVertex& b, const FillVertex& c, const ClipBounds& clip,
                         LastRow lastRow, int& ylo, int& yhi) {
  const int lo = std::max<int>(std::min({a.y, b.y, c.y}), clip.ymin);
  const int hi = std::min<int>(std::max({a.y, b.y, c.y}), clip.ymax);
  if (lastRow == LastRow::Rejected ? lo >= clip.ymax : lo > clip.ymax) return false;
  if (hi < clip.ymin || lo > hi) return false;
  if (std::min({a.x, b.x, c.x}) > clip.xmax || std::max({a.x, b.x, c.x}) < clip.xmin) return false;
  ylo = lo;
  yhi = hi;
  return true;
}

// One row of an interpolating fill after clipping: count pixels from column
// xs, k pixels cut off on the left, len the unclipped length.
struct RowSpan {
  int xs, count, len, k;
};

// The row rule of the interpolating fills. lastColumnDrawn: whether a row
// starting on the last column is drawn (FillRules::lastColumnDrawn).
inline bool ClipRow(int xs, int xe, const ClipBounds& c, bool lastColumnDrawn, RowSpan& r) {
  if (lastColumnDrawn ? xs > c.xmax : xs >= c.xmax) return false;
  if (xe < c.xmin) return false;
  const int len = xe - xs + 1;
  if (len < 1) return false;
  int k = 0;
  if (xs < c.xmin) {
    k = c.xmin - xs;
    xs = c.xmin;
  }
  if (xe > c.xmax) xe = c.xmax;
  const int count = xe - xs + 1;
  if (count < 1) return false;
  r = {xs, count, len, k};
  return true;
}

// The flat fills' row rule: a row starting on the last column is not drawn.
inline bool FlatRow(int& xs, int& xe, const ClipBounds& c) {
  if (xs >= c.xmax || xe < c.xmin) return false;
  if (xs < c.xmin) xs = c.xmin;
  if (xe > c.xmax) xe = c.xmax;
  return xe >= xs;
}

// An 8.8 accumulator along a row and its step.
struct RowValue {
  uint16_t acc, step;
};

// From a to b over the unclipped length; after a left cut of k pixels the
// start is a + (step * k) / 256 + 1 (modulo 256), the fraction one half.
inline RowValue StartRow(uint8_t a, uint8_t b, const RowSpan& r) {
  const int16_t step = Step88(a, b, r.len);
  uint8_t start = a;
  if (r.k > 0) start = static_cast<uint8_t>(a + ((int32_t{step} * r.k) >> 8) + 1);
  return {static_cast<uint16_t>(start * 256 + 128), static_cast<uint16_t>(step)};
}

}  // namespace fills_detail
