// Integer sound synthesis for the module's instruments: a sine table built
// by integer arithmetic, a noise source, filters and envelopes in fixed point,
// and the conversion to 8-bit sample data. No floating point, so every build
// writes the same bytes.
#pragma once
#include <cstdint>
#include <vector>

namespace modgen::synth {

constexpr int32_t Unit = 32767;  // full scale of a synthesis value (Q15)

// Sine of a 32-bit phase (2^32 = one turn), -Unit..Unit, interpolated from a
// 4096-entry table.
int32_t Sine(uint32_t phase);

// Phase step per sample for a frequency in milli-hertz at a sample rate.
uint32_t PhaseStep(int64_t milliHertz, int32_t rate);

// Phase of sample n of a wave that makes `cycles` turns every `loop` samples
// (loop a power of two): exactly periodic over the loop.
uint32_t LoopPhase(int64_t n, int64_t cycles, int64_t loop);

// Band-limited waves built from the sine: harmonics 1..maxHarmonic with 1/h
// amplitudes (saw) or odd ones only (square), scaled to about +-Unit.
int32_t SawWave(uint32_t phase, int maxHarmonic);
int32_t SquareWave(uint32_t phase, int maxHarmonic);

// White noise, -Unit..Unit, from a 32-bit xorshift generator.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
  int32_t Next();
 private:
  uint32_t state_;
};

// Exponential envelope: starts at Unit and falls by a factor e every `tau`
// samples (a per-sample multiplier in Q30).
class Decay {
 public:
  explicit Decay(int32_t tauSamples, int32_t start = Unit);
  int32_t Next();  // the current level, then one step down
 private:
  int64_t level_;  // Q30 of Unit
  int64_t factor_;
};

// State-variable filter (two poles) with a cutoff in hertz and a damping in
// Q15 (Unit = damping 1, smaller = more resonant).
class Filter {
 public:
  Filter(int32_t rate, int32_t damping) : rate_(rate), damping_(damping) {}
  void SetCutoff(int32_t hertz);
  void Run(int32_t in);
  int32_t Low() const { return static_cast<int32_t>(low_ >> 8); }
  int32_t Band() const { return static_cast<int32_t>(band_ >> 8); }
  int32_t High() const { return static_cast<int32_t>(high_ >> 8); }
 private:
  int32_t rate_, damping_;
  int64_t f_ = 0;  // Q15
  int64_t low_ = 0, band_ = 0, high_ = 0;  // Q8 sample units
};

// One-pole smoother: y += (x - y) * coefficient (Q16).
class OnePole {
 public:
  explicit OnePole(int32_t coefficientQ16) : k_(coefficientQ16) {}
  int32_t Run(int32_t in);
 private:
  int64_t k_;
  int64_t y_ = 0;  // Q16 sample units
};

// Gentle saturation of a value around +-Unit (cubic soft clip, limited to
// +-Unit*2/3 of headroom).
int32_t SoftClip(int32_t value);

// a * b / Unit, both in Q15.
inline int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) / Unit); }

// Integer square root (floor).
uint64_t ISqrt(uint64_t value);

// Converts a buffer to 8-bit data whose largest magnitude is level/100 of
// 127; rounding to nearest, halves away from zero. A silent buffer gives zeros.
std::vector<int8_t> ToSample8(const std::vector<int32_t>& buffer, int levelPercent);

}  // namespace modgen::synth
