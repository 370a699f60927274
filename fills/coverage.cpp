#include "fills/coverage.h"

#include <algorithm>

#include "fills/edges.h"
#include "fills/triangle.h"

using namespace fills_detail;

namespace {

// x columns of their own, so a cover leaves SpanStart and SpanEnd as the
// last fill left them.
int16_t coverDown[SpanRows];
int16_t coverUp[SpanRows];

// The fill each cover rule stands for; its bounds rules are that fill's own.
constexpr FillKind FillOf(CoverRule rule) {
  switch (rule) {
    case CoverRule::Flat: return FillKind::Flat;
    case CoverRule::Gouraud: return FillKind::Gouraud;
    case CoverRule::Textured: return FillKind::Textured;
    case CoverRule::TexturedShaded: return FillKind::TexturedShaded;
    case CoverRule::TexturedGouraud: return FillKind::TexturedGouraud;
    case CoverRule::TexturedEnv: return FillKind::TexturedEnv;
  }
  return FillKind::Gouraud;
}

// Sets columns xs..xe (0 <= xs <= xe <= 319) of a mask row; answers the bits
// that were clear.
inline uint64_t MarkColumns(uint64_t* row, int xs, int xe) {
  const int w0 = xs >> 6, w1 = xe >> 6;
  const uint64_t head = ~uint64_t{0} << (xs & 63);
  const uint64_t tail = ~uint64_t{0} >> (63 - (xe & 63));
  if (w0 == w1) {
    const uint64_t m = head & tail;
    const uint64_t fresh = m & ~row[w0];
    row[w0] |= m;
    return fresh;
  }
  uint64_t fresh = head & ~row[w0];
  row[w0] |= head;
  for (int w = w0 + 1; w < w1; ++w) {
    fresh |= ~row[w];
    row[w] = ~uint64_t{0};
  }
  fresh |= tail & ~row[w1];
  row[w1] |= tail;
  return fresh;
}

// Whether columns xs..xe of a mask row are all set.
inline bool AllMarked(const uint64_t* row, int xs, int xe) {
  const int w0 = xs >> 6, w1 = xe >> 6;
  const uint64_t head = ~uint64_t{0} << (xs & 63);
  const uint64_t tail = ~uint64_t{0} >> (63 - (xe & 63));
  if (w0 == w1) return (row[w0] & head & tail) == (head & tail);
  if ((row[w0] & head) != head || (row[w1] & tail) != tail) return false;
  for (int w = w0 + 1; w < w1; ++w)
    if (row[w] != ~uint64_t{0}) return false;
  return true;
}

// Corners this close to the origin keep every edge's x between its ends (the
// 16.16 step of a difference under 2^15 cannot wrap), so a fill writes only
// inside the corners' bounding box.
constexpr int BoxSafe = 16383;

}  // namespace

CoverResult CoverTriangle(CoverRule rule, const FillVertex& a, const FillVertex& b, const FillVertex& c,
                          uint64_t* mask) {
  const ClipBounds clip = ClipRect;
  const FillRules rules = RulesOf(FillOf(rule));
  int ylo, yhi;
  if (!TriangleRows(a, b, c, clip, rules.lastRow, ylo, yhi)) return {false, false};
  // Inside what is marked already: nothing to walk and nothing to mark.
  const int left = std::min({a.x, b.x, c.x}), right = std::max({a.x, b.x, c.x});
  if (left >= -BoxSafe && right <= BoxSafe) {
    const int xlo = std::max<int>(left, clip.xmin), xhi = std::min<int>(right, clip.xmax);
    bool hidden = true;
    for (int y = ylo; y <= yhi && hidden; ++y) hidden = AllMarked(mask + y * CoverRowWords, xlo, xhi);
    if (hidden) return {true, false};
  }
  EdgeXInto(coverDown, coverUp, a.x, a.y, b.x, b.y, rules.horizontal);
  EdgeXInto(coverDown, coverUp, b.x, b.y, c.x, c.y, rules.horizontal);
  EdgeXInto(coverDown, coverUp, c.x, c.y, a.x, a.y, rules.horizontal);
  uint64_t fresh = 0;
  for (int y = ylo; y <= yhi; ++y) {
    int xs = coverDown[SpanIndex(y)], xe = coverUp[SpanIndex(y)];
    if (rules.flatRows) {
      if (!FlatRow(xs, xe, clip)) continue;
    } else {
      RowSpan r;
      if (!ClipRow(xs, xe, clip, rules.lastColumnDrawn, r)) continue;
      xs = r.xs;
      xe = r.xs + r.count - 1;
    }
    fresh |= MarkColumns(mask + y * CoverRowWords, xs, xe);
  }
  return {true, fresh != 0};
}
