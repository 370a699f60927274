/*
 * Computes the maths, hashes, noise, 256 x 256 fields and palette ramps from which textures are
 * made, using its own series for sine, exponential and the like. Lattice coordinates are hashed
 * into values or gradients, blended into one octave of noise and summed over octaves. A Field can
 * then be blurred, normalised or shaded as a height map, and RampIndex turns a shade into a
 * palette index. The 2D noise tiles every 256 texels because cell indices are wrapped before
 * hashing. The changing state kept between calls is the gradient table, filled on first use, and
 * the state of each Rng.
 */
#include "gen_common.h"

#include <cmath>

namespace gen {

// ---- rounding and small helpers -------------------------------------------

int RoundInt(double v) { return static_cast<int>(std::nearbyint(v)); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A NaN fails both comparisons and comes back unchanged.
double Clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// t is not clamped, so values outside 0..1 extrapolate beyond a and b.
double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// The edges must differ, but e0 may be the larger, which gives a falling step: edges 1 and 0 with
// x = 0.25 give t = 0.75 and a result of about 0.84.
double Smoothstep(double e0, double e1, double x) {
  double t = Clampd((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

double Fract(double x) { return x - std::floor(x); }

// Finds the root one binary digit at a time in integers, so no precision is lost on large values.
// For v = 10, bit starts at 4, r becomes 4, then 3 when bit is 1, and 3 is returned. Zero shifts
// bit down to 0 and skips the main loop.
uint64_t ISqrt(uint64_t v) {
  uint64_t r = 0;
  uint64_t bit = uint64_t(1) << 62;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return r;
}

// 12 gives 3 and 13 gives 4, as the limit for r = 3 is 12. The sum r * r + r fits 64 bits even for
// the largest root.
uint64_t ISqrtRound(uint64_t v) {
  uint64_t r = ISqrt(v);
  // sqrt(v) >= r + 0.5  <=>  v >= r*r + r + 0.25  <=>  v > r*r + r (integers)
  return v > r * r + r ? r + 1 : r;
}

// ---- elementary functions ---------------------------------------------------

namespace {

constexpr double HalfPi = 1.57079632679489661923;
constexpr double Ln2 = 0.69314718055994530942;

// Taylor polynomials on |s| <= pi/4, Horner form.
double SinPoly(double s) {
  double s2 = s * s;
  double r = 1.0 / 355687428096000.0;  // 1/17!
  r = r * s2 - 1.0 / 1307674368000.0;  // 1/15!
  r = r * s2 + 1.0 / 6227020800.0;     // 1/13!
  r = r * s2 - 1.0 / 39916800.0;       // 1/11!
  r = r * s2 + 1.0 / 362880.0;         // 1/9!
  r = r * s2 - 1.0 / 5040.0;           // 1/7!
  r = r * s2 + 1.0 / 120.0;
  r = r * s2 - 1.0 / 6.0;
  r = r * s2;
  // Adding s last keeps the large leading term out of the rounding of the small corrections.
  return s + s * r;
}

double CosPoly(double s) {
  double s2 = s * s;
  double r = 1.0 / 6402373705728000.0;  // 1/18!
  r = r * s2 - 1.0 / 20922789888000.0;  // 1/16!
  r = r * s2 + 1.0 / 87178291200.0;     // 1/14!
  r = r * s2 - 1.0 / 479001600.0;       // 1/12!
  r = r * s2 + 1.0 / 3628800.0;         // 1/10!
  r = r * s2 - 1.0 / 40320.0;
  r = r * s2 + 1.0 / 720.0;
  r = r * s2 - 1.0 / 24.0;
  r = r * s2 + 0.5;
  return 1.0 - s2 * r;
}

}  // namespace

// Takes off whole turns, then quarter turns, to leave an s small enough for the polynomials. For x
// = 2, q is 1 and s is about 0.429, so the answer is CosPoly(0.429), about 0.909.
double Sin(double x) {
  double k = std::nearbyint(x / TwoPi);
  double r = x - k * TwoPi;
  double q = std::nearbyint(r / HalfPi);
  double s = r - q * HalfPi;
  // q lies in -2..2, and Wrap turns -1 into 3 and -2 into 2 to match the cases.
  int qi = Wrap(static_cast<int>(q), 4);
  switch (qi) {
    case 0: return SinPoly(s);
    case 1: return CosPoly(s);
    case 2: return -SinPoly(s);
    default: return -CosPoly(s);
  }
}

double Cos(double x) {
  double k = std::nearbyint(x / TwoPi);
  double r = x - k * TwoPi;
  double q = std::nearbyint(r / HalfPi);
  double s = r - q * HalfPi;
  int qi = Wrap(static_cast<int>(q), 4);
  switch (qi) {
    case 0: return CosPoly(s);
    case 1: return -SinPoly(s);
    case 2: return -CosPoly(s);
    default: return SinPoly(s);
  }
}

double SinDeg(double deg) { return Sin(deg * (Pi / 180.0)); }
double CosDeg(double deg) { return Cos(deg * (Pi / 180.0)); }

// Works on |x|, replaces values above 1 by their reciprocal, and halves the angle twice so that
// the series converges fast. For x = 1, y ends near 0.199, the tangent of pi/16, and the factor 4
// restores pi/4.
double Atan(double x) {
  bool neg = x < 0;
  if (neg) x = -x;
  bool inv = x > 1.0;
  if (inv) x = 1.0 / x;
  // Two halvings of the angle bring x below tan(pi/16).
  double y = x / (1.0 + std::sqrt(1.0 + x * x));
  y = y / (1.0 + std::sqrt(1.0 + y * y));
  double y2 = y * y;
  double sum = 0.0;
  // The integer division n / 2 alternates the signs: n = 1 gives +1, n = 3 gives -1/3, n = 5 gives
  // +1/5.
  for (int n = 27; n >= 1; n -= 2) sum = sum * y2 + ((n / 2) % 2 == 0 ? 1.0 : -1.0) / n;
  double r = 4.0 * y * sum;
  if (inv) r = HalfPi - r;
  return neg ? -r : r;
}

double Atan2(double y, double x) {
  if (x > 0) return Atan(y / x);
  // The quotient loses the quadrant, so half a turn is put back: y = 1, x = -1 gives -pi/4 + pi =
  // 3pi/4. A zero y gives +pi here.
  if (x < 0) return y >= 0 ? Atan(y / x) + Pi : Atan(y / x) - Pi;
  if (y > 0) return HalfPi;
  if (y < 0) return -HalfPi;
  return 0.0;
}

double Exp(double x) {
  // The limit keeps k within about 1010, so ldexp neither overflows nor reaches zero; very
  // negative inputs end at about 1e-304.
  x = Clampd(x, -700.0, 700.0);
  double k = std::nearbyint(x / Ln2);
  double r = x - k * Ln2;
  double sum = 1.0;
  // Nested form of the power series, 1 + r/1 * (1 + r/2 * (...)), which needs no factorials.
  for (int n = 22; n >= 1; --n) sum = 1.0 + sum * r / n;
  return std::ldexp(sum, static_cast<int>(k));
}

double Log(double x) {
  // Zero and negative inputs get a finite floor instead of minus infinity or NaN.
  if (x <= 0) return -745.0;
  int e = 0;
  double m = std::frexp(x, &e);
  // Moves m from 0.5..1 to about 0.707..1.414, centred on 1, so z stays below 0.172 in size and 13
  // terms suffice. For x = 8, m = 0.5 and e = 4 become 1 and 3, which leaves exactly 3 * Ln2.
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    e -= 1;
  }
  double z = (m - 1.0) / (m + 1.0);
  double z2 = z * z;
  double sum = 0.0;
  for (int n = 25; n >= 1; n -= 2) sum = sum * z2 + 1.0 / n;
  return 2.0 * z * sum + e * Ln2;
}

double Pow(double x, double y) {
  // This covers every exponent, so Pow(0, 0) is 0 as well.
  if (x <= 0) return 0.0;
  return Exp(y * Log(x));
}

// ---- hashing and random numbers ----------------------------------------------

uint32_t Hash32(uint32_t x) {
  // Each step can be undone modulo 2^32, so different inputs give different results; 0 maps to 0.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Hashing in stages makes the order of the coordinates count, so (1, 2) and (2, 1) are not tied to
// the same value.
uint32_t Hash2(int32_t x, int32_t y, uint32_t seed) {
  return Hash32(static_cast<uint32_t>(x) ^ Hash32(static_cast<uint32_t>(y) ^ Hash32(seed)));
}

uint32_t Hash3(int32_t x, int32_t y, int32_t z, uint32_t seed) {
  return Hash32(static_cast<uint32_t>(x) ^
                Hash32(static_cast<uint32_t>(y) ^ Hash32(static_cast<uint32_t>(z) ^ Hash32(seed))));
}

uint32_t Rng::Next() {
  // A SplitMix64 step: state only advances by a constant, and the mixing is done on a copy. The
  // number and order of draws therefore decide every later value.
  state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<uint32_t>(z >> 32);
}

double Rng::Unit() { return HashUnit(Next()); }

int Rng::Range(int lo, int hi) {
  // Both ends are included: 1 to 6 gives a span of 6. hi must not be below lo, as hi = lo - 1
  // would make the span 0 and the remainder undefined.
  uint32_t span = static_cast<uint32_t>(hi - lo + 1);
  return lo + static_cast<int>(Next() % span);
}

double Rng::Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }

// ---- periodic 2D noise ----------------------------------------------------------

namespace {

// Slope and curvature are zero at 0 and 1, so neighbouring noise cells join without creases.
double Quintic(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

struct Dir2 {
  double x, y;
};

// Sixteen unit gradient directions.
const Dir2* GradDirs() {
  static Dir2 dirs[16];
  static bool ready = false;
  if (!ready) {
    for (int i = 0; i < 16; ++i) {
      // The half step keeps the directions off the axes; the first is at 11.25 degrees.
      double a = (i + 0.5) * (TwoPi / 16.0);
      dirs[i] = {Cos(a), Sin(a)};
    }
    ready = true;
  }
  return dirs;
}

}  // namespace

// x and y count lattice cells, and px and py are the periods in cells, which must be positive.
// With px = 4, x = 3.5 blends corners 3 and 0, so the right edge meets the left.
double ValueNoise(double x, double y, int px, int py, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = Quintic(x - fx), ty = Quintic(y - fy);
  int x0 = Wrap(ix, px), x1 = Wrap(ix + 1, px);
  int y0 = Wrap(iy, py), y1 = Wrap(iy + 1, py);
  double a = HashUnit(Hash2(x0, y0, seed));
  double b = HashUnit(Hash2(x1, y0, seed));
  double c = HashUnit(Hash2(x0, y1, seed));
  double d = HashUnit(Hash2(x1, y1, seed));
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

double GradNoise(double x, double y, int px, int py, uint32_t seed) {
  const Dir2* dirs = GradDirs();
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double rx = x - fx, ry = y - fy;
  int x0 = Wrap(ix, px), x1 = Wrap(ix + 1, px);
  int y0 = Wrap(iy, py), y1 = Wrap(iy + 1, py);
  const Dir2& g00 = dirs[Hash2(x0, y0, seed) & 15];
  const Dir2& g10 = dirs[Hash2(x1, y0, seed) & 15];
  const Dir2& g01 = dirs[Hash2(x0, y1, seed) & 15];
  const Dir2& g11 = dirs[Hash2(x1, y1, seed) & 15];
  // Each corner adds its gradient times the offset from that corner, so the noise is 0 at every
  // lattice point.
  double n00 = g00.x * rx + g00.y * ry;
  double n10 = g10.x * (rx - 1.0) + g10.y * ry;
  double n01 = g01.x * rx + g01.y * (ry - 1.0);
  double n11 = g11.x * (rx - 1.0) + g11.y * (ry - 1.0);
  double tx = Quintic(rx), ty = Quintic(ry);
  // Blended unit gradients reach about 0.707 in mid-cell, so the factor stretches the range to
  // about -1..1.
  return 1.41421356 * Lerp(Lerp(n00, n10, tx), Lerp(n01, n11, tx), ty);
}

namespace {

// Octaves of a noise, each twice as fine as the one before and gain times as
// strong, averaged by their weights. term(amp, x, y, cells, seed) is one
// octave weighted by amp.
template <class Term>
double Fractal(double x, double y, int cells, int octaves, double gain, uint32_t seed, const Term& term) {
  double sum = 0.0, amp = 1.0, total = 0.0;
  int c = cells;
  for (int o = 0; o < octaves; ++o) {
    // Maps 256 texels to c whole cells, so each octave tiles; the changed seed keeps octaves from
    // repeating one pattern.
    sum += term(amp, x * c / 256.0, y * c / 256.0, c, seed + 1013u * o);
    total += amp;
    amp *= gain;
    c *= 2;
  }
  // Needs at least one octave, or this is 0 / 0. Three octaves at gain 0.5 divide by 1.75, which
  // keeps the range of a single octave.
  return sum / total;
}

}  // namespace

double FbmValue(double x, double y, int cells, int octaves, double gain, uint32_t seed) {
  return Fractal(x, y, cells, octaves, gain, seed,
                 [](double amp, double u, double v, int c, uint32_t s) { return amp * ValueNoise(u, v, c, c, s); });
}

double FbmGrad(double x, double y, int cells, int octaves, double gain, uint32_t seed) {
  return Fractal(x, y, cells, octaves, gain, seed,
                 [](double amp, double u, double v, int c, uint32_t s) { return amp * GradNoise(u, v, c, c, s); });
}

double FbmRidged(double x, double y, int cells, int octaves, double gain, uint32_t seed) {
  return Fractal(x, y, cells, octaves, gain, seed, [](double amp, double u, double v, int c, uint32_t s) {
    // Folding at zero turns the zero crossings into crests, and squaring narrows them: noise 0
    // gives 1, noise 0.5 or -0.5 gives 0.25.
    const double n = 1.0 - std::fabs(GradNoise(u, v, c, c, s));
    return amp * n * n;
  });
}

// Each cell holds one point placed by its hash; the search keeps the distances, in texels, to the
// nearest and second nearest.
CellResult Cellular(double x, double y, int cells, uint32_t seed, double jitter) {
  double size = 256.0 / cells;
  double lx = x / size, ly = y / size;
  int cx = static_cast<int>(std::floor(lx)), cy = static_cast<int>(std::floor(ly));
  CellResult res;
  res.f1 = 1e30;
  res.f2 = 1e30;
  // Two cells each way are searched because a jittered point in the next cell but one can still be
  // among the nearest two.
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      int gx = cx + dx, gy = cy + dy;
      // The hash takes the wrapped cell but the position takes the unwrapped one, so a point
      // repeats across the edge with the same id. With 8 cells, cell -1 looks like cell 7 yet lies
      // left of 0.
      int wx = Wrap(gx, cells), wy = Wrap(gy, cells);
      uint32_t h = Hash2(wx, wy, seed);
      double ox = 0.5 + jitter * (HashUnit(h) - 0.5);
      double oy = 0.5 + jitter * (HashUnit(Hash32(h ^ 0x5bd1e995U)) - 0.5);
      double fpx = (gx + ox) * size, fpy = (gy + oy) * size;
      double ddx = fpx - x, ddy = fpy - y;
      double d = std::sqrt(ddx * ddx + ddy * ddy);
      if (d < res.f1) {
        // The old nearest must move to second place before it is overwritten.
        res.f2 = res.f1;
        res.f1 = d;
        res.id = h;
        res.px = fpx;
        res.py = fpy;
      } else if (d < res.f2) {
        res.f2 = d;
      }
    }
  }
  return res;
}

void Warp(double& x, double& y, double amplitude, int cells, int octaves, uint32_t seed) {
  // Both offsets are read at the original point; changing x first would alter dy.
  double dx = FbmGrad(x, y, cells, octaves, 0.5, seed) * amplitude;
  double dy = FbmGrad(x, y, cells, octaves, 0.5, seed + 7919u) * amplitude;
  x += dx;
  y += dy;
}

// ---- 3D gradient noise -----------------------------------------------------------------

double GradNoise3(double x, double y, double z, uint32_t seed) {
  static const int8_t g[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                  {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                  {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
  // These lattice indices are not wrapped, so the 3D pattern does not tile.
  double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
  double rx = x - fx, ry = y - fy, rz = z - fz;
  double n[8];
  for (int c = 0; c < 8; ++c) {
    // The bits of c pick the corner: c = 5 is (1, 0, 1). The Lerp calls below pair n in the same
    // order, x first.
    int ox = c & 1, oy = (c >> 1) & 1, oz = (c >> 2) & 1;
    const int8_t* gr = g[Hash3(ix + ox, iy + oy, iz + oz, seed) % 12];
    n[c] = gr[0] * (rx - ox) + gr[1] * (ry - oy) + gr[2] * (rz - oz);
  }
  double tx = Quintic(rx), ty = Quintic(ry), tz = Quintic(rz);
  double a = Lerp(Lerp(n[0], n[1], tx), Lerp(n[2], n[3], tx), ty);
  double b = Lerp(Lerp(n[4], n[5], tx), Lerp(n[6], n[7], tx), ty);
  return Lerp(a, b, tz);
}

double Fbm3(double x, double y, double z, int octaves, double gain, uint32_t seed) {
  double sum = 0.0, amp = 1.0, total = 0.0, f = 1.0;
  for (int o = 0; o < octaves; ++o) {
    // GradNoise3 is 0 at whole coordinates, and doubling keeps them whole, so sampling only at
    // integers would give 0 throughout.
    sum += amp * GradNoise3(x * f, y * f, z * f, seed + 977u * o);
    total += amp;
    amp *= gain;
    f *= 2.0;
  }
  return sum / total;
}

// ---- fields ------------------------------------------------------------------------------

double Field::Bilinear(double x, double y) const {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  // get wraps, so x = 255.5 blends columns 255 and 0.
  return Lerp(Lerp(get(ix, iy), get(ix + 1, iy), tx), Lerp(get(ix, iy + 1), get(ix + 1, iy + 1), tx), ty);
}

void BoxBlur(Field& f, int radius) {
  if (radius <= 0) return;
  std::vector<double> tmp(65536);
  // Applied once in each pass, so a flat field keeps its level.
  double norm = 1.0 / (2 * radius + 1);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double s = 0.0;
      for (int k = -radius; k <= radius; ++k) s += f.get(x + k, y);
      tmp[(y << 8) | x] = s * norm;
    }
  }
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double s = 0.0;
      for (int k = -radius; k <= radius; ++k) s += tmp[(Wrap(y + k, 256) << 8) | x];
      f.v[(y << 8) | x] = s * norm;
    }
  }
}

void Normalise(Field& f, double lo, double hi) {
  double mn = f.v[0], mx = f.v[0];
  for (double d : f.v) {
    if (d < mn) mn = d;
    if (d > mx) mx = d;
  }
  double span = mx > mn ? mx - mn : 1.0;
  for (double& d : f.v) d = lo + (d - mn) / span * (hi - lo);
}

Field ShadeHeight(const Field& h, const Lighting& L) {
  Field out;
  double ll = std::sqrt(L.lx * L.lx + L.ly * L.ly + L.lz * L.lz);
  double lx = L.lx / ll, ly = L.ly / ll, lz = L.lz / ll;
  // The half vector between the light and a viewer at (0, 0, 1), used for the highlight.
  double hx = lx, hy = ly, hz = lz + 1.0;
  double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hl;
  hy /= hl;
  hz /= hl;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double dx = (h.get(x + 1, y) - h.get(x - 1, y)) * 0.5;
      double dy = (h.get(x, y + 1) - h.get(x, y - 1)) * 0.5;
      double nl = std::sqrt(dx * dx + dy * dy + 1.0);
      // The normal leans away from the rise: a slope of 1 in x gives (-0.707, 0, 0.707).
      double nx = -dx / nl, ny = -dy / nl, nz = 1.0 / nl;
      double d = nx * lx + ny * ly + nz * lz;
      if (d < 0) d = 0;
      double s = L.ambient + L.diffuse * d;
      if (L.specular > 0) {
        double sp = nx * hx + ny * hy + nz * hz;
        if (sp > 0) s += L.specular * Pow(sp, L.shininess);
      }
      out.v[(y << 8) | x] = s;
    }
  }
  return out;
}

// ---- palettes ---------------------------------------------------------------------------

double Luma(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

// Spaces the entries evenly in brightness rather than by key number. At least two keys are needed,
// since keys[k + 1] is read.
void BuildRamp(uint8_t* palette, int first, int last, const std::vector<Key>& keys) {
  int n = static_cast<int>(keys.size());
  std::vector<double> lum(n);
  for (int k = 0; k < n; ++k) {
    lum[k] = Luma(keys[k].r, keys[k].g, keys[k].b);
    // A darker key takes over the brightness before it, so the search below can rely on rising
    // values; its colour is unchanged.
    if (k > 0 && lum[k] < lum[k - 1]) lum[k] = lum[k - 1];
  }
  for (int i = first; i <= last; ++i) {
    double t = last > first ? static_cast<double>(i - first) / (last - first) : 0.0;
    // With key brightnesses 0, 10 and 40, the middle entry aims at 20 and so lies a third of the
    // way from the second key to the third.
    double target = lum[0] + t * (lum[n - 1] - lum[0]);
    int k = 0;
    while (k < n - 2 && target > lum[k + 1]) ++k;
    double span = lum[k + 1] - lum[k];
    double u = span > 1e-9 ? Clampd((target - lum[k]) / span, 0.0, 1.0) : 0.0;
    const Key& a = keys[k];
    const Key& b = keys[k + 1];
    palette[3 * i + 0] = static_cast<uint8_t>(Clamp(RoundInt(Lerp(a.r, b.r, u)), 0, 63));
    palette[3 * i + 1] = static_cast<uint8_t>(Clamp(RoundInt(Lerp(a.g, b.g, u)), 0, 63));
    palette[3 * i + 2] = static_cast<uint8_t>(Clamp(RoundInt(Lerp(a.b, b.b, u)), 0, 63));
  }
}

double Bayer4(int x, int y) {
  static const int m[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  // Centres the 16 thresholds on zero, from -0.469 to 0.469, so dithering does not shift the mean.
  return (m[((y & 3) << 2) | (x & 3)] + 0.5) / 16.0 - 0.5;
}

int RampIndex(double t, int first, int last, int x, int y, double dither) {
  double v = first + Clampd(t, 0.0, 1.0) * (last - first);
  if (dither > 0) v += dither * Bayer4(x, y);
  // Clamping after the dither keeps the index out of neighbouring ramps. On 0..255, t = 0.5 with
  // dither 0.7 gives 127 or 128 depending on the pixel.
  return Clamp(RoundInt(v), first, last);
}

}  // namespace gen
