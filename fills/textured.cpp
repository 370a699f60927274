#include "fills/textured.h"

#include "fills/triangle.h"
#include "video/screen.h"

using namespace fills_detail;

bool FillTextured(int16_t x1, int16_t y1, int16_t u1, int16_t v1,
                  int16_t x2, int16_t y2, int16_t u2, int16_t v2,
                  int16_t x3, int16_t y3, int16_t u3, int16_t v3,
                  const uint8_t* texture) {
  const ClipBounds c = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(x1, y1, x2, y2, x3, y3, c, LastRow::Rejected, ylo, yhi)) return false;
  EdgeXUV(x1, y1, x2, y2, u1, v1, u2, v2);
  EdgeXUV(x2, y2, x3, y3, u2, v2, u3, v3);
  EdgeXUV(x3, y3, x1, y1, u3, v3, u1, v1);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], c, true, r)) continue;
    const RowValue u = StartRow(SpanStart.u[i], SpanEnd.u[i], r);
    const RowValue v = StartRow(SpanStart.v[i], SpanEnd.v[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t ua = u.acc, va = v.acc;
    for (int n = 0; n < r.count; ++n) {
      p[n] = texture[(va & 0xFF00u) | (ua >> 8)];
      ua = static_cast<uint16_t>(ua + u.step);
      va = static_cast<uint16_t>(va + v.step);
    }
  }
  return true;
}

bool FillTexturedShaded(int16_t x1, int16_t y1, int16_t u1, int16_t v1,
                        int16_t x2, int16_t y2, int16_t u2, int16_t v2,
                        int16_t x3, int16_t y3, int16_t u3, int16_t v3,
                        int16_t shade, const uint8_t* texture, const uint8_t* shadeTable) {
  const ClipBounds c = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(x1, y1, x2, y2, x3, y3, c, LastRow::Drawn, ylo, yhi)) return false;
  EdgeXUV(x1, y1, x2, y2, u1, v1, u2, v2);
  EdgeXUV(x2, y2, x3, y3, u2, v2, u3, v3);
  EdgeXUV(x3, y3, x1, y1, u3, v3, u1, v1);
  // Only the shade's low byte selects a table column.
  const uint8_t* lit = shadeTable + static_cast<uint8_t>(shade);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], c, true, r)) continue;
    const RowValue u = StartRow(SpanStart.u[i], SpanEnd.u[i], r);
    const RowValue v = StartRow(SpanStart.v[i], SpanEnd.v[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t ua = u.acc, va = v.acc;
    for (int n = 0; n < r.count; ++n) {
      p[n] = lit[texture[(va & 0xFF00u) | (ua >> 8)] * 256u];
      ua = static_cast<uint16_t>(ua + u.step);
      va = static_cast<uint16_t>(va + v.step);
    }
  }
  return true;
}

bool FillTexturedGouraud(int16_t x1, int16_t y1, int16_t u1, int16_t v1, int16_t s1,
                         int16_t x2, int16_t y2, int16_t u2, int16_t v2, int16_t s2,
                         int16_t x3, int16_t y3, int16_t u3, int16_t v3, int16_t s3,
                         const uint8_t* texture, const uint8_t* shadeTable) {
  const ClipBounds c = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(x1, y1, x2, y2, x3, y3, c, LastRow::Drawn, ylo, yhi)) return false;
  EdgeXUVS(x1, y1, x2, y2, u1, v1, u2, v2, s1, s2);
  EdgeXUVS(x2, y2, x3, y3, u2, v2, u3, v3, s2, s3);
  EdgeXUVS(x3, y3, x1, y1, u3, v3, u1, v1, s3, s1);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], c, true, r)) continue;
    const RowValue u = StartRow(SpanStart.u[i], SpanEnd.u[i], r);
    const RowValue v = StartRow(SpanStart.v[i], SpanEnd.v[i], r);
    const RowValue s = StartRow(SpanStart.s[i], SpanEnd.s[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t ua = u.acc, va = v.acc, sa = s.acc;
    for (int n = 0; n < r.count; ++n) {
      const unsigned texel = texture[(va & 0xFF00u) | (ua >> 8)];
      p[n] = shadeTable[texel * 256u + (sa >> 8)];
      ua = static_cast<uint16_t>(ua + u.step);
      va = static_cast<uint16_t>(va + v.step);
      sa = static_cast<uint16_t>(sa + s.step);
    }
  }
  return true;
}

bool FillTexturedEnv(int16_t x1, int16_t y1, int16_t u1, int16_t v1, int16_t envU1, int16_t envV1,
                     int16_t x2, int16_t y2, int16_t u2, int16_t v2, int16_t envU2, int16_t envV2,
                     int16_t x3, int16_t y3, int16_t u3, int16_t v3, int16_t envU3, int16_t envV3,
                     const uint8_t* texture, const uint8_t* envMap, const uint8_t* shadeTable) {
  const ClipBounds c = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(x1, y1, x2, y2, x3, y3, c, LastRow::Rejected, ylo, yhi)) return false;
  EdgeXUVEnv(x1, y1, x2, y2, u1, v1, u2, v2, envU1, envV1, envU2, envV2);
  EdgeXUVEnv(x2, y2, x3, y3, u2, v2, u3, v3, envU2, envV2, envU3, envV3);
  EdgeXUVEnv(x3, y3, x1, y1, u3, v3, u1, v1, envU3, envV3, envU1, envV1);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], c, true, r)) continue;
    const RowValue u = StartRow(SpanStart.u[i], SpanEnd.u[i], r);
    const RowValue v = StartRow(SpanStart.v[i], SpanEnd.v[i], r);
    const RowValue eu = StartRow(SpanStart.envU[i], SpanEnd.envU[i], r);
    const RowValue ev = StartRow(SpanStart.envV[i], SpanEnd.envV[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t ua = u.acc, va = v.acc, eua = eu.acc, eva = ev.acc;
    for (int n = 0; n < r.count; ++n) {
      const unsigned texel = texture[(va & 0xFF00u) | (ua >> 8)];
      const unsigned level = envMap[(eua & 0xFF00u) | (eva >> 8)];
      p[n] = shadeTable[texel * 256u + level];
      ua = static_cast<uint16_t>(ua + u.step);
      va = static_cast<uint16_t>(va + v.step);
      eua = static_cast<uint16_t>(eua + eu.step);
      eva = static_cast<uint16_t>(eva + ev.step);
    }
  }
  return true;
}
