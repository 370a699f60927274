/*
 * Samples gradient noise on an unbounded lattice and sums it into plain and ridged fractals.
 * PlaneNoise gets a gradient for each cell corner from PlaneHash, and both fractals call it once
 * per octave with a shifted seed, transforming the coordinates in between.
 */
#include "gen_plane_noise.h"

#include <cmath>

#include "gen_math.h"

namespace gen {

uint32_t PlaneHash(int32_t x, int32_t y, uint32_t seed) {
  // The casts to unsigned make negative coordinates and overflowing products wrap modulo 2^32, so
  // the result is defined for all inputs.
  uint32_t h = seed * 0x27D4EB2Du ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^
               static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

double PlaneHashUnit(int32_t x, int32_t y, uint32_t seed) {
  // The upper 24 bits over 2^24, so the largest value is 16777215 / 16777216, just under 1.
  return (PlaneHash(x, y, seed) >> 8) * (1.0 / 16777216.0);
}

namespace {

// Sixteen unit gradient directions, 22.5 degrees apart.
struct GradTable {
  double gx[16], gy[16];
  GradTable() {
    for (int i = 0; i < 16; ++i) {
      gx[i] = Cos(i * Pi / 8.0);
      gy[i] = Sin(i * Pi / 8.0);
    }
  }
};
const GradTable& Grads() {
  static const GradTable table;
  return table;
}

inline double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

}  // namespace

double PlaneNoise(double x, double y, uint32_t seed) {
  const GradTable& g = Grads();
  double fx = std::floor(x), fy = std::floor(y);
  int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  double dx = x - fx, dy = y - fy;
  auto corner = [&](int32_t cx, int32_t cy, double ox, double oy) {
    uint32_t h = PlaneHash(ix + cx, iy + cy, seed) & 15u;
    return g.gx[h] * ox + g.gy[h] * oy;
  };
  double n00 = corner(0, 0, dx, dy), n10 = corner(1, 0, dx - 1.0, dy);
  double n01 = corner(0, 1, dx, dy - 1.0), n11 = corner(1, 1, dx - 1.0, dy - 1.0);
  double u = Fade(dx), v = Fade(dy);
  return 1.4142 * Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v);
}

double PlaneFbm(double x, double y, uint32_t seed, int octaves, double gain) {
  double sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * PlaneNoise(x, y, seed + 101u * o);
    norm += amp;
    amp *= gain;
    // Rotate a little between octaves so grid artefacts do not line up.
    double nx = x * 1.6 - y * 1.2, ny = x * 1.2 + y * 1.6;
    // The matrix above turns by about 36.9 degrees and scales by sqrt(1.6 * 1.6 + 1.2 * 1.2) = 2.
    // Without the shift the origin would be a lattice point, with noise 0, in every octave.
    x = nx + 17.31;
    y = ny + 5.17;
  }
  return sum / norm;
}

double PlaneRidged(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amp = 1, norm = 0, weight = 1;
  for (int o = 0; o < octaves; ++o) {
    double n = 1.0 - std::fabs(PlaneNoise(x, y, seed + 131u * o));
    n = n * n * weight;
    // Each octave is weighted by the one before: n = 0.3 passes on 0.6, and 0.5 or more passes on
    // 1. Fine detail thus gathers on the ridges and fades in the valleys.
    weight = Clamp01(n * 2.0);
    sum += n * amp;
    // The weight is left out of norm; as it is at most 1, the result cannot exceed 1.
    norm += amp;
    amp *= 0.5;
    double nx = x * 1.6 - y * 1.2, ny = x * 1.2 + y * 1.6;
    x = nx + 3.7;
    y = ny + 11.3;
  }
  return sum / norm;
}

}  // namespace gen
