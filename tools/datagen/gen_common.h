// Shared helpers of the data generator: deterministic random numbers and
// tiling noise (value, gradient and cellular noise, fractal sums, domain
// warping; the plane noise of the pictures is gen_plane_noise.h),
// elementary functions computed from the basic operations only (so the bytes
// do not depend on the C library's sin/cos/exp), palette ramps and rounding.
//
// Everything here uses +, -, *, /, sqrt, floor and integer hashing, in a fixed
// order: the same inputs give the same bits on every IEEE-754 machine.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace gen {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 6.28318530717958647692;

// ---- rounding and small helpers -------------------------------------------
int RoundInt(double v);  // nearest, halves to even
int Clamp(int v, int lo, int hi);
double Clampd(double v, double lo, double hi);
inline double Clamp01(double v) { return Clampd(v, 0.0, 1.0); }
double Lerp(double a, double b, double t);
double Smoothstep(double e0, double e1, double x);
double Fract(double x);  // x - floor(x)
// Periodic wrap of an integer into 0..n-1.
inline int Wrap(int v, int n) {
  int r = v % n;
  return r < 0 ? r + n : r;
}
// Integer square root (floor) and rounded square root of a 64-bit value.
uint64_t ISqrt(uint64_t v);
uint64_t ISqrtRound(uint64_t v);

// ---- elementary functions ---------------------------------------------------
double Sin(double rad);
double Cos(double rad);
double SinDeg(double deg);
double CosDeg(double deg);
double Atan(double x);
double Atan2(double y, double x);  // -pi..pi
double Exp(double x);
double Log(double x);              // x > 0
double Pow(double x, double y);    // x > 0; Pow(0, y>0) = 0

// ---- hashing and random numbers ----------------------------------------------
uint32_t Hash32(uint32_t x);
uint32_t Hash2(int32_t x, int32_t y, uint32_t seed);
uint32_t Hash3(int32_t x, int32_t y, int32_t z, uint32_t seed);
inline double HashUnit(uint32_t h) { return (h >> 8) * (1.0 / 16777216.0); }  // 0..1

// The generator's one random number generator: SplitMix64 (a Weyl sequence
// through a 64-bit finaliser), upper 32 bits of each output.
struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed) {}
  uint32_t Next();
  double Unit();                 // 0 <= u < 1
  int Range(int lo, int hi);     // lo..hi inclusive
  double Uniform(double lo, double hi);
};

// ---- periodic 2D noise ----------------------------------------------------------
// Coordinates are in lattice cells; the noise repeats every px cells in x and
// py cells in y. Value noise answers 0..1, gradient noise about -1..1.
double ValueNoise(double x, double y, int px, int py, uint32_t seed);
double GradNoise(double x, double y, int px, int py, uint32_t seed);

// Fractal sums over texture coordinates (texels, period 256 in both
// directions): the first octave has `cells` lattice cells per 256 texels, each
// further octave twice as many, weights falling by `gain`. Normalised so the
// result stays about in 0..1 (value) or -1..1 (gradient).
double FbmValue(double x, double y, int cells, int octaves, double gain, uint32_t seed);
double FbmGrad(double x, double y, int cells, int octaves, double gain, uint32_t seed);
// Ridged fractal sum, 0..1 with sharp crests.
double FbmRidged(double x, double y, int cells, int octaves, double gain, uint32_t seed);

// Cellular noise over texture coordinates, one jittered feature point per
// lattice cell, `cells` cells per 256 texels (periodic). Distances in texels.
struct CellResult {
  double f1 = 0, f2 = 0;    // nearest and second nearest distance
  uint32_t id = 0;          // hash of the nearest point's cell (wrapped)
  double px = 0, py = 0;    // nearest feature point (unwrapped texel coordinates)
};
CellResult Cellular(double x, double y, int cells, uint32_t seed, double jitter = 0.85);

// Domain warp: moves (x, y) by a periodic fractal gradient field of the given
// amplitude in texels.
void Warp(double& x, double& y, double amplitude, int cells, int octaves, uint32_t seed);

// ---- 3D gradient noise (not periodic), for shaping objects ------------------------
double GradNoise3(double x, double y, double z, uint32_t seed);
double Fbm3(double x, double y, double z, int octaves, double gain, uint32_t seed);

// ---- fields: 256 x 256 grids of doubles that wrap at the edges ------------------------
struct Field {
  std::vector<double> v = std::vector<double>(65536, 0.0);
  double& at(int x, int y) { return v[(Wrap(y, 256) << 8) | Wrap(x, 256)]; }
  double get(int x, int y) const { return v[(Wrap(y, 256) << 8) | Wrap(x, 256)]; }
  double Bilinear(double x, double y) const;  // periodic
};
// Periodic box blur of the given radius (repeat for a softer kernel).
void BoxBlur(Field& f, int radius);
// Normalises a field linearly to lo..hi.
void Normalise(Field& f, double lo, double hi);
// Lambert + Blinn-style shading of a height field (heights in texels), light
// from the unit direction (lx, ly, lz) with z towards the viewer; answers the
// shade for every texel, 0..about 1 + specular.
struct Lighting {
  double lx = -0.55, ly = -0.6, lz = 0.58;  // from top left, towards the viewer
  double ambient = 0.35, diffuse = 0.75;
  double specular = 0.0, shininess = 24.0;
};
Field ShadeHeight(const Field& height, const Lighting& light);

// ---- palettes ---------------------------------------------------------------------------
// A key colour of a ramp: components 0..63.
struct Key {
  double r, g, b;
};
// Brightness of a colour as the ramps measure it (Rec. 601 weights).
double Luma(double r, double g, double b);
// Fills palette entries first..last with a ramp through the key colours
// (listed dark to bright) spaced so that the brightness grows evenly with the
// index. 768-byte palette, components 0..63.
void BuildRamp(uint8_t* palette, int first, int last, const std::vector<Key>& keys);
// 4 x 4 ordered-dither threshold, -0.5..0.5.
double Bayer4(int x, int y);
// An index for brightness t (0..1) on the ramp first..last, with a 4x4 ordered
// dither of the given strength in index steps (0 = plain rounding). The
// dither pattern repeats every 4 texels, so textures stay seamless.
int RampIndex(double t, int first, int last, int x = 0, int y = 0, double dither = 0.0);

}  // namespace gen
