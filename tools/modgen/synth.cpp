// Integer synthesis building blocks (see synth.h).
#include "synth.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace modgen::synth {

namespace {

constexpr int TableBits = 12;
constexpr int TableSize = 1 << TableBits;
constexpr int64_t One30 = int64_t{1} << 30;
constexpr int64_t PiQ30 = 3373259426;  // pi * 2^30

// sin(x) for 0 <= x <= pi/2 in Q30, by its Taylor series in integers.
int64_t SineQ30(int64_t x) {
  // x is at most about 1.69e9 here, so its square stays inside 64 bits.
  const int64_t x2 = (x * x) >> 30;
  int64_t term = x, sum = x;
  for (int k = 1; k <= 9; k++) {
    // Each term comes from the one before, times -x^2 / (2k(2k+1)).
    term = -((term * x2) >> 30) / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

// Only a quarter turn is computed and then mirrored, which makes the wave exactly symmetric. The
// extra last entry repeats the first, so Sine can read index + 1 at the end of the table.
struct Table {
  std::array<int32_t, TableSize + 1> v{};
  Table() {
    const int quarter = TableSize / 4;
    for (int i = 0; i <= quarter; i++) {
      const int64_t x = PiQ30 * i / (2 * quarter);
      const int64_t s = SineQ30(x);
      const int32_t q = static_cast<int32_t>((s * Unit + One30 / 2) >> 30);
      v[i] = q;
      v[TableSize / 2 - i] = q;
      v[TableSize / 2 + i] = -q;
      v[(TableSize - i) % TableSize] = -q;
    }
    v[0] = 0;
    v[TableSize / 2] = 0;
    v[TableSize] = v[0];
  }
};

const Table& SineTable() {
  static const Table table;
  return table;
}

}  // namespace

int32_t Sine(uint32_t phase) {
  const auto& t = SineTable().v;
  // The top 12 bits pick the entry and the next 16 the way to its neighbour: phase 0x00080000 lies
  // halfway between entries 0 and 1.
  const uint32_t index = phase >> (32 - TableBits);
  const int64_t frac = (phase >> (32 - TableBits - 16)) & 0xFFFF;
  const int64_t a = t[index], b = t[index + 1];
  return static_cast<int32_t>(a + (((b - a) * frac) >> 16));
}

uint32_t PhaseStep(int64_t milliHertz, int32_t rate) {
  return static_cast<uint32_t>((milliHertz << 32) / (int64_t{rate} * 1000));
}

uint32_t LoopPhase(int64_t n, int64_t cycles, int64_t loop) {
  // The remainder drops whole turns, so n = loop gives phase 0 again and the seam is smooth. With
  // n 3, cycles 2 and loop 4, 6 % 4 = 2 is half a turn.
  const uint64_t turns = static_cast<uint64_t>((n * cycles) % loop);
  return static_cast<uint32_t>((turns << 32) / static_cast<uint64_t>(loop));
}

int32_t SawWave(uint32_t phase, int maxHarmonic) {
  int64_t acc = 0;
  // phase * h may wrap; that only drops whole turns.
  for (int h = 1; h <= maxHarmonic; h++) acc += Sine(phase * static_cast<uint32_t>(h)) * int64_t{65536} / h;
  return static_cast<int32_t>((acc * 18000 / Unit) >> 16);
}

int32_t SquareWave(uint32_t phase, int maxHarmonic) {
  int64_t acc = 0;
  for (int h = 1; h <= maxHarmonic; h += 2) acc += Sine(phase * static_cast<uint32_t>(h)) * int64_t{65536} / h;
  return static_cast<int32_t>(acc >> 16);
}

int32_t Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The state is never 0, as the constructor replaces a zero seed and xorshift keeps a nonzero
  // state nonzero.
  return static_cast<int32_t>(state_ % (2 * Unit + 1)) - Unit;
}

// A tau of 1 or less gives factor 0: one sample at the start level, then silence.
Decay::Decay(int32_t tauSamples, int32_t start)
    : level_(int64_t{start} << 15), factor_(One30 - One30 / (tauSamples > 1 ? tauSamples : 1)) {}

int32_t Decay::Next() {
  const int32_t out = static_cast<int32_t>(level_ >> 15);
  level_ = (level_ * factor_) >> 30;
  return out;
}

void Filter::SetCutoff(int32_t hertz) {
  const uint32_t phase = static_cast<uint32_t>((int64_t{hertz} << 31) / rate_);
  // The coefficient is 2 sin(pi * hertz / rate): 7350 Hz at 44100 gives 2 sin 30 degrees, about
  // 1.0. Until this is called it is 0 and the band and low outputs stay at 0.
  f_ = 2 * int64_t{Sine(phase)};
}

void Filter::Run(int32_t in) {
  // The order matters: low uses the old band, high the new low, and band the new high.
  low_ += (f_ * band_) >> 15;
  high_ = (int64_t{in} << 8) - low_ - ((damping_ * band_) >> 15);
  band_ += (f_ * high_) >> 15;
}

int32_t OnePole::Run(int32_t in) {
  y_ += (((int64_t{in} << 16) - y_) * k_) >> 16;
  return static_cast<int32_t>(y_ >> 16);
}

int32_t SoftClip(int32_t value) {
  const int64_t limit = int64_t{Unit} * 3 / 2;
  if (value >= limit) return Unit;
  if (value <= -limit) return -Unit;
  const int64_t x = value;
  const int64_t x3 = x * x / Unit * x / Unit;
  // At 1.5 units the curve gives 1.5 - 0.5 = 1 with slope 0, so it meets the limits above without
  // a step.
  return static_cast<int32_t>(x - 4 * x3 / 27);
}

uint64_t ISqrt(uint64_t value) {
  uint64_t r = 0, bit = uint64_t{1} << 62;
  while (bit > value) bit >>= 2;
  while (bit) {
    if (value >= r + bit) {
      value -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return r;
}

std::vector<int8_t> ToSample8(const std::vector<int32_t>& buffer, int levelPercent) {
  int64_t peak = 0;
  for (int32_t v : buffer) peak = std::max<int64_t>(peak, std::llabs(v));
  std::vector<int8_t> out(buffer.size(), 0);
  if (peak == 0) return out;
  const int64_t den = 100 * peak;
  for (std::size_t i = 0; i < buffer.size(); i++) {
    const int64_t num = int64_t{buffer[i]} * 127 * levelPercent;
    // Adding den before dividing by 2 * den rounds to nearest: 63.5 becomes 64.
    const int64_t mag = (std::llabs(num) * 2 + den) / (2 * den);
    const int64_t q = num < 0 ? -mag : mag;
    out[i] = static_cast<int8_t>(q > 127 ? 127 : (q < -128 ? -128 : q));
  }
  return out;
}

}  // namespace modgen::synth
