#include "fills/flat.h"

#include <cstring>

#include "fills/triangle.h"
#include "video/screen.h"

using namespace fills_detail;

bool FillFlat(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
              int16_t colour) {
  const ClipBounds c = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(x1, y1, x2, y2, x3, y3, c, LastRow::Rejected, ylo, yhi)) return false;
  EdgeX(x1, y1, x2, y2);
  EdgeX(x2, y2, x3, y3);
  EdgeX(x3, y3, x1, y1);
  const uint8_t value = static_cast<uint8_t>(colour);
  for (int y = ylo; y <= yhi; ++y) {
    int xs = SpanStart.x[SpanIndex(y)];
    int xe = SpanEnd.x[SpanIndex(y)];
    if (!FlatRow(xs, xe, c)) continue;
    std::memset(DrawTarget + RowOffset[y] + xs, value, static_cast<size_t>(xe - xs + 1));
  }
  return true;
}

bool FillFlatMix(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                 int16_t shade, const uint8_t* mixTable, const uint8_t* shadeTable) {
  const ClipBounds c = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(x1, y1, x2, y2, x3, y3, c, LastRow::Rejected, ylo, yhi)) return false;
  EdgeX(x1, y1, x2, y2);
  EdgeX(x2, y2, x3, y3);
  EdgeX(x3, y3, x1, y1);
  // Only the shade's low byte selects a table column.
  const unsigned s = static_cast<uint8_t>(shade);
  const uint8_t* mix = mixTable + s;
  const uint8_t* lit = shadeTable + s;
  for (int y = ylo; y <= yhi; ++y) {
    int xs = SpanStart.x[SpanIndex(y)];
    int xe = SpanEnd.x[SpanIndex(y)];
    if (!FlatRow(xs, xe, c)) continue;
    uint8_t* p = DrawTarget + RowOffset[y];
    for (int x = xs; x <= xe; ++x) p[x] = lit[mix[p[x] * 256u] * 256u];
  }
  return true;
}
