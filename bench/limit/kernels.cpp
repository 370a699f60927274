// The tight kernels: the renderer's work for one scene written as plain
// loops over compact arrays, each specialised at compile time for its
// drawing mode, with the fixed clip window and no dispatch, probes or
// checks in the loops. They follow the renderer's arithmetic exactly (the
// rounding, the 16.16 and 8.8 walks, the floating-point texture rows, the
// left-clip start, the quicksort's order of equal keys), so the pictures are
// the same byte for byte. Dots and lines are drawn by the project's own
// primitives.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "bench/limit/replay.h"
#include "engine3d/vecmath.h"
#include "fills/primitives.h"
#include "video/screen.h"

namespace {

constexpr int W = 320, H = 200;

// Vertices writes the fields its mode needs and leaves the rest as they were. tu and tv hold the
// vertex's own texture position or, in mode 4, the environment position; mode 8 needs both pairs
// at once and puts the environment in envU and envV.
struct KVert {
  int16_t sx, sy;
  int32_t depth;
  int16_t shade, tu, tv;
  uint8_t envU, envV;
};

struct KFace {
  int32_t key;
  uint32_t ref;  // mesh << 12 | face
};

// The table pointers lead into the RecordedScene and own nothing, so the scene has to outlive
// this. texture has one entry per face and out one per vertex.
struct KMesh {
  const RecordedMesh* r = nullptr;
  const uint8_t *shade = nullptr, *env = nullptr, *mix = nullptr;
  std::vector<const uint8_t*> texture;
  std::vector<KVert> out;
};

// ---- vertex pass -----------------------------------------------------------

inline int16_t Plus(int32_t v, int16_t c) {
  // The sum is kept modulo 65536, so a far-off corner wraps instead of being limited: 32700 + 160
  // gives -32676.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(c)));
}

template <bool Normal, bool Shade, bool EnvTex, bool EnvUV, bool VertexUV>
void Vertices(const RecordedMesh& r, KVert* out) {
  const Mat3 k = RotationMatrix(-r.cameraAngles.x * DegToRad, -r.cameraAngles.y * DegToRad,
                                -r.cameraAngles.z * DegToRad);
  const Mat3 m = RotationMatrix(r.roll * DegToRad, r.pitch * DegToRad, r.yaw * DegToRad);
  const double ox = r.posX, oy = r.posY, oz = r.posZ;
  const double cx = r.cameraPos.x, cy = r.cameraPos.y, cz = r.cameraPos.z;
  const double nearZ = r.nearZ, farZ = r.farZ, focal = r.focal;
  const SceneLight l0 = r.lights[0], l1 = r.lights[1];
  const MeshVertex* in = r.vertices.data();
  const int n = static_cast<int>(r.vertices.size());
  for (int i = 0; i < n; ++i) {
    const MeshVertex& a = in[i];
    KVert& s = out[i];
    const double x = a.x, y = a.y, z = a.z;
    const double w0 = ((m.m[0][0] * x + m.m[0][1] * y) + m.m[0][2] * z + ox) - cx;
    const double w1 = ((m.m[1][0] * x + m.m[1][1] * y) + m.m[1][2] * z + oy) - cy;
    const double w2 = ((m.m[2][0] * x + m.m[2][1] * y) + m.m[2][2] * z + oz) - cz;
    const double d = (k.m[2][0] * w0 + k.m[2][1] * w1) + k.m[2][2] * w2;
    if (nearZ < d && d < farZ) {
      s.sx = Plus(RoundToInt(((k.m[0][0] * w0 + k.m[0][1] * w1) + k.m[0][2] * w2) * focal / d), 160);
      s.sy = Plus(RoundToInt(((k.m[1][0] * w0 + k.m[1][1] * w1) + k.m[1][2] * w2) * focal / d), 100);
    } else {
      // The marker goes in sx alone and sy keeps its old value, so Collect has to test sx before
      // it uses the corner.
      s.sx = OutsideDepth;
    }
    s.depth = RoundToInt(d);
    if constexpr (Normal) {
      const double rx = a.nx / 65536.0, ry = a.ny / 65536.0, rz = a.nz / 65536.0;
      const double n0 = (m.m[0][0] * rx + m.m[0][1] * ry) + m.m[0][2] * rz;
      const double n1 = (m.m[1][0] * rx + m.m[1][1] * ry) + m.m[1][2] * rz;
      const double n2 = (m.m[2][0] * rx + m.m[2][1] * ry) + m.m[2][2] * rz;
      if constexpr (Shade) {
        // Each active light adds its dot product times 128, which may be negative. The sum is held
        // to 1..253: ambient 20 with a dot product of -0.5 gives -44 and so 1.
        double level = r.ambient;
        if (l0.active)
          level = ((l0.direction.x * n0 + l0.direction.y * n1) + l0.direction.z * n2) * 128.0 + level;
        if (l1.active)
          level = ((l1.direction.x * n0 + l1.direction.y * n1) + l1.direction.z * n2) * 128.0 + level;
        int32_t v = RoundToInt(level);
        v = v < 1 ? 1 : v > 253 ? 253 : v;
        s.shade = static_cast<int16_t>(v);
      }
      // Mode 4 stores the environment position in tu and tv so that it can share the plain
      // textured fill with mode 5. A unit normal moves it at most 127 from LightMapCentre on each
      // axis.
      if constexpr (EnvTex || EnvUV) {
        const int32_t eu = RoundToInt(n0 * 127.0) + LightMapCentre;
        const int32_t ev = RoundToInt(n1 * 127.0) + LightMapCentre;
        if constexpr (EnvTex) {
          s.tu = static_cast<int16_t>(eu);
          s.tv = static_cast<int16_t>(ev);
        } else {
          s.envU = static_cast<uint8_t>(eu);
          s.envV = static_cast<uint8_t>(ev);
        }
      }
    }
    if constexpr (VertexUV) {
      s.tu = a.u;
      s.tv = a.v;
    }
  }
}

void MeshVertices(const RecordedMesh& r, KVert* out) {
  // Each mode gets the outputs its fill reads. An unlisted mode writes nothing, so the corners
  // stay at the zeros set by the constructor and Collect drops the faces because all three sy are
  // equal.
  switch (r.drawMode) {
    case 0: case 1: case 2: case 3: case 9: case 10: Vertices<true, true, false, false, false>(r, out); break;
    case 4: Vertices<true, false, true, false, false>(r, out); break;
    case 5: Vertices<false, false, false, false, true>(r, out); break;
    case 6: case 7: Vertices<true, true, false, false, true>(r, out); break;
    case 8: Vertices<true, false, false, true, true>(r, out); break;
    default: break;
  }
}

inline bool Out(int16_t v, uint16_t limit) { return static_cast<uint16_t>(v) > limit; }

// Appends the mesh's visible faces; false when the list cannot take them all.
bool Collect(const KMesh& km, uint32_t meshIndex, KFace* list, int& count) {
  const RecordedMesh& r = *km.r;
  // The whole mesh is tested before the first write, so on false neither list nor count has
  // changed. Faces that would be culled below count too.
  if (count + r.faces.size() > SceneCapacity) return false;
  const KVert* sv = km.out.data();
  int n = count;
  const uint32_t faces = static_cast<uint32_t>(r.faces.size());
  for (uint32_t f = 0; f < faces; ++f) {
    const MeshFace& face = r.faces[f];
    const KVert &a = sv[face.a], &b = sv[face.b], &c = sv[face.c];
    if (a.sx == OutsideDepth || b.sx == OutsideDepth || c.sx == OutsideDepth) continue;
    if (Out(a.sx, 319) && Out(b.sx, 319) && Out(c.sx, 319)) continue;
    if (Out(a.sy, 199) && Out(b.sy, 199) && Out(c.sy, 199)) continue;
    if (a.sy == b.sy && b.sy == c.sy) continue;
    const int32_t ax = static_cast<int16_t>(b.sx - a.sx), ay = static_cast<int16_t>(b.sy - a.sy);
    const int32_t bx = static_cast<int16_t>(c.sx - a.sx), by = static_cast<int16_t>(c.sy - a.sy);
    // Keeps one winding and drops faces of zero area. With a (0,0), b (0,10), c (10,0) the test is
    // 0 < 100 and the face stays. Its edge a-b runs down the screen on the left, which is why the
    // fills take down as the left side and up as the right.
    if (!(ax * by < ay * bx)) continue;
    list[n].key = static_cast<int32_t>(static_cast<uint32_t>(a.depth) + static_cast<uint32_t>(b.depth) +
                                       static_cast<uint32_t>(c.depth));
    // The low 12 bits hold the face, so a mesh may have at most 4096 faces. Mesh 2, face 5 is
    // 8197.
    list[n].ref = meshIndex << 12 | f;
    ++n;
  }
  count = n;
  return true;
}

// ---- sort ------------------------------------------------------------------

void Sort(KFace* a, int lo, int hi) {
  // Quicksort into descending keys, farthest first: the left part by recursion, the right part by
  // going round the loop. Needs lo <= hi. Keys 5, 9, 7 have pivot 9; the first pass swaps 5 and 9,
  // the second 5 and 7, giving 9, 7, 5.
  while (true) {
    int i = lo, j = hi;
    const int32_t pivot = a[(lo + hi) / 2].key;
    do {
      while (a[i].key > pivot) ++i;
      while (a[j].key < pivot) --j;
      if (i <= j) {
        // Equal keys stay in place but both indices still move on; swapping them would change
        // which of two equally deep faces is painted last.
        if (a[i].key != a[j].key) {
          const KFace t = a[i];
          a[i] = a[j];
          a[j] = t;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (lo < j) Sort(a, lo, j);
    if (i >= hi) return;
    lo = i;
  }
}

// ---- edges -----------------------------------------------------------------

struct Rows {
  int n, skip, first, count;  // whole edge, rows stepped over, first row written, rows written
};

// Rows of an edge from ya down to yb (ya <= yb) after the -447..447 limit,
// and the part of them inside the window's rows.
inline bool EdgeRows(int ya, int yb, Rows& r) {
  if (ya <= -448) ya = -447;
  if (yb >= 448) yb = 447;
  r.n = yb - ya + 1;
  if (r.n < 1) return false;
  r.skip = ya < 0 ? -ya : 0;
  r.first = ya + r.skip;
  const int last = yb < H - 1 ? yb : H - 1;
  // Zero or negative when the edge lies outside the window: rows -10 to -5 give first 0, last -5
  // and count -4. Callers test it before walking.
  r.count = last - r.first + 1;
  return true;
}

// The divisor counts both end rows, so the walk stops a step short of b. From 0 to 10 over 11 rows
// the step is 655360 / 11 = 59578, and the last row holds 32768 + 10 * 59578 = 628548, which is 9.
inline uint32_t Step16(int a, int b, int n) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<uint32_t>(b - a) << 16) / n);
}
// An 8.8 step found with 15 more fraction bits that are then shifted off. Byte differences, within
// -255..255, fit the shift by 23. From 10 to 20 over 11 this gives 7626007 >> 15 = 232.
inline int16_t Step8(int32_t a, int32_t b, int32_t len) {
  return static_cast<int16_t>((static_cast<int32_t>(static_cast<uint32_t>(b - a) << 23) / len) >> 15);
}

inline void WalkX(int16_t* out, int a, int b, const Rows& r) {
  const uint32_t step = Step16(a, b, r.n);
  // The added half makes the shift by 16 round to nearest. One multiplication jumps over the
  // skipped rows; modulo 2^32 that equals adding the step skip times.
  uint32_t acc = (static_cast<uint32_t>(a) << 16) + 32768u + static_cast<uint32_t>(r.skip) * step;
  for (int y = r.first; y < r.first + r.count; ++y, acc += step) out[y] = static_cast<int16_t>(static_cast<int32_t>(acc) >> 16);
}
inline void WalkByte(uint8_t* out, int a, int b, const Rows& r) {
  const uint32_t step = Step16(a, b, r.n);
  uint32_t acc = (static_cast<uint32_t>(a) << 16) + 32768u + static_cast<uint32_t>(r.skip) * step;
  for (int y = r.first; y < r.first + r.count; ++y, acc += step) out[y] = static_cast<uint8_t>(acc >> 16);
}
inline void WalkShade(uint8_t* out, int a, int b, const Rows& r) {
  const uint16_t step = static_cast<uint16_t>(Step8(a, b, r.n));
  uint16_t acc = static_cast<uint16_t>((static_cast<uint32_t>(a) << 8) + 128u + static_cast<uint32_t>(r.skip) * step);
  for (int y = r.first; y < r.first + r.count; ++y, acc = static_cast<uint16_t>(acc + step))
    out[y] = static_cast<uint8_t>(acc >> 8);
}
inline void WalkFloatRow(uint8_t* out, int a, int b, const Rows& r) {
  const float step = static_cast<float>(b - a) / static_cast<float>(r.n);
  float v = static_cast<float>(a);
  // The skipped rows are added one by one because each float addition rounds; a single
  // multiplication could give a different texture row.
  for (int i = 0; i < r.skip; ++i) v += step;
  for (int y = r.first; y < r.first + r.count; ++y, v += step) {
    // This is 1.5 * 2^23: between -2^22 and 2^22 the sum lies where floats are whole numbers, so
    // adding and subtracting it rounds to nearest with ties to even, 2.5 to 2 and 3.5 to 4. The
    // compiler must not simplify the pair away, so relaxed float options would break it.
    constexpr float Shift = 12582912.0f;
    out[y] = static_cast<uint8_t>(v > -4194304.0f && v < 4194304.0f ? static_cast<long>((v + Shift) - Shift)
                                                                      : std::lrint(v));
  }
}

// What an edge carries besides x.
enum Carry { None, Shade, UV, UVShade, UVEnv };

struct Side {
  int16_t x[H];
  uint8_t u[H], v[H], s[H], eu[H], ev[H];
};
// Shared by the fills and not cleared between triangles: rows are valid just for the triangle
// whose edges were walked last, so Edges has to run before they are read.
Side down, up;

struct Corner {
  int x, y, u, v, s, eu, ev;
};

template <Carry C, bool FlatHorizontal>
inline void Edge(Corner a, Corner b) {
  Side* t = &down;
  // An edge that runs upwards is swapped, walked from its top and written to the other side. A
  // horizontal edge goes to down for flat fills and to up for the rest, which settles what its
  // single row holds.
  if (FlatHorizontal ? a.y > b.y : a.y >= b.y) {
    const Corner c = a;
    a = b;
    b = c;
    t = &up;
  }
  Rows r;
  if (!EdgeRows(a.y, b.y, r) || r.count <= 0) return;
  WalkX(t->x, a.x, b.x, r);
  if constexpr (C == Shade) WalkShade(t->s, a.s, b.s, r);
  if constexpr (C == UV || C == UVEnv) {
    WalkByte(t->u, a.u, b.u, r);
    WalkByte(t->v, a.v, b.v, r);
  }
  if constexpr (C == UVShade) {
    WalkByte(t->u, a.u, b.u, r);
    WalkShade(t->s, a.s, b.s, r);
    WalkFloatRow(t->v, a.v, b.v, r);
  }
  if constexpr (C == UVEnv) {
    WalkByte(t->eu, a.eu, b.eu, r);
    WalkByte(t->ev, a.ev, b.ev, r);
  }
}

// The set-up tests of every fill; LastRowDrawn: a triangle whose first row
// is the window's last is drawn.
template <bool LastRowDrawn>
inline bool TriRows(const KVert& a, const KVert& b, const KVert& c, int& ylo, int& yhi) {
  const int miny = std::min({a.sy, b.sy, c.sy}), maxy = std::max({a.sy, b.sy, c.sy});
  const int lo = miny < 0 ? 0 : miny, hi = maxy > H - 1 ? H - 1 : maxy;
  // Modes 3, 6 and 7 draw a triangle that starts on row 199; modes 2, 4, 5, 8, 9 and 10 leave it
  // out.
  if (LastRowDrawn ? lo > H - 1 : lo >= H - 1) return false;
  if (hi < 0 || lo > hi) return false;
  if (std::min({a.sx, b.sx, c.sx}) > W - 1 || std::max({a.sx, b.sx, c.sx}) < 0) return false;
  ylo = lo;
  yhi = hi;
  return true;
}

// One row clipped to the window: first column and number of columns to write, then the unclipped
// length and the columns cut off at the left, which RampOf needs to keep the slope of the whole
// row.
struct Span {
  int xs, count, len, k;
};

template <bool LastColumnDrawn>
inline bool RowOf(int xs, int xe, Span& r) {
  if (LastColumnDrawn ? xs > W - 1 : xs >= W - 1) return false;
  if (xe < 0) return false;
  // Taken before clipping: a row from -10 to 329 gives len 340, k 10, xs 0 and count 320. A row
  // whose ends cross is refused.
  r.len = xe - xs + 1;
  if (r.len < 1) return false;
  r.k = xs < 0 ? -xs : 0;
  r.xs = xs < 0 ? 0 : xs;
  r.count = (xe > W - 1 ? W - 1 : xe) - r.xs + 1;
  return r.count >= 1;
}

inline bool FlatRowOf(int& xs, int& xe) {
  if (xs >= W - 1 || xe < 0) return false;
  if (xs < 0) xs = 0;
  if (xe > W - 1) xe = W - 1;
  return xe >= xs;
}

struct Ramp {
  uint16_t acc, step;
};
inline Ramp RampOf(uint8_t a, uint8_t b, const Span& r) {
  const int16_t step = Step8(a, b, r.len);
  uint8_t start = a;
  // A row cut at the left starts further on by the whole part of step * k, plus 1. From 10 to 20
  // with len 11 and k 5: step 232, 1160 >> 8 = 4, start 15, acc 15 * 256 + 128 = 3968.
  if (r.k > 0) start = static_cast<uint8_t>(a + ((int32_t{step} * r.k) >> 8) + 1);
  return {static_cast<uint16_t>(start * 256 + 128), static_cast<uint16_t>(step)};
}

inline Corner C(const KVert& v) { return {v.sx, v.sy, v.tu, v.tv, v.shade, v.envU, v.envV}; }

// The order is part of the result: where two edges write the same side and row, the later one
// stands.
template <Carry Cr, bool FlatHorizontal>
inline void Edges(const KVert& a, const KVert& b, const KVert& c) {
  Edge<Cr, FlatHorizontal>(C(a), C(b));
  Edge<Cr, FlatHorizontal>(C(b), C(c));
  Edge<Cr, FlatHorizontal>(C(c), C(a));
}

// ---- fills -----------------------------------------------------------------

bool Flat(uint8_t* t, const KVert& a, const KVert& b, const KVert& c, uint8_t colour) {
  int ylo, yhi;
  if (!TriRows<false>(a, b, c, ylo, yhi)) return false;
  Edges<None, true>(a, b, c);
  for (int y = ylo; y <= yhi; ++y) {
    int xs = down.x[y], xe = up.x[y];
    if (FlatRowOf(xs, xe)) std::memset(t + y * W + xs, colour, static_cast<size_t>(xe - xs + 1));
  }
  return true;
}

bool FlatMix(uint8_t* t, const KVert& a, const KVert& b, const KVert& c, uint8_t shade, const uint8_t* mix,
             const uint8_t* lit) {
  int ylo, yhi;
  if (!TriRows<false>(a, b, c, ylo, yhi)) return false;
  Edges<None, true>(a, b, c);
  // With the shade added to both bases the loop needs just colour * 256: a background of 7 under
  // shade 40 reads mix at 7 * 256 + 40 = 1832.
  mix += shade;
  lit += shade;
  for (int y = ylo; y <= yhi; ++y) {
    int xs = down.x[y], xe = up.x[y];
    if (!FlatRowOf(xs, xe)) continue;
    uint8_t* p = t + y * W;
    for (int x = xs; x <= xe; ++x) p[x] = lit[mix[p[x] * 256u] * 256u];
  }
  return true;
}

template <bool Mix>
bool Gouraud(uint8_t* t, const KVert& a, const KVert& b, const KVert& c, const uint8_t* mix, const uint8_t* lit) {
  int ylo, yhi;
  if (!TriRows<!Mix>(a, b, c, ylo, yhi)) return false;
  Edges<Shade, false>(a, b, c);
  for (int y = ylo; y <= yhi; ++y) {
    Span r;
    if (!RowOf<!Mix>(down.x[y], up.x[y], r)) continue;
    const Ramp s = RampOf(down.s[y], up.s[y], r);
    uint8_t* p = t + y * W + r.xs;
    uint16_t acc = s.acc;
    for (int n = 0; n < r.count; ++n, acc = static_cast<uint16_t>(acc + s.step)) {
      if constexpr (Mix) {
        const unsigned sh = acc >> 8;
        p[n] = lit[mix[p[n] * 256u + sh] * 256u + sh];
      } else {
        p[n] = static_cast<uint8_t>(acc >> 8);
      }
    }
  }
  return true;
}

// Textured (Lit null), or textured lit by one shade.
template <bool Shaded>
bool Textured(uint8_t* t, const KVert& a, const KVert& b, const KVert& c, const uint8_t* tex, const uint8_t* lit) {
  int ylo, yhi;
  if (!TriRows<Shaded>(a, b, c, ylo, yhi)) return false;
  Edges<UV, false>(a, b, c);
  for (int y = ylo; y <= yhi; ++y) {
    Span r;
    if (!RowOf<true>(down.x[y], up.x[y], r)) continue;
    const Ramp u = RampOf(down.u[y], up.u[y], r), v = RampOf(down.v[y], up.v[y], r);
    uint8_t* p = t + y * W + r.xs;
    uint16_t ua = u.acc, va = v.acc;
    for (int n = 0; n < r.count; ++n) {
      // The high byte of va is already the texture row times 256: va 0x0380 and ua 0x05C0 give
      // 0x0305, row 3, column 5. Both wrap, so the index stays below 65536.
      const unsigned texel = tex[(va & 0xFF00u) | (ua >> 8)];
      if constexpr (Shaded) p[n] = lit[texel * 256u];
      else p[n] = static_cast<uint8_t>(texel);
      ua = static_cast<uint16_t>(ua + u.step);
      va = static_cast<uint16_t>(va + v.step);
    }
  }
  return true;
}

bool TexturedGouraud(uint8_t* t, const KVert& a, const KVert& b, const KVert& c, const uint8_t* tex,
                     const uint8_t* lit) {
  int ylo, yhi;
  if (!TriRows<true>(a, b, c, ylo, yhi)) return false;
  Edges<UVShade, false>(a, b, c);
  for (int y = ylo; y <= yhi; ++y) {
    Span r;
    if (!RowOf<true>(down.x[y], up.x[y], r)) continue;
    const Ramp u = RampOf(down.u[y], up.u[y], r), v = RampOf(down.v[y], up.v[y], r);
    const Ramp s = RampOf(down.s[y], up.s[y], r);
    uint8_t* p = t + y * W + r.xs;
    uint16_t ua = u.acc, va = v.acc, sa = s.acc;
    for (int n = 0; n < r.count; ++n) {
      p[n] = lit[tex[(va & 0xFF00u) | (ua >> 8)] * 256u + (sa >> 8)];
      ua = static_cast<uint16_t>(ua + u.step);
      va = static_cast<uint16_t>(va + v.step);
      sa = static_cast<uint16_t>(sa + s.step);
    }
  }
  return true;
}

bool TexturedEnv(uint8_t* t, const KVert& a, const KVert& b, const KVert& c, const uint8_t* tex,
                 const uint8_t* env, const uint8_t* lit) {
  int ylo, yhi;
  if (!TriRows<false>(a, b, c, ylo, yhi)) return false;
  Edges<UVEnv, false>(a, b, c);
  for (int y = ylo; y <= yhi; ++y) {
    Span r;
    if (!RowOf<true>(down.x[y], up.x[y], r)) continue;
    const Ramp u = RampOf(down.u[y], up.u[y], r), v = RampOf(down.v[y], up.v[y], r);
    const Ramp eu = RampOf(down.eu[y], up.eu[y], r), ev = RampOf(down.ev[y], up.ev[y], r);
    uint8_t* p = t + y * W + r.xs;
    uint16_t ua = u.acc, va = v.acc, eua = eu.acc, eva = ev.acc;
    for (int n = 0; n < r.count; ++n) {
      // The environment byte takes the place of the shade. Its u gives the high byte of the index
      // and its v the low one, the other way round from the texture.
      p[n] = lit[tex[(va & 0xFF00u) | (ua >> 8)] * 256u + env[(eua & 0xFF00u) | (eva >> 8)]];
      ua = static_cast<uint16_t>(ua + u.step);
      va = static_cast<uint16_t>(va + v.step);
      eua = static_cast<uint16_t>(eua + eu.step);
      eva = static_cast<uint16_t>(eva + ev.step);
    }
  }
  return true;
}

inline int16_t Average(int16_t a, int16_t b, int16_t c) {
  return static_cast<int16_t>(static_cast<int16_t>(a + b + c) / 3);
}

void Line(const KVert& a, const KVert& b, uint8_t colour) {
  if (ClipLine(a.sx, a.sy, b.sx, b.sy))
    DrawLine(ClippedLine.x1, ClippedLine.y1, ClippedLine.x2, ClippedLine.y2, colour);
}

// Answers 1 when the face counts as drawn.
int Fill(uint8_t* t, const KMesh& km, uint32_t f) {
  const RecordedMesh& m = *km.r;
  const MeshFace& face = m.faces[f];
  const KVert &a = km.out[face.a], &b = km.out[face.b], &c = km.out[face.c];
  const uint8_t* tex = km.texture[f];
  switch (m.drawMode) {
    case 0: {
      const bool one = m.colour != -1;
      PutPixel(a.sx, a.sy, static_cast<uint8_t>(one ? m.colour : a.shade));
      PutPixel(b.sx, b.sy, static_cast<uint8_t>(one ? m.colour : b.shade));
      PutPixel(c.sx, c.sy, static_cast<uint8_t>(one ? m.colour : c.shade));
      return 1;
    }
    case 1: {
      const bool one = m.colour != -1;
      Line(a, b, static_cast<uint8_t>(one ? m.colour : a.shade));
      Line(b, c, static_cast<uint8_t>(one ? m.colour : b.shade));
      Line(c, a, static_cast<uint8_t>(one ? m.colour : c.shade));
      return 1;
    }
    case 2:
      return Flat(t, a, b, c, static_cast<uint8_t>(m.colour != -1 ? m.colour : Average(a.shade, b.shade, c.shade)));
    case 3: return Gouraud<false>(t, a, b, c, nullptr, nullptr);
    case 4:
    case 5: return tex && Textured<false>(t, a, b, c, tex, nullptr);
    case 6:
      // A missing texture or table makes the face count as not drawn. The shade is added to the
      // table's base here, so the fill multiplies the texel by 256 and adds nothing.
      return tex && km.shade &&
             Textured<true>(t, a, b, c, tex, km.shade + static_cast<uint8_t>(Average(a.shade, b.shade, c.shade)));
    case 7: return tex && km.shade && TexturedGouraud(t, a, b, c, tex, km.shade);
    case 8: return tex && km.env && km.shade && TexturedEnv(t, a, b, c, tex, km.env, km.shade);
    case 9:
      return km.mix && km.shade &&
             FlatMix(t, a, b, c, static_cast<uint8_t>(Average(a.shade, b.shade, c.shade)), km.mix, km.shade);
    case 10: return km.mix && km.shade && Gouraud<true>(t, a, b, c, km.mix, km.shade);
    default: return 0;
  }
}

// ---- the hidden-face cover -------------------------------------------------

constexpr int MaskWords = 5;
// One bit per pixel, 5 * 64 = 320 to a row, set where a face painted later covers it. Bit 0 of a
// word is its leftmost pixel.
uint64_t mask[MaskWords * H];
int16_t coverDown[H], coverUp[H];

// Has to pick sides and walk x exactly as Edge does, or the mask would claim pixels the fill
// leaves open and a visible face would be lost.
template <bool FlatHorizontal>
inline void CoverEdge(int xa, int ya, int xb, int yb) {
  int16_t* out = coverDown;
  if (FlatHorizontal ? ya > yb : ya >= yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
    out = coverUp;
  }
  Rows r;
  if (EdgeRows(ya, yb, r) && r.count > 0) WalkX(out, xa, xb, r);
}

// Head keeps the pixels from xs to the end of its word and Tail those up to xe: Head(3) clears
// bits 0 to 2, Tail(5) keeps bits 0 to 5. The masking keeps the shift counts within 0..63, since a
// shift by 64 is undefined.
inline uint64_t Head(int xs) { return ~uint64_t{0} << (xs & 63); }
inline uint64_t Tail(int xe) { return ~uint64_t{0} >> (63 - (xe & 63)); }

// Needs 0 <= xs <= xe <= 319. For 60 to 130 it tests bits 60 to 63 of word 0, all of word 1 and
// bits 0 to 2 of word 2.
inline bool Marked(const uint64_t* row, int xs, int xe) {
  const int w0 = xs >> 6, w1 = xe >> 6;
  if (w0 == w1) return (row[w0] & Head(xs) & Tail(xe)) == (Head(xs) & Tail(xe));
  if ((row[w0] & Head(xs)) != Head(xs) || (row[w1] & Tail(xe)) != Tail(xe)) return false;
  for (int w = w0 + 1; w < w1; ++w)
    if (row[w] != ~uint64_t{0}) return false;
  return true;
}

// Sets the span and returns non-zero when at least one pixel was new. Bits of different words are
// merged, so the result is not a count.
inline uint64_t Mark(uint64_t* row, int xs, int xe) {
  const int w0 = xs >> 6, w1 = xe >> 6;
  if (w0 == w1) {
    const uint64_t m = Head(xs) & Tail(xe), fresh = m & ~row[w0];
    row[w0] |= m;
    return fresh;
  }
  uint64_t fresh = Head(xs) & ~row[w0];
  row[w0] |= Head(xs);
  for (int w = w0 + 1; w < w1; ++w) {
    fresh |= ~row[w];
    row[w] = ~uint64_t{0};
  }
  fresh |= Tail(xe) & ~row[w1];
  row[w1] |= Tail(xe);
  return fresh;
}

enum Fate : uint8_t { Rejected, Hidden, Shown };

template <bool FlatFill, bool LastRowDrawn>
Fate Cover(const KVert& a, const KVert& b, const KVert& c) {
  int ylo, yhi;
  if (!TriRows<LastRowDrawn>(a, b, c, ylo, yhi)) return Rejected;
  const int left = std::min({a.sx, b.sx, c.sx}), right = std::max({a.sx, b.sx, c.sx});
  // If the whole bounding box is covered, so is the face, and its edges need no walk. This relies
  // on spans staying between the corners: within these limits a difference is at most 32766, which
  // fits Step16's shift by 16, while wider ones can wrap and leave the box.
  if (left >= -16383 && right <= 16383) {
    const int xlo = left < 0 ? 0 : left, xhi = right > W - 1 ? W - 1 : right;
    bool hidden = true;
    for (int y = ylo; y <= yhi && hidden; ++y) hidden = Marked(mask + y * MaskWords, xlo, xhi);
    if (hidden) return Hidden;
  }
  CoverEdge<FlatFill>(a.sx, a.sy, b.sx, b.sy);
  CoverEdge<FlatFill>(b.sx, b.sy, c.sx, c.sy);
  CoverEdge<FlatFill>(c.sx, c.sy, a.sx, a.sy);
  uint64_t fresh = 0;
  for (int y = ylo; y <= yhi; ++y) {
    int xs = coverDown[y], xe = coverUp[y];
    if constexpr (FlatFill) {
      if (!FlatRowOf(xs, xe)) continue;
    } else {
      Span r;
      if (!RowOf<true>(xs, xe, r)) continue;
      xs = r.xs;
      xe = r.xs + r.count - 1;
    }
    fresh |= Mark(mask + y * MaskWords, xs, xe);
  }
  return fresh ? Shown : Hidden;
}

// Calls must go from the face painted last to the first, since each marks the mask for those
// beneath it. The template choices match the row and column rules of the mode's fill.
Fate CoverFace(const KMesh& km, uint32_t f) {
  const RecordedMesh& m = *km.r;
  const MeshFace& face = m.faces[f];
  const KVert &a = km.out[face.a], &b = km.out[face.b], &c = km.out[face.c];
  const uint8_t* tex = km.texture[f];
  switch (m.drawMode) {
    case 2: return Cover<true, false>(a, b, c);
    case 3: return Cover<false, true>(a, b, c);
    case 4: case 5: return tex ? Cover<false, false>(a, b, c) : Rejected;
    case 6: case 7: return tex && km.shade ? Cover<false, true>(a, b, c) : Rejected;
    case 8: return tex && km.env && km.shade ? Cover<false, false>(a, b, c) : Rejected;
    // Dots and lines leave gaps and the mixing modes read what is beneath, so these faces are
    // drawn without marking anything as covered.
    case 0: case 1: case 9: case 10: return Shown;
    default: return Rejected;
  }
}

}  // namespace

struct KernelReplay::State {
  const RecordedScene* rec = nullptr;
  std::vector<KMesh> meshes;
  std::vector<KFace> list = std::vector<KFace>(SceneCapacity);
  std::vector<Fate> fates = std::vector<Fate>(SceneCapacity);
};

// Keeps pointers into scene, which must outlive this object with its meshes and tables left in
// place.
KernelReplay::KernelReplay(const RecordedScene& scene) : s_(std::make_unique<State>()) {
  s_->rec = &scene;
  auto table = [&](int i) -> const uint8_t* { return i < 0 ? nullptr : scene.tables[i].data(); };
  for (const RecordedMesh& r : scene.meshes) {
    KMesh k;
    k.r = &r;
    k.shade = table(r.shadeTable);
    k.env = table(r.envMap);
    k.mix = table(r.mixTable);
    for (int t : r.faceTexture) k.texture.push_back(table(t));
    k.out.assign(r.vertices.size(), KVert{});
    s_->meshes.push_back(std::move(k));
  }
}

KernelReplay::~KernelReplay() = default;

void KernelReplay::Run(uint8_t* target, StageTimes& times) {
  State& s = *s_;
  const RecordedScene& rec = *s.rec;
  // Restores the picture under the faces so that repeated runs start alike, before the first clock
  // reading so that it stays out of the times.
  std::memcpy(target, rec.before.data(), rec.before.size());
  DrawTarget = target;  // for the dots and lines
  const double t0 = ThreadSeconds();
  int count = 0;
  for (uint32_t i = 0; i < s.meshes.size(); ++i) {
    KMesh& km = s.meshes[i];
    MeshVertices(*km.r, km.out.data());
    Collect(km, i, s.list.data(), count);
  }
  const double t1 = ThreadSeconds();
  if (rec.sort && count > 0) Sort(s.list.data(), 0, count - 1);
  const double t2 = ThreadSeconds();
  const KFace* list = s.list.data();
  // The cover pass runs from 64 faces on, with a pause of 0. It goes backwards through the paint
  // order to find what is hidden; the shown faces are then drawn forwards, so that later ones
  // overwrite earlier ones.
  if (count >= 64 && rec.hiddenPassPause == 0) {
    std::memset(mask, 0, sizeof mask);
    for (int i = count - 1; i >= 0; --i) s.fates[i] = CoverFace(s.meshes[list[i].ref >> 12], list[i].ref & 4095);
    for (int i = 0; i < count; ++i)
      if (s.fates[i] == Shown) Fill(target, s.meshes[list[i].ref >> 12], list[i].ref & 4095);
  } else {
    for (int i = 0; i < count; ++i) Fill(target, s.meshes[list[i].ref >> 12], list[i].ref & 4095);
  }
  const double t3 = ThreadSeconds();
  times.vertex += t1 - t0;
  times.sort += t2 - t1;
  times.draw += t3 - t2;
}
