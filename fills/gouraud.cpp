#include "fills/gouraud.h"

#include "fills/triangle.h"
#include "video/screen.h"

using namespace fills_detail;

bool FillGouraud(int16_t x1, int16_t y1, int16_t c1, int16_t x2, int16_t y2, int16_t c2,
                 int16_t x3, int16_t y3, int16_t c3) {
  const ClipBounds c = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(x1, y1, x2, y2, x3, y3, c, LastRow::Drawn, ylo, yhi)) return false;
  EdgeXS(x1, y1, c1, x2, y2, c2);
  EdgeXS(x2, y2, c2, x3, y3, c3);
  EdgeXS(x3, y3, c3, x1, y1, c1);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], c, true, r)) continue;
    const RowValue s = StartRow(SpanStart.s[i], SpanEnd.s[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t acc = s.acc;
    for (int n = 0; n < r.count; ++n) {
      p[n] = static_cast<uint8_t>(acc >> 8);
      acc = static_cast<uint16_t>(acc + s.step);
    }
  }
  return true;
}

bool FillGouraudMix(int16_t x1, int16_t y1, int16_t c1, int16_t x2, int16_t y2, int16_t c2,
                    int16_t x3, int16_t y3, int16_t c3,
                    const uint8_t* mixTable, const uint8_t* shadeTable) {
  const ClipBounds c = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(x1, y1, x2, y2, x3, y3, c, LastRow::Rejected, ylo, yhi)) return false;
  EdgeXS(x1, y1, c1, x2, y2, c2);
  EdgeXS(x2, y2, c2, x3, y3, c3);
  EdgeXS(x3, y3, c3, x1, y1, c1);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], c, false, r)) continue;
    const RowValue s = StartRow(SpanStart.s[i], SpanEnd.s[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t acc = s.acc;
    for (int n = 0; n < r.count; ++n) {
      const unsigned shade = acc >> 8;
      const unsigned m = mixTable[p[n] * 256u + shade];
      p[n] = shadeTable[m * 256u + shade];
      acc = static_cast<uint16_t>(acc + s.step);
    }
  }
  return true;
}
