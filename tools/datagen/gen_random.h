// The data generator's kit: hashing and the random number generator.
//
// Only +, -, *, /, sqrt, floor and integer hashing, in a fixed order: the
// same inputs give the same bits on every IEEE-754 machine.
#pragma once
#include <cstdint>

namespace gen {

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

}  // namespace gen
