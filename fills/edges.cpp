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

inline int16_t IntPart(uint32_t acc) { return static_cast<int16_t>(static_cast<int32_t>(acc) >> 16); }
inline uint8_t IntPartByte(uint32_t acc) { return static_cast<uint8_t>(acc >> 16); }

// 8.8 start of an edge value: the value plus one half in 16 bits.
inline uint16_t Start88(int a) { return static_cast<uint16_t>((static_cast<uint32_t>(a) << 8) + 128u); }

// Walks x alone into table rows first..first+n-1.
inline void WalkX(int16_t* out, int xa, int xb, int n) {
  const uint32_t step = Step1616(xa, xb, n);
  uint32_t acc = Start1616(xa);
  for (int i = 0; i < n; ++i) {
    out[i] = IntPart(acc);
    acc += step;
  }
}

// Walks a value kept modulo 256 in 16.16.
inline void WalkByte(uint8_t* out, int a, int b, int n) {
  const uint32_t step = Step1616(a, b, n);
  uint32_t acc = Start1616(a);
  for (int i = 0; i < n; ++i) {
    out[i] = IntPartByte(acc);
    acc += step;
  }
}

// Walks a shade in 8.8 over n rows.
inline void WalkShade(uint8_t* out, int a, int b, int n) {
  const uint16_t step = static_cast<uint16_t>(Step88(a, b, n));
  uint16_t acc = Start88(a);
  for (int i = 0; i < n; ++i) {
    out[i] = static_cast<uint8_t>(acc >> 8);
    acc = static_cast<uint16_t>(acc + step);
  }
}

}  // namespace

void EdgeX(int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  EdgeTable* t = &SpanStart;
  if (ya > yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    t = &SpanEnd;
  }
  int first;
  const int n = LimitRows(ya, yb, first);
  if (n < 1) return;
  WalkX(t->x + first, xa, xb, n);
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
  WalkX(t->x + first, xa, xb, n);
  WalkShade(t->s + first, sa, sb, n);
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
  WalkX(t->x + first, xa, xb, n);
  WalkByte(t->u + first, ua, ub, n);
  WalkByte(t->v + first, va, vb, n);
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
  WalkX(t->x + first, xa, xb, n);
  WalkByte(t->u + first, ua, ub, n);
  WalkShade(t->s + first, sa, sb, n);
  // v runs in single-precision floating point, the coprocessor's working
  // precision, accumulated by repeated addition and rounded to nearest.
  const float step = static_cast<float>(vb - va) / static_cast<float>(n);
  float v = static_cast<float>(va);
  uint8_t* out = t->v + first;
  for (int i = 0; i < n; ++i) {
    out[i] = static_cast<uint8_t>(std::lrint(v));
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
  WalkX(t->x + first, xa, xb, n);
  WalkByte(t->u + first, ua, ub, n);
  WalkByte(t->v + first, va, vb, n);
  WalkByte(t->envU + first, envUa, envUb, n);
  WalkByte(t->envV + first, envVa, envVb, n);
}
