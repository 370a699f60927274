/*
 * Samples noise on integer lattices: the 2D functions tile, the 3D ones do not. Each 2D sampler
 * splits a coordinate by floor into a cell and a fraction, wraps the cell indices by the period
 * before hashing them, and blends or compares what the hashes give. Fractal runs such a sampler
 * once per octave, and the Fbm functions differ only in the term they hand it. Warp in turn
 * displaces a point by two FbmGrad fields. Nothing is kept between calls but the constant gradient
 * table, so a result depends on the arguments alone.
 */
#include "gen_noise.h"

#include <cmath>

#include "gen_math.h"
#include "gen_random.h"

namespace gen {

namespace {

// Blend weight 6t^5 - 15t^4 + 10t^3: it goes from 0 to 1 with zero first and second derivatives at
// both ends, so neighbouring cells join without a visible crease.
double Quintic(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

struct Dir2 {
  double x, y;
};

// Sixteen unit gradient directions, made once (safely when entries are
// made on several threads).
struct GradTable {
  Dir2 dirs[16];
  GradTable() {
    for (int i = 0; i < 16; ++i) {
      // The half step puts the first direction at 11.25 degrees and the rest 22.5 apart, so none
      // lies along a lattice axis.
      double a = (i + 0.5) * (TwoPi / 16.0);
      dirs[i] = {Cos(a), Sin(a)};
    }
  }
};

const Dir2* GradDirs() {
  static const GradTable table;
  return table.dirs;
}

}  // namespace

double ValueNoise(double x, double y, int px, int py, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = Quintic(x - fx), ty = Quintic(y - fy);
  // Only the hashed indices are wrapped, never the fraction. With px = 4 and x = 3.25 the corners
  // are 3 and 0 and tx is about 0.104, so the last cell blends back into the first.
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
  // The low four bits of the hash choose one of the sixteen directions.
  const Dir2& g00 = dirs[Hash2(x0, y0, seed) & 15];
  const Dir2& g10 = dirs[Hash2(x1, y0, seed) & 15];
  const Dir2& g01 = dirs[Hash2(x0, y1, seed) & 15];
  const Dir2& g11 = dirs[Hash2(x1, y1, seed) & 15];
  // Each corner's gradient is dotted with the offset from that corner to the point. The offset is
  // zero at the corner itself, so the noise is 0 at every lattice point.
  double n00 = g00.x * rx + g00.y * ry;
  double n10 = g10.x * (rx - 1.0) + g10.y * ry;
  double n01 = g01.x * rx + g01.y * (ry - 1.0);
  double n11 = g11.x * (rx - 1.0) + g11.y * (ry - 1.0);
  double tx = Quintic(rx), ty = Quintic(ry);
  // At the cell centre each offset has length sqrt(0.5), so the blend of unit gradients reaches
  // about 0.707 at most there; the factor sqrt(2) stretches that to about 1.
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
    // c serves as both frequency and period: moving x by 256 texels moves the sample by exactly c
    // cells, one whole period, so each octave tiles. With cells = 4 the second octave has c = 8,
    // and x = 64 samples at 2. The seed step gives each octave its own pattern.
    sum += term(amp, x * c / 256.0, y * c / 256.0, c, seed + 1013u * o);
    total += amp;
    amp *= gain;
    // This also runs after the last octave, so cells times 2 to the power octaves has to fit in an
    // int.
    c *= 2;
  }
  // Needs at least one octave, as total is 0 otherwise. Three octaves at gain 0.5 divide by 1.75.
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
    // The crests lie where the gradient noise crosses zero, and squaring narrows them: a noise of
    // 0 gives 1, a noise of 0.5 gives 0.25. amp stays outside the square so that the weights still
    // match Fractal's total.
    const double n = 1.0 - std::fabs(GradNoise(u, v, c, c, s));
    return amp * n * n;
  });
}

CellResult Cellular(double x, double y, int cells, uint32_t seed, double jitter) {
  double size = 256.0 / cells;
  double lx = x / size, ly = y / size;
  int cx = static_cast<int>(std::floor(lx)), cy = static_cast<int>(std::floor(ly));
  CellResult res;
  res.f1 = 1e30;
  res.f2 = 1e30;
  // Two rings of cells are enough for jitter from 0 to 1. Points of the third ring are at least 2
  // cells away, while the nearest is within sqrt(2) cells and the second nearest within about 1.8.
  // One ring would not do, since a point of the second ring can be just over 1 cell away.
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      int gx = cx + dx, gy = cy + dy;
      // The hash takes the wrapped cell, so a point keeps its id and offset across the seam; the
      // position below uses the unwrapped gx and gy, so distances there stay true and px, py may
      // fall outside 0..256.
      int wx = Wrap(gx, cells), wy = Wrap(gy, cells);
      uint32_t h = Hash2(wx, wy, seed);
      // Jitter 0.85 keeps the offset within 0.075..0.925 of the cell; jitter 0 puts every point at
      // its cell's centre.
      double ox = 0.5 + jitter * (HashUnit(h) - 0.5);
      double oy = 0.5 + jitter * (HashUnit(Hash32(h ^ 0x5bd1e995U)) - 0.5);
      double fpx = (gx + ox) * size, fpy = (gy + oy) * size;
      double ddx = fpx - x, ddy = fpy - y;
      double d = std::sqrt(ddx * ddx + ddy * ddy);
      if (d < res.f1) {
        // The old nearest has to move to f2 before f1 is overwritten. A point exactly as far as
        // the nearest goes to the other branch, so f1 equals f2 and the first one found keeps the
        // id.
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
  // Both shifts are computed before x or y changes, so the two fields are sampled at the same
  // original point.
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
  double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
  double rx = x - fx, ry = y - fy, rz = z - fz;
  double n[8];
  for (int c = 0; c < 8; ++c) {
    // The bits of c are the corner's x, y and z steps, so c = 5 is corner (1, 0, 1). The blend
    // below relies on this order: n[0] and n[1] differ in x only, n[0] and n[2] in y, n[0] and
    // n[4] in z.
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
    // Here the frequency scales the coordinates directly, with no period to keep in step. As in
    // Fractal, at least one octave is needed for the division at the end.
    sum += amp * GradNoise3(x * f, y * f, z * f, seed + 977u * o);
    total += amp;
    amp *= gain;
    f *= 2.0;
  }
  return sum / total;
}

}  // namespace gen
