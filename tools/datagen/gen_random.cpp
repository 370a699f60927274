/*
 * Provides stateless hashes, which depend on their arguments alone, and a generator whose every
 * draw advances its state, so that adding or reordering draws changes all later values.
 */
#include "gen_random.h"

namespace gen {

uint32_t Hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

uint32_t Hash2(int32_t x, int32_t y, uint32_t seed) {
  // y is hashed before x is mixed in, so swapping x and y gives another input to the outer hash.
  return Hash32(static_cast<uint32_t>(x) ^ Hash32(static_cast<uint32_t>(y) ^ Hash32(seed)));
}

uint32_t Hash3(int32_t x, int32_t y, int32_t z, uint32_t seed) {
  return Hash32(static_cast<uint32_t>(x) ^
                Hash32(static_cast<uint32_t>(y) ^ Hash32(static_cast<uint32_t>(z) ^ Hash32(seed))));
}

uint32_t Rng::Next() {
  state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<uint32_t>(z >> 32);
}

double Rng::Unit() { return HashUnit(Next()); }

int Rng::Range(int lo, int hi) {
  // hi must not be below lo: 3..5 gives a span of 3, but hi = lo - 1 would give 0 and a division
  // by zero.
  uint32_t span = static_cast<uint32_t>(hi - lo + 1);
  return lo + static_cast<int>(Next() % span);
}

double Rng::Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }

}  // namespace gen
