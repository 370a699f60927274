// Deterministic noise for the generated pictures: an integer hash, gradient
// noise, fractal sums and cellular (Worley) distances. Fixed seeds only.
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

// Distances to the nearest and second-nearest feature point of a jittered grid
// (one point per unit cell).
struct Cells {
  double f1, f2;
  uint32_t id;  // hash of the nearest cell
};
Cells Cellular(double x, double y, uint32_t seed);

// A small deterministic random generator.
struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next();
  double Unit();                    // 0 <= v < 1
  double Range(double a, double b);  // a <= v < b
};

}  // namespace art
