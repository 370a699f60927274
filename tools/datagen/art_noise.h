// Deterministic noise for the generated pictures: an integer hash, gradient
// noise and fractal sums. Fixed seeds only.
#pragma once
#include <cstdint>

namespace art {

uint32_t Hash(int32_t x, int32_t y, uint32_t seed);
double HashUnit(int32_t x, int32_t y, uint32_t seed);  // 0 <= v < 1

// Gradient noise, roughly -1..1, smooth, period free.
double Noise(double x, double y, uint32_t seed);
// Fractal sum of octaves (each octave twice the frequency, gain times the amplitude),
// normalised to roughly -1..1.
double Fbm(double x, double y, uint32_t seed, int octaves, double gain = 0.5);
// Ridged fractal, 0..1 with sharp bright ridges.
double Ridged(double x, double y, uint32_t seed, int octaves);

}  // namespace art
