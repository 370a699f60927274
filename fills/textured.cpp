/*
 * Maps a texture onto a triangle, plain or darkened by one shade, by a shade per corner or by a
 * second map. The four fills run alike: TriangleRows rejects or bounds the triangle, three edge
 * walks store row ends and their values in the shared edge tables, and each row is clipped and
 * stepped in 8.8. The two fills that interpolate light per pixel take eight pixels at a time and
 * finish the row singly; both loops must compute the same indices, or a seam would show within a
 * row.
 */
#include "fills/textured.h"

#include "fills/triangle.h"
#include "video/screen.h"

using namespace fills_detail;

namespace {

// Eight 16-bit accumulators of consecutive pixels: lane k holds start + k *
// step, and every lane steps by 8 * step, wrapping as a 16-bit register does.
typedef uint16_t Lanes __attribute__((vector_size(16)));

// With start 0x0A80 and step 0x0080 the lanes hold 0x0A80, 0x0B00, 0x0B80, 0x0C00 and so on, whose
// high bytes are 10, 11, 11, 12: the values a pixel-by-pixel loop would reach.
inline Lanes LaneRamp(uint16_t start, uint16_t step) {
  const Lanes k = {0, 1, 2, 3, 4, 5, 6, 7};
  return static_cast<uint16_t>(start) + k * step;
}
// The product is cut to 16 bits before it is spread over the lanes. A step of -1.0 is 0xFF00;
// eight times that is 0x7F800, cut to 0xF800, which is -8.0.
inline Lanes LaneStep(uint16_t step) { return Lanes{} + static_cast<uint16_t>(step * 8u); }

}  // namespace

bool FillTextured(const FillVertex& a, const FillVertex& b, const FillVertex& c, const uint8_t* texture) {
  constexpr FillRules rules = RulesOf(FillKind::Textured);
  static_assert(!rules.flatRows && rules.horizontal == Horizontal::Up);  // the walker and rows below
  const ClipBounds clip = ClipRect;
  int ylo, yhi;
  // A triangle whose first row in the window is the last one is rejected here and in
  // FillTexturedEnv, while the other two fills draw it.
  if (!TriangleRows(a, b, c, clip, rules.lastRow, ylo, yhi)) return false;
  EdgeXUV(a.x, a.y, b.x, b.y, a.u, a.v, b.u, b.v);
  EdgeXUV(b.x, b.y, c.x, c.y, b.u, b.v, c.u, c.v);
  EdgeXUV(c.x, c.y, a.x, a.y, c.u, c.v, a.u, a.v);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], clip, rules.lastColumnDrawn, r)) continue;
    // The step comes from the unclipped length, so clipping does not stretch the texture. For u
    // from 0 to 100 over 50 columns with 20 cut off on the left, the step is 512 and the first
    // pixel shown takes column 0 + 40 + 1 = 41.
    const RowValue u = StartRow(SpanStart.u[i], SpanEnd.u[i], r);
    const RowValue v = StartRow(SpanStart.v[i], SpanEnd.v[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t ua = u.acc, va = v.acc;
    for (int n = 0; n < r.count; ++n) {
      // The high byte of va already stands at row * 256, so it is masked rather than shifted. With
      // va = 0x0380 and ua = 0x0580 the index is 0x0305, row 3 and column 5. Both accumulators
      // wrap, which keeps the index within the 65536 bytes of the block.
      p[n] = texture[(va & 0xFF00u) | (ua >> 8)];
      ua = static_cast<uint16_t>(ua + u.step);
      va = static_cast<uint16_t>(va + v.step);
    }
  }
  return true;
}

bool FillTexturedShaded(const FillVertex& a, const FillVertex& b, const FillVertex& c, int16_t shade,
                        const uint8_t* texture, const uint8_t* shadeTable) {
  constexpr FillRules rules = RulesOf(FillKind::TexturedShaded);
  static_assert(!rules.flatRows && rules.horizontal == Horizontal::Up);  // the walker and rows below
  const ClipBounds clip = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(a, b, c, clip, rules.lastRow, ylo, yhi)) return false;
  EdgeXUV(a.x, a.y, b.x, b.y, a.u, a.v, b.u, b.v);
  EdgeXUV(b.x, b.y, c.x, c.y, b.u, b.v, c.u, c.v);
  EdgeXUV(c.x, c.y, a.x, a.y, c.u, c.v, a.u, a.v);
  // Only the shade's low byte selects a table column.
  const uint8_t* lit = shadeTable + static_cast<uint8_t>(shade);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], clip, rules.lastColumnDrawn, r)) continue;
    const RowValue u = StartRow(SpanStart.u[i], SpanEnd.u[i], r);
    const RowValue v = StartRow(SpanStart.v[i], SpanEnd.v[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t ua = u.acc, va = v.acc;
    for (int n = 0; n < r.count; ++n) {
      // lit already includes the shade column, so the texel only has to choose the row: texel 7
      // under shade 12 reads shadeTable byte 7*256 + 12 = 1804.
      p[n] = lit[texture[(va & 0xFF00u) | (ua >> 8)] * 256u];
      ua = static_cast<uint16_t>(ua + u.step);
      va = static_cast<uint16_t>(va + v.step);
    }
  }
  return true;
}

bool FillTexturedGouraud(const FillVertex& a, const FillVertex& b, const FillVertex& c, const uint8_t* texture,
                         const uint8_t* shadeTable) {
  constexpr FillRules rules = RulesOf(FillKind::TexturedGouraud);
  static_assert(!rules.flatRows && rules.horizontal == Horizontal::Up);  // the walker and rows below
  const ClipBounds clip = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(a, b, c, clip, rules.lastRow, ylo, yhi)) return false;
  // EdgeXUVS takes the shades last, after both corners' u and v, whereas EdgeXS puts each shade
  // beside its corner; a misplaced argument would still compile.
  EdgeXUVS(a.x, a.y, b.x, b.y, a.u, a.v, b.u, b.v, a.s, b.s);
  EdgeXUVS(b.x, b.y, c.x, c.y, b.u, b.v, c.u, c.v, b.s, c.s);
  EdgeXUVS(c.x, c.y, a.x, a.y, c.u, c.v, a.u, a.v, c.s, a.s);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], clip, rules.lastColumnDrawn, r)) continue;
    const RowValue u = StartRow(SpanStart.u[i], SpanEnd.u[i], r);
    const RowValue v = StartRow(SpanStart.v[i], SpanEnd.v[i], r);
    const RowValue s = StartRow(SpanStart.s[i], SpanEnd.s[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t ua = u.acc, va = v.acc, sa = s.acc;
    int n = 0;
    // Rows shorter than eight pixels skip the lane set-up and go straight to the single-pixel
    // loop.
    if (r.count >= 8) {
      const Lanes vu0 = LaneRamp(ua, u.step), vv0 = LaneRamp(va, v.step), vs0 = LaneRamp(sa, s.step);
      Lanes vu = vu0, vv = vv0, vs = vs0;
      const Lanes su = LaneStep(u.step), sv = LaneStep(v.step), ss = LaneStep(s.step);
      for (; n + 8 <= r.count; n += 8) {
        const Lanes ti = (vv & 0xFF00) | (vu >> 8);
        const Lanes si = vs >> 8;
        // Only the index arithmetic is done in lanes; the lookups go one by one, because each
        // texel must be fetched before its shade table row is known.
        for (int j = 0; j < 8; ++j) p[n + j] = shadeTable[texture[ti[j]] * 256u + si[j]];
        vu += su;
        vv += sv;
        vs += ss;
      }
      // Lane 0 now holds the value for pixel n, so the single-pixel loop carries on without a
      // jump. A row of 19 pixels runs two blocks for 0..15, and lane 0 then belongs to pixel 16.
      ua = vu[0];
      va = vv[0];
      sa = vs[0];
    }
    for (; n < r.count; ++n) {
      const unsigned texel = texture[(va & 0xFF00u) | (ua >> 8)];
      p[n] = shadeTable[texel * 256u + (sa >> 8)];
      ua = static_cast<uint16_t>(ua + u.step);
      va = static_cast<uint16_t>(va + v.step);
      sa = static_cast<uint16_t>(sa + s.step);
    }
  }
  return true;
}

bool FillTexturedEnv(const FillVertex& a, const FillVertex& b, const FillVertex& c, const uint8_t* texture,
                     const uint8_t* envMap, const uint8_t* shadeTable) {
  constexpr FillRules rules = RulesOf(FillKind::TexturedEnv);
  static_assert(!rules.flatRows && rules.horizontal == Horizontal::Up);  // the walker and rows below
  const ClipBounds clip = ClipRect;
  int ylo, yhi;
  if (!TriangleRows(a, b, c, clip, rules.lastRow, ylo, yhi)) return false;
  EdgeXUVEnv(a.x, a.y, b.x, b.y, a.u, a.v, b.u, b.v, a.envU, a.envV, b.envU, b.envV);
  EdgeXUVEnv(b.x, b.y, c.x, c.y, b.u, b.v, c.u, c.v, b.envU, b.envV, c.envU, c.envV);
  EdgeXUVEnv(c.x, c.y, a.x, a.y, c.u, c.v, a.u, a.v, c.envU, c.envV, a.envU, a.envV);
  for (int y = ylo; y <= yhi; ++y) {
    const int i = SpanIndex(y);
    RowSpan r;
    if (!ClipRow(SpanStart.x[i], SpanEnd.x[i], clip, rules.lastColumnDrawn, r)) continue;
    const RowValue u = StartRow(SpanStart.u[i], SpanEnd.u[i], r);
    const RowValue v = StartRow(SpanStart.v[i], SpanEnd.v[i], r);
    const RowValue eu = StartRow(SpanStart.envU[i], SpanEnd.envU[i], r);
    const RowValue ev = StartRow(SpanStart.envV[i], SpanEnd.envV[i], r);
    uint8_t* p = DrawTarget + RowOffset[y] + r.xs;
    uint16_t ua = u.acc, va = v.acc, eua = eu.acc, eva = ev.acc;
    int n = 0;
    if (r.count >= 8) {
      // Eight pixels' table indices at a time, in 16-bit lanes that wrap as
      // the accumulators do.
      const Lanes vu0 = LaneRamp(ua, u.step), vv0 = LaneRamp(va, v.step);
      const Lanes veu0 = LaneRamp(eua, eu.step), vev0 = LaneRamp(eva, ev.step);
      Lanes vu = vu0, vv = vv0, veu = veu0, vev = vev0;
      const Lanes su = LaneStep(u.step), sv = LaneStep(v.step), seu = LaneStep(eu.step), sev = LaneStep(ev.step);
      for (; n + 8 <= r.count; n += 8) {
        const Lanes ti = (vv & 0xFF00) | (vu >> 8);
        // The light map is indexed the other way round from the texture: envU gives the row in the
        // high byte and envV the column. Swapping them to match the line above would mirror the
        // lighting across the map's diagonal.
        const Lanes ei = (veu & 0xFF00) | (vev >> 8);
        for (int j = 0; j < 8; ++j) p[n + j] = shadeTable[texture[ti[j]] * 256u + envMap[ei[j]]];
        vu += su;
        vv += sv;
        veu += seu;
        vev += sev;
      }
      // All four accumulators must be taken back from lane 0; one left at its row start would make
      // the last pixels repeat the row's first values.
      ua = vu[0];
      va = vv[0];
      eua = veu[0];
      eva = vev[0];
    }
    // This draws the up to seven pixels left after the blocks, or the whole of a short row, with
    // the same index layout as the lanes.
    for (; n < r.count; ++n) {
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
