// REBOTE.WAV: the bounce, a RIFF wave file of 8-bit unsigned mono samples.
// A short click, a deep thump falling in pitch and a rubbery "boing" on top,
// all decaying within a third of a second.
#include <cstring>

#include "datagen.h"
#include "gen_common.h"

namespace {

void Put(uint8_t* at, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) at[k] = static_cast<uint8_t>((v >> (8 * k)) & 255);
}

std::vector<uint8_t> MakeBounce() {
  const int rate = 22050;
  const int count = rate * 30 / 100;  // 0.3 s
  std::vector<uint8_t> samples(count);
  gen::Rng rng(777);
  double ph1 = 0.0, ph2 = 0.0;
  for (int i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate;
    double attack = gen::Smoothstep(0.0, 0.002, t);
    double f1 = 48.0 + 170.0 * gen::Exp(-t / 0.035);
    ph1 += f1 / rate;
    double thump = gen::Sin(gen::TwoPi * ph1) * gen::Exp(-t / 0.085) * attack;
    double f2 = 240.0 + 160.0 * gen::Exp(-t / 0.05) + 6.0 * gen::Sin(gen::TwoPi * 18.0 * t);
    ph2 += f2 / rate;
    double boing = 0.38 * gen::Sin(gen::TwoPi * ph2) * gen::Exp(-t / 0.07) * attack;
    double click = (rng.Unit() * 2.0 - 1.0) * 0.7 * gen::Exp(-t / 0.0018);
    double x = 1.35 * (thump + boing + click);
    x = x / (1.0 + (x < 0 ? -x : x) * 0.35);                  // soft limit
    x *= 1.0 - gen::Smoothstep(0.27, 0.3, t);                 // clean end
    samples[i] = static_cast<uint8_t>(gen::Clamp(128 + gen::RoundInt(x * 118.0), 0, 255));
  }
  std::vector<uint8_t> o(44 + count);
  std::memcpy(&o[0], "RIFF", 4);
  Put(&o[4], 36 + count, 4);
  std::memcpy(&o[8], "WAVEfmt ", 8);
  Put(&o[16], 16, 4);
  Put(&o[20], 1, 2);     // PCM
  Put(&o[22], 1, 2);     // mono
  Put(&o[24], rate, 4);  // the player reads the low half at offset 24
  Put(&o[28], rate, 4);  // bytes per second
  Put(&o[32], 1, 2);     // block align
  Put(&o[34], 8, 2);     // bits per sample
  std::memcpy(&o[36], "data", 4);
  Put(&o[40], count, 4);
  std::memcpy(&o[44], samples.data(), count);
  return o;
}

}  // namespace

void GenSample(EntryList& out) { out.push_back({"REBOTE.WAV", MakeBounce()}); }
