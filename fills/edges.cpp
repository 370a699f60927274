#include "fills/edges.h"

#include <cmath>
#include <cstring>
#include <utility>

EdgeTable SpanStart;
EdgeTable SpanEnd;

void InitFills() {
  std::memset(&SpanStart, 0, sizeof SpanStart);
  std::memset(&SpanEnd, 0, sizeof SpanEnd);
}

namespace {

// Limits an edge's rows to -447..447 (without adjusting its values: an edge
// reaching further is compressed into the remaining rows). Answers the number
// of rows and the table index of the first one.
inline int LimitRows(int ya, int yb, int& first) {
  if (ya <= SpanFirstRow) ya = SpanFirstRow + 1;
  if (yb >= SpanLastRow) yb = SpanLastRow - 1;
  first = SpanIndex(ya);
  return yb - ya + 1;
}

// 16.16 step over n rows: ((b - a) * 65536) / n, the product kept to 32 bits.
inline uint32_t Step1616(int a, int b, int n) {
  const int32_t scaled = static_cast<int32_t>(static_cast<uint32_t>(b - a) << 16);
  return static_cast<uint32_t>(scaled / n);
}

// 16.16 start: the value plus one half.
inline uint32_t Start1616(int a) { return (static_cast<uint32_t>(a) << 16) + 32768u; }

// Nearest integer of a float, halves to even, as lrint does in the default
// rounding mode: adding and taking away 1.5 * 2^23 rounds any value below
// 2^22 in size; larger ones (never an edge's texture row) take the library.
inline long RoundFloat(float v) {
  constexpr float Shift = 12582912.0f;  // 1.5 * 2^23
  if (v > -4194304.0f && v < 4194304.0f) return static_cast<long>((v + Shift) - Shift);
  return std::lrint(v);
}

inline int16_t IntPart(uint32_t acc) { return static_cast<int16_t>(static_cast<int32_t>(acc) >> 16); }
inline uint8_t IntPartByte(uint32_t acc) { return static_cast<uint8_t>(acc >> 16); }

// 8.8 start of an edge value: the value plus one half in 16 bits.
inline uint16_t Start88(int a) { return static_cast<uint16_t>((static_cast<uint32_t>(a) << 8) + 128u); }

// The rows of an edge that a fill can read: the fills only look at the rows of
// the clip window, so an edge's other rows are stepped over, not written.
// Every accumulator below steps by plain additions that wrap, so starting at
// row k with start + k * step gives exactly the values of walking there.
struct EdgeRows {
  int n;      // rows of the whole edge
  int skip;   // rows before the first one written
  int count;  // rows written
};

inline EdgeRows VisibleRows(int first, int n) {
  const int lo = SpanIndex(ClipRect.ymin), hi = SpanIndex(ClipRect.ymax);
  EdgeRows r{n, 0, 0};
  r.skip = first < lo ? lo - first : 0;
  const int last = first + n - 1 < hi ? first + n - 1 : hi;
  r.count = last - (first + r.skip) + 1;
  if (r.count < 0) r.count = 0;
  return r;
}

// Walks x alone into table rows first..first+n-1.
inline void WalkX(int16_t* out, int xa, int xb, const EdgeRows& r) {
  const uint32_t step = Step1616(xa, xb, r.n);
  uint32_t acc = Start1616(xa) + static_cast<uint32_t>(r.skip) * step;
  for (int i = r.skip; i < r.skip + r.count; ++i) {
    out[i] = IntPart(acc);
    acc += step;
  }
}

// Walks a value kept modulo 256 in 16.16.
inline void WalkByte(uint8_t* out, int a, int b, const EdgeRows& r) {
  const uint32_t step = Step1616(a, b, r.n);
  uint32_t acc = Start1616(a) + static_cast<uint32_t>(r.skip) * step;
  for (int i = r.skip; i < r.skip + r.count; ++i) {
    out[i] = IntPartByte(acc);
    acc += step;
  }
}

// Walks a shade in 8.8 over n rows.
inline void WalkShade(uint8_t* out, int a, int b, const EdgeRows& r) {
  const uint16_t step = static_cast<uint16_t>(Step88(a, b, r.n));
  uint16_t acc = static_cast<uint16_t>(Start88(a) + static_cast<uint32_t>(r.skip) * step);
  for (int i = r.skip; i < r.skip + r.count; ++i) {
    out[i] = static_cast<uint8_t>(acc >> 8);
    acc = static_cast<uint16_t>(acc + step);
  }
}

}  // namespace

void EdgeXInto(int16_t* downX, int16_t* upX, int16_t xa, int16_t ya, int16_t xb, int16_t yb,
               Horizontal horizontal) {
  int16_t* out = downX;
  if (horizontal == Horizontal::Down ? ya > yb : ya >= yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    out = upX;
  }
  int first;
  const int n = LimitRows(ya, yb, first);
  if (n < 1) return;
  WalkX(out + first, xa, xb, VisibleRows(first, n));
}

void EdgeX(int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  EdgeXInto(SpanStart.x, SpanEnd.x, xa, ya, xb, yb, Horizontal::Down);
}

void EdgeXS(int16_t xa, int16_t ya, int16_t sa, int16_t xb, int16_t yb, int16_t sb) {
  EdgeTable* t = &SpanStart;
  if (ya >= yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    std::swap(sa, sb);
    t = &SpanEnd;
  }
  int first;
  const int n = LimitRows(ya, yb, first);
  if (n < 1) return;
  const EdgeRows rows = VisibleRows(first, n);
  WalkX(t->x + first, xa, xb, rows);
  WalkShade(t->s + first, sa, sb, rows);
}

void EdgeXUV(int16_t xa, int16_t ya, int16_t xb, int16_t yb,
             int16_t ua, int16_t va, int16_t ub, int16_t vb) {
  EdgeTable* t = &SpanStart;
  if (ya >= yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    std::swap(ua, ub);
    std::swap(va, vb);
    t = &SpanEnd;
  }
  int first;
  const int n = LimitRows(ya, yb, first);
  if (n < 1) return;
  const EdgeRows rows = VisibleRows(first, n);
  WalkX(t->x + first, xa, xb, rows);
  WalkByte(t->u + first, ua, ub, rows);
  WalkByte(t->v + first, va, vb, rows);
}

void EdgeXUVS(int16_t xa, int16_t ya, int16_t xb, int16_t yb,
              int16_t ua, int16_t va, int16_t ub, int16_t vb, int16_t sa, int16_t sb) {
  EdgeTable* t = &SpanStart;
  if (ya >= yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    std::swap(ua, ub);
    std::swap(va, vb);
    std::swap(sa, sb);
    t = &SpanEnd;
  }
  int first;
  const int n = LimitRows(ya, yb, first);
  if (n < 1) return;
  const EdgeRows rows = VisibleRows(first, n);
  WalkX(t->x + first, xa, xb, rows);
  WalkByte(t->u + first, ua, ub, rows);
  WalkShade(t->s + first, sa, sb, rows);
  // v runs in single-precision floating point, the coprocessor's working
  // precision, accumulated by repeated addition and rounded to nearest.
  // The rows before the window are still accumulated one addition at a
  // time, since float sums depend on their order.
  const float step = static_cast<float>(vb - va) / static_cast<float>(n);
  float v = static_cast<float>(va);
  for (int i = 0; i < rows.skip; ++i) v += step;
  uint8_t* out = t->v + first;
  for (int i = rows.skip; i < rows.skip + rows.count; ++i) {
    out[i] = static_cast<uint8_t>(RoundFloat(v));
    v += step;
  }
}

void EdgeXUVEnv(int16_t xa, int16_t ya, int16_t xb, int16_t yb,
                int16_t ua, int16_t va, int16_t ub, int16_t vb,
                int16_t envUa, int16_t envVa, int16_t envUb, int16_t envVb) {
  EdgeTable* t = &SpanStart;
  if (ya >= yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    std::swap(ua, ub);
    std::swap(va, vb);
    std::swap(envUa, envUb);
    std::swap(envVa, envVb);
    t = &SpanEnd;
  }
  int first;
  const int n = LimitRows(ya, yb, first);
  if (n < 1) return;
  const EdgeRows rows = VisibleRows(first, n);
  WalkX(t->x + first, xa, xb, rows);
  WalkByte(t->u + first, ua, ub, rows);
  WalkByte(t->v + first, va, vb, rows);
  WalkByte(t->envU + first, envUa, envUb, rows);
  WalkByte(t->envV + first, envVa, envVb, rows);
}
