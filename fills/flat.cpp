/*
 * Paints a triangle row by row with one value for the whole face, either stored directly or
 * blended with the screen through two tables. TriangleRows settles the row range first; three edge
 * walks then leave each row's end columns in the shared SpanStart and SpanEnd, which the row loop
 * reads back, so one fill must finish before another begins.
 */
#include "fills/flat.h"

#include <cstring>

#include "fills/triangle.h"
#include "video/screen.h"

using namespace fills_detail;

bool FillFlat(const FillVertex& a, const FillVertex& b, const FillVertex& c, int16_t colour) {
  constexpr FillRules rules = RulesOf(FillKind::Flat);
  static_assert(rules.flatRows);  // the row loop below
  const ClipBounds clip = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(a, b, c, clip, rules.lastRow, ylo, yhi)) return false;
  EdgeXInto(SpanStart.x, SpanEnd.x, a.x, a.y, b.x, b.y, rules.horizontal);
  EdgeXInto(SpanStart.x, SpanEnd.x, b.x, b.y, c.x, c.y, rules.horizontal);
  EdgeXInto(SpanStart.x, SpanEnd.x, c.x, c.y, a.x, a.y, rules.horizontal);
  const uint8_t value = static_cast<uint8_t>(colour);
  for (int y = ylo; y <= yhi; ++y) {
    int xs = SpanStart.x[SpanIndex(y)];
    int xe = SpanEnd.x[SpanIndex(y)];
    // A row whose start lies right of its end, as when the corners are wound the other way, is
    // dropped here, so memset gets a length of at least 1. In a window of columns 0..319, a row
    // -5..3 becomes 0..3, four bytes.
    if (!FlatRow(xs, xe, clip)) continue;
    std::memset(DrawTarget + RowOffset[y] + xs, value, static_cast<size_t>(xe - xs + 1));
  }
  return true;
}

bool FillFlatMix(const FillVertex& a, const FillVertex& b, const FillVertex& c, int16_t shade,
                 const uint8_t* mixTable, const uint8_t* shadeTable) {
  constexpr FillRules rules = RulesOf(FillKind::FlatMix);
  static_assert(rules.flatRows);  // the row loop below
  const ClipBounds clip = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(a, b, c, clip, rules.lastRow, ylo, yhi)) return false;
  EdgeXInto(SpanStart.x, SpanEnd.x, a.x, a.y, b.x, b.y, rules.horizontal);
  EdgeXInto(SpanStart.x, SpanEnd.x, b.x, b.y, c.x, c.y, rules.horizontal);
  EdgeXInto(SpanStart.x, SpanEnd.x, c.x, c.y, a.x, a.y, rules.horizontal);
  // Only the shade's low byte selects a table column.
  const unsigned s = static_cast<uint8_t>(shade);
  const uint8_t* mix = mixTable + s;
  const uint8_t* lit = shadeTable + s;
  for (int y = ylo; y <= yhi; ++y) {
    int xs = SpanStart.x[SpanIndex(y)];
    int xe = SpanEnd.x[SpanIndex(y)];
    if (!FlatRow(xs, xe, clip)) continue;
    uint8_t* p = DrawTarget + RowOffset[y];
    // A screen value of 10 with shade 5 reads mixTable byte 10*256 + 5 = 2565; if that holds 20,
    // the pixel becomes shadeTable byte 20*256 + 5 = 5125.
    for (int x = xs; x <= xe; ++x) p[x] = lit[mix[p[x] * 256u] * 256u];
  }
  return true;
}
