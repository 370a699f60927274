/*
 * Shades a triangle smoothly from its corner values, writing the shade itself or using it to blend
 * with the screen. EdgeXS carries the shade down the sides into the shared edge tables; for each
 * row ClipRow then trims the columns and StartRow turns the two end shades into an accumulator and
 * step. The walks must come before the row loop, which reads what they stored.
 */
#include "fills/gouraud.h"

#include "fills/triangle.h"
#include "video/screen.h"

using namespace fills_detail;

bool FillGouraud(const FillVertex& a, const FillVertex& b, const FillVertex& c) {
  constexpr FillRules rules = RulesOf(FillKind::Gouraud);
  // EdgeXS and ClipRow are fixed choices in this body, so a changed RulesOf entry stops the build
  // instead of leaving the rules and the drawing at odds.
  static_assert(!rules.flatRows && rules.horizontal == Horizontal::Up);  // the walker and rows below
  const ClipBounds clip = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(a, b, c, clip, rules.lastRow, ylo, yhi)) return false;
  EdgeXS(a.x, a.y, a.s, b.x, b.y, b.s);
  EdgeXS(b.x, b.y, b.s, c.x, c.y, c.s);
  EdgeXS(c.x, c.y, c.s, a.x, a.y, a.s);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], clip, rules.lastColumnDrawn, r)) continue;
    const RowValue s = StartRow(SpanStart.s[i], SpanEnd.s[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t acc = s.acc;
    for (int n = 0; n < r.count; ++n) {
      // Shades 10 to 20 over 5 pixels give a step of 512 and a start of 2688, so the row reads 10,
      // 12, 14, 16, 18: the step divides by the length, and the end value is not reached. Falling
      // shades work through 16-bit wrap-around.
      p[n] = static_cast<uint8_t>(acc >> 8);
      acc = static_cast<uint16_t>(acc + s.step);
    }
  }
  return true;
}

bool FillGouraudMix(const FillVertex& a, const FillVertex& b, const FillVertex& c, const uint8_t* mixTable,
                    const uint8_t* shadeTable) {
  constexpr FillRules rules = RulesOf(FillKind::GouraudMix);
  static_assert(!rules.flatRows && rules.horizontal == Horizontal::Up);  // the walker and rows below
  const ClipBounds clip = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(a, b, c, clip, rules.lastRow, ylo, yhi)) return false;
  EdgeXS(a.x, a.y, a.s, b.x, b.y, b.s);
  EdgeXS(b.x, b.y, b.s, c.x, c.y, c.s);
  EdgeXS(c.x, c.y, c.s, a.x, a.y, a.s);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    // Unlike in FillGouraud, a row starting on the window's last column is skipped here.
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], clip, rules.lastColumnDrawn, r)) continue;
    const RowValue s = StartRow(SpanStart.s[i], SpanEnd.s[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t acc = s.acc;
    for (int n = 0; n < r.count; ++n) {
      const unsigned shade = acc >> 8;
      const unsigned m = mixTable[p[n] * 256u + shade];
      // The old pixel has to be read before this write, and the same shade picks the column in
      // both tables.
      p[n] = shadeTable[m * 256u + shade];
      acc = static_cast<uint16_t>(acc + s.step);
    }
  }
  return true;
}
