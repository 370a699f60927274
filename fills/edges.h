// The per-row edge tables shared by every triangle fill, and the edge walkers
// that fill them.
//
// A triangle's three edges are walked into two tables: "down" edges (ya < yb)
// write SpanStart, "up" edges write SpanEnd. Each table has one entry per row
// from -448 to 448; only rows -447..447 are ever written. Each walker writes X
// and only the values it carries; other fields keep what earlier triangles
// left there.
#pragma once
#include <cstdint>

#include "video/clip.h"

constexpr int SpanFirstRow = -448;
constexpr int SpanLastRow = 448;
constexpr int SpanRows = SpanLastRow - SpanFirstRow + 1;  // 897

// Index of screen row y (-448..448) in the arrays of an EdgeTable.
constexpr int SpanIndex(int y) { return y - SpanFirstRow; }

struct EdgeTable {
  int16_t x[SpanRows];    // first (SpanStart) or last (SpanEnd) column of the row
  uint8_t u[SpanRows];    // texture column
  uint8_t v[SpanRows];    // texture row
  uint8_t s[SpanRows];    // shade or colour
  uint8_t envU[SpanRows]; // light-map row
  uint8_t envV[SpanRows]; // light-map column
};

extern EdgeTable SpanStart;
extern EdgeTable SpanEnd;

// Zeroes both edge tables; the graphics start-up calls it once.
void InitFills();

// Edge walkers: 16.16 x (and u, v, envU, envV) starting at the value plus one
// half; the shade in 8.8. EdgeX treats a horizontal edge as down (writes xa to
// SpanStart), the others treat it as up (write b's values to SpanEnd).
void EdgeX(int16_t xa, int16_t ya, int16_t xb, int16_t yb);

// Where a horizontal edge goes: EdgeX counts it as down, the walkers that
// carry values as up.
enum class Horizontal { Down, Up };
// The x walk of an edge alone, into the given down and up x columns (each
// SpanRows long, indexed by SpanIndex). EdgeX is this into SpanStart.x and
// SpanEnd.x with Horizontal::Down; the other walkers write x exactly as it
// does with Horizontal::Up.
void EdgeXInto(int16_t* downX, int16_t* upX, int16_t xa, int16_t ya, int16_t xb, int16_t yb,
               Horizontal horizontal);
void EdgeXS(int16_t xa, int16_t ya, int16_t sa, int16_t xb, int16_t yb, int16_t sb);
void EdgeXUV(int16_t xa, int16_t ya, int16_t xb, int16_t yb,
             int16_t ua, int16_t va, int16_t ub, int16_t vb);
// v is interpolated in floating point, stored rounded to nearest (ties to even).
void EdgeXUVS(int16_t xa, int16_t ya, int16_t xb, int16_t yb,
              int16_t ua, int16_t va, int16_t ub, int16_t vb, int16_t sa, int16_t sb);
void EdgeXUVEnv(int16_t xa, int16_t ya, int16_t xb, int16_t yb,
                int16_t ua, int16_t va, int16_t ub, int16_t vb,
                int16_t envUa, int16_t envVa, int16_t envUb, int16_t envVb);

// The 8.8 step of a value from a to b over len positions (len >= 1):
// ((b - a) * 2^23 / len) as a truncating 32-bit division (the product keeps
// its low 32 bits), then shifted right arithmetically by 15.
inline int16_t Step88(int32_t a, int32_t b, int32_t len) {
  const int32_t scaled = static_cast<int32_t>(static_cast<uint32_t>(b - a) << 23);
  return static_cast<int16_t>((scaled / len) >> 15);
}
