// The generator's plane noise, used by the pictures: coordinates anywhere on
// the plane, no period. It differs from the tiling noise of gen_common.h (for
// the textures, periodic over 256 texels) in every step, and the pictures'
// bytes depend on both staying as they are:
//  - the hash mixes x, y and the seed in one multiply-xorshift pass
//    (the tiling hash nests Hash32 per coordinate);
//  - its sixteen gradients start at 0 degrees (the tiling ones at 11.25);
//  - each fractal octave is rotated and shifted before it is doubled, so the
//    lattices of the octaves do not line up (the tiling sums stay on the grid).
// Fixed seeds only.
#pragma once
#include <cstdint>

namespace gen {

uint32_t PlaneHash(int32_t x, int32_t y, uint32_t seed);
double PlaneHashUnit(int32_t x, int32_t y, uint32_t seed);  // 0 <= v < 1

// Gradient noise, roughly -1..1, smooth, period free.
double PlaneNoise(double x, double y, uint32_t seed);
// Fractal sum of octaves (each octave twice the frequency, gain times the amplitude),
// normalised to roughly -1..1.
double PlaneFbm(double x, double y, uint32_t seed, int octaves, double gain = 0.5);
// Ridged fractal, 0..1 with sharp bright ridges.
double PlaneRidged(double x, double y, uint32_t seed, int octaves);

}  // namespace gen
