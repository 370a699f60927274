// The data generator's kit: the tiling noise of the textures (value, gradient
// and cellular noise, fractal sums, domain warping) and the 3D gradient noise
// that shapes objects.
//
// Only +, -, *, /, sqrt, floor and integer hashing, in a fixed order: the
// same inputs give the same bits on every IEEE-754 machine.
#pragma once
#include <cstdint>

namespace gen {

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

}  // namespace gen
