// The synthesised instruments (see instruments.h). Drums and effects are
// made at DrumRate and played at B-3; pitched instruments are whole cycles of
// a power-of-two length, so that their loops join without a click.
#include "instruments.h"

#include <algorithm>
#include <vector>

#include "synth.h"

namespace modgen {

namespace {

using namespace synth;
using Buffer = std::vector<int32_t>;

constexpr int32_t Ms(int32_t ms) { return static_cast<int32_t>((int64_t{ms} * DrumRate / 1000) & ~1); }
constexpr int64_t Hz(int64_t hertz) { return hertz * 1000; }  // milli-hertz

// Waveform periods (samples per cycle) of the pitched instruments.
constexpr int BassPeriod = 128;  // C-2 sounds C2
constexpr int PadPeriod = 64;    // C-2 sounds C3
constexpr int LeadPeriod = 32;   // C-2 sounds C4
constexpr int HighPeriod = 16;   // C-2 sounds C5
// The periods above put C-2 (8287 Hz) about 18 cents under the named note;
// finetune +1 brings the pitched samples within 6 cents.
constexpr int8_t PitchedFinetune = 1;

ModSample Make(const char* name, const Buffer& buffer, int level, uint8_t volume, uint32_t loopStart = 0,
               uint32_t loopLength = 0, int8_t finetune = 0) {
  ModSample s;
  s.name = name;
  s.data = ToSample8(buffer, level);
  if (s.data.size() % 2) s.data.push_back(0);
  s.volume = volume;
  s.finetune = finetune;
  s.loopStart = loopStart;
  s.loopLength = loopLength;
  return s;
}

// Fades the last `count` samples linearly to zero so that a one-shot ends quietly.
void FadeTail(Buffer& b, int32_t count) {
  const int32_t n = static_cast<int32_t>(b.size());
  count = std::min(count, n);
  for (int32_t i = 0; i < count; i++) {
    int32_t& v = b[n - 1 - i];
    v = static_cast<int32_t>(int64_t{v} * i / count);
  }
}

// A level that falls from `from` to `to` (Q15) by a factor e every tau steps.
class Glide {
 public:
  Glide(int64_t from, int64_t to, int32_t tau) : to_(to), span_(from - to), decay_(tau) {}
  int64_t Next() { return to_ + span_ * decay_.Next() / Unit; }
 private:
  int64_t to_, span_;
  Decay decay_;
};

// A value that grows by a factor e every tau steps, up to a limit.
class Growth {
 public:
  Growth(int64_t start, int64_t limit, int32_t tau)
      : value_(start << 16), limit_(limit << 16), factor_((int64_t{1} << 20) + (int64_t{1} << 20) / tau) {}
  int64_t Next() {
    const int64_t out = value_ >> 16;
    value_ = std::min(limit_, (value_ * factor_) >> 20);
    return out;
  }
 private:
  int64_t value_, limit_, factor_;
};

// Six detuned square oscillators: the metallic part of hats and cymbals.
class Metal {
 public:
  int32_t Next() {
    int32_t sum = 0;
    for (int i = 0; i < 6; i++) {
      phase_[i] += step_[i];
      sum += (phase_[i] & 0x80000000u) ? -Unit / 6 : Unit / 6;
    }
    return sum;
  }
 private:
  uint32_t phase_[6] = {0, 0x1000000, 0x2000000, 0x3000000, 0x4000000, 0x5000000};
  uint32_t step_[6] = {PhaseStep(Hz(395), DrumRate), PhaseStep(Hz(598), DrumRate), PhaseStep(Hz(632), DrumRate),
                       PhaseStep(Hz(711), DrumRate), PhaseStep(Hz(880), DrumRate), PhaseStep(Hz(1268), DrumRate)};
};

// The one-pole smoother's coefficient (Q16) for a corner frequency at the
// drums' rate: w / (1 + w), w = 2 pi f / rate.
constexpr int32_t Corner(int64_t hertz) {
  const int64_t w = 411775 * hertz;  // 2 pi f, Q16
  return static_cast<int32_t>((w << 16) / (int64_t{DrumRate} * 65536 + w));
}

// Two one-pole high-pass stages: keeps the top of noise and metal.
class HighPass {
 public:
  explicit HighPass(int64_t cornerHertz) : a_(Corner(cornerHertz)), b_(Corner(cornerHertz)) {}
  int32_t Run(int32_t x) {
    const int32_t y = x - a_.Run(x);
    return y - b_.Run(y);
  }
 private:
  OnePole a_, b_;
};

Buffer KickBuffer() {
  Buffer b(Ms(400));
  Noise noise(0x4B1C);
  Decay pitch(Ms(28)), amp(Ms(150)), click(Ms(2));
  uint32_t phase = 0;
  for (std::size_t i = 0; i < b.size(); i++) {
    const int64_t f = Hz(44) + (Hz(150) - Hz(44)) * pitch.Next() / Unit;
    const int32_t a = static_cast<int32_t>(i) < Ms(10) ? Unit : amp.Next();
    int32_t v = SoftClip(Mul(Sine(phase), a) * 5 / 4);
    v += Mul(noise.Next(), click.Next()) / 5;
    b[i] = v;
    phase += PhaseStep(f, DrumRate);
  }
  FadeTail(b, Ms(30));
  return b;
}

Buffer SnareBuffer() {
  Buffer b(Ms(260));
  Noise noise(0x5A4E);
  Filter band(DrumRate, Unit * 3 / 4);
  band.SetCutoff(3800);
  Decay pitch(Ms(20)), body(Ms(40)), hiss(Ms(65));
  uint32_t phase = 0;
  for (std::size_t i = 0; i < b.size(); i++) {
    const int64_t f = Hz(168) + Hz(40) * pitch.Next() / Unit;
    band.Run(noise.Next());
    const int32_t n = (band.Band() + band.High() / 2) * 3 / 4;
    b[i] = Mul(Sine(phase), body.Next()) * 3 / 5 + Mul(n, hiss.Next());
    phase += PhaseStep(f, DrumRate);
  }
  FadeTail(b, Ms(20));
  return b;
}

Buffer ClapBuffer() {
  Buffer b(Ms(300));
  Noise noise(0xC1A9);
  Filter band(DrumRate, Unit / 2);
  band.SetCutoff(1250);
  const int32_t gap = Ms(11);
  Decay burst(Ms(3)), tail(Ms(75));
  for (std::size_t i = 0; i < b.size(); i++) {
    const int32_t t = static_cast<int32_t>(i);
    if (t < 3 * gap && t % gap == 0) burst = Decay(Ms(3));
    const int32_t env = t < 3 * gap ? burst.Next() : tail.Next();
    band.Run(noise.Next());
    b[i] = Mul(band.Band(), env);
  }
  FadeTail(b, Ms(20));
  return b;
}

Buffer CymbalBuffer(int32_t lengthMs, int32_t tauMs, int metalPart, uint32_t seed, int32_t cornerHertz = 4000) {
  Buffer b(Ms(lengthMs));
  Noise noise(seed);
  Metal metal;
  HighPass hp(cornerHertz);
  Decay amp(Ms(tauMs));
  for (std::size_t i = 0; i < b.size(); i++) {
    const int32_t raw = (metal.Next() * metalPart + noise.Next() * (10 - metalPart)) / 10;
    const int32_t attack = static_cast<int32_t>(i) < Ms(2) ? static_cast<int32_t>(i) * Unit / Ms(2) : Unit;
    b[i] = Mul(Mul(hp.Run(raw), amp.Next()), attack);
  }
  FadeTail(b, std::min<int32_t>(Ms(lengthMs) / 4, Ms(200)));
  return b;
}

Buffer TomBuffer() {
  Buffer b(Ms(450));
  Noise noise(0x7017);
  Decay pitch(Ms(60)), amp(Ms(140)), click(Ms(3));
  uint32_t phase = 0;
  for (std::size_t i = 0; i < b.size(); i++) {
    const int64_t f = Hz(126) + Hz(94) * pitch.Next() / Unit;  // played up to 4 semitones lower
    const int32_t a = static_cast<int32_t>(i) < Ms(5) ? Unit : amp.Next();
    b[i] = Mul(Sine(phase), a) + Mul(noise.Next(), click.Next()) / 6;
    phase += PhaseStep(f, DrumRate);
  }
  FadeTail(b, Ms(40));
  return b;
}

Buffer ShakerBuffer() {
  Buffer b(Ms(90));
  Noise noise(0x5AA4);
  HighPass hp(5000);
  Decay amp(Ms(22));
  const int32_t rise = Ms(12);
  for (std::size_t i = 0; i < b.size(); i++) {
    const int32_t t = static_cast<int32_t>(i);
    const int32_t env = t < rise ? t * Unit / rise : amp.Next();
    b[i] = Mul(hp.Run(noise.Next()), env);
  }
  FadeTail(b, Ms(10));
  return b;
}

// Harmonic h of a period, weighted by a two-pole low-pass at hc (Q8 harmonics):
// hc^2 / (hc^2 + h^2), in Q16.
int64_t LowPassWeight(int h, int64_t hcQ8) {
  const int64_t hc2 = hcQ8 * hcQ8;
  const int64_t h2 = (int64_t{h} << 8) * (int64_t{h} << 8);
  return (hc2 << 16) / (hc2 + h2);
}

// Resonant two-pole low-pass magnitude at harmonic h, cutoff hc (Q8), quality
// q (Q8); Q16, limited to q.
int64_t ResonantWeight(int h, int64_t hcQ8, int64_t qQ8) {
  const int64_t r2 = ((int64_t{h} << 8) * (int64_t{h} << 8) << 16) / (hcQ8 * hcQ8);  // Q16
  const int64_t a = (int64_t{1} << 16) - r2;
  const int64_t b2 = (r2 << 16) / ((qQ8 * qQ8) >> 16);                                // Q16 (r/q)^2 * 2^16
  const uint64_t d2 = static_cast<uint64_t>(a * a) + static_cast<uint64_t>(b2);      // Q32
  const int64_t d = static_cast<int64_t>(ISqrt(d2));                                  // Q16
  const int64_t mag = d > 0 ? (int64_t{1} << 32) / d : (qQ8 << 8);
  return std::min<int64_t>(mag, qQ8 << 8);
}

// A plucked bass: `attackCycles` cycles whose brightness and level fall, then
// one cycle that loops. `resonant` gives the squelchy variant.
Buffer BassBuffer(int attackCycles, int64_t hcStartQ8, int64_t hcEndQ8, bool resonant) {
  const int cycles = attackCycles + 1;
  Buffer b(static_cast<std::size_t>(cycles) * BassPeriod);
  constexpr int Harmonics = 60;
  Glide cutoff(hcStartQ8, hcEndQ8, resonant ? 7 : 4);
  Glide level(Unit, Unit * 11 / 20, 5);
  int64_t w[Harmonics + 1];
  for (int c = 0; c < cycles; c++) {
    const bool last = c == cycles - 1;
    const int64_t hc = last ? hcEndQ8 : cutoff.Next();
    const int64_t amp = last ? Unit * 11 / 20 : level.Next();
    for (int h = 1; h <= Harmonics; h++) {
      if (resonant) {
        const int64_t odd = (h % 2) ? 100 : 35;  // mostly square
        w[h] = ResonantWeight(h, hc, 3 << 8) * odd / 100 / h;
      } else {
        w[h] = LowPassWeight(h, hc) / h;
      }
    }
    for (int i = 0; i < BassPeriod; i++) {
      int64_t acc = 0;
      for (int h = 1; h <= Harmonics; h++) acc += w[h] * Sine(LoopPhase(int64_t{i} * h, 1, BassPeriod));
      b[static_cast<std::size_t>(c) * BassPeriod + i] = static_cast<int32_t>(((acc >> 16) * amp) / Unit);
    }
  }
  return b;
}

// Three saws detuned by one turn per loop (about 13 cents at loop = 128 periods).
void DetunedSaws(Buffer& out, int period, int64_t loop, int harmonics, int64_t hcQ8) {
  const int64_t base = loop / period;
  int64_t w[64];
  for (int h = 1; h <= harmonics; h++) w[h] = LowPassWeight(h, hcQ8) / h;
  for (std::size_t n = 0; n < out.size(); n++) {
    int64_t acc = 0;
    for (int64_t c = base - 1; c <= base + 1; c++)
      for (int h = 1; h <= harmonics; h++) acc += w[h] * Sine(LoopPhase(static_cast<int64_t>(n) * h, c, loop));
    // A sine an octave down gives the pad its body.
    acc += (int64_t{1} << 16) / 4 * Sine(LoopPhase(static_cast<int64_t>(n), base / 2, loop));
    out[n] = static_cast<int32_t>(acc >> 17);
  }
}

ModSample PadSample() {
  constexpr int64_t loop = 128 * PadPeriod;  // 8192
  Buffer wave(loop);
  DetunedSaws(wave, PadPeriod, loop, 31, 20 << 8);
  // A soft rise over a quarter of the loop (smoothstep), then the loop itself;
  // the wave repeats every loop, so the loop may start anywhere.
  constexpr int64_t rise = loop / 4;
  Buffer b(rise + loop);
  for (int64_t n = 0; n < rise + loop; n++) {
    const int64_t x = n < rise ? n * Unit / rise : Unit;  // Q15
    const int64_t env = x * x / Unit * (3 * Unit - 2 * x) / Unit;
    b[n] = static_cast<int32_t>(wave[n % loop] * env / Unit);
  }
  return Make("pad", b, 100, 25, rise, loop, PitchedFinetune);
}

ModSample StabSample() {
  constexpr int64_t loop = 128 * PadPeriod;
  Buffer b(6144);
  Decay amp(1800);
  Glide bright(31 << 8, 10 << 8, 40);
  constexpr int H = 31;
  int64_t w[H + 1];
  for (std::size_t n = 0; n < b.size(); n++) {
    if (n % 64 == 0) {
      const int64_t hc = bright.Next();
      for (int h = 1; h <= H; h++) w[h] = LowPassWeight(h, hc) / h;
    }
    int64_t acc = 0;
    for (int64_t c = 127; c <= 129; c++)
      for (int h = 1; h <= H; h++) acc += w[h] * Sine(LoopPhase(static_cast<int64_t>(n) * h, c, loop));
    const int32_t attack = n < 24 ? static_cast<int32_t>(n) * Unit / 24 : Unit;
    b[n] = Mul(Mul(static_cast<int32_t>(acc >> 17), amp.Next()), attack);
  }
  FadeTail(b, 256);
  return Make("stab", b, 100, 28, 0, 0, PitchedFinetune);
}

// A lead of a saw and a second voice one turn per loop apart; a short rise,
// then the loop. `pulse` makes the second voice a 25% pulse, else a square.
Buffer LeadBuffer(int period, int attack, bool pulse) {
  const int64_t loop = 128 * period;
  const int harmonics = period / 2 - 1;
  Buffer b(static_cast<std::size_t>(attack + loop));
  for (std::size_t n = 0; n < b.size(); n++) {
    const int64_t m = static_cast<int64_t>(n) % loop;
    const uint32_t p1 = LoopPhase(m, 128, loop), p2 = LoopPhase(m, 129, loop);
    int32_t second = pulse ? SawWave(p2, harmonics) - SawWave(p2 + 0x40000000u, harmonics)
                           : SquareWave(p2, harmonics);
    int32_t v = SawWave(p1, harmonics) * 3 / 5 + second * 2 / 5;
    if (static_cast<int>(n) < attack) v = static_cast<int32_t>(int64_t{v} * static_cast<int64_t>(n) / attack);
    b[n] = v;
  }
  return b;
}

ModSample ArpSample() {
  Buffer b(3072);
  Decay amp(700);
  for (std::size_t n = 0; n < b.size(); n++) {
    const int32_t attack = n < 8 ? static_cast<int32_t>(n) * Unit / 8 : Unit;
    b[n] = Mul(Mul(SquareWave(LoopPhase(static_cast<int64_t>(n), 1, HighPeriod), 7), amp.Next()), attack);
  }
  FadeTail(b, 128);
  return Make("arp", b, 100, 28, 0, 0, PitchedFinetune);
}

// Noise through a resonant band-pass whose centre rises, growing louder,
// with a rising tone under it: the build-up into a drop (3.84 s, two bars).
Buffer RiserBuffer() {
  Buffer b(Ms(3840));
  Noise noise(0x815E);
  Filter band(DrumRate, Unit * 3 / 10);
  const int32_t n = static_cast<int32_t>(b.size());
  Growth cutoff(280, 5200, n / 3);
  Growth tone(Hz(180), Hz(1500), n / 2);
  uint32_t phase = 0;
  for (int32_t i = 0; i < n; i++) {
    band.SetCutoff(static_cast<int32_t>(cutoff.Next()));
    band.Run(noise.Next() / 2);
    const int64_t env = int64_t{i} * i / n * Unit / n;
    const int32_t v = band.Band() + Sine(phase) / 6;
    b[i] = static_cast<int32_t>(v * env / Unit);
    phase += PhaseStep(tone.Next(), DrumRate);
  }
  return b;
}

Buffer HitBuffer() {
  Buffer b(Ms(2400));
  Noise noise(0x417);
  Filter band(DrumRate, Unit * 2 / 3);
  band.SetCutoff(1800);
  Decay pitch(Ms(80)), boom(Ms(500)), burst(Ms(110));
  Buffer shimmer = CymbalBuffer(2400, 420, 6, 0x5111, 3500);
  uint32_t phase = 0;
  for (std::size_t i = 0; i < b.size(); i++) {
    const int64_t f = Hz(38) + Hz(40) * pitch.Next() / Unit;
    band.Run(noise.Next());
    const int32_t low = SoftClip(Mul(Sine(phase), boom.Next()) * 3 / 2);
    b[i] = low + Mul(band.Band(), burst.Next()) * 2 / 3 + shimmer[i] / 3;
    phase += PhaseStep(f, DrumRate);
  }
  FadeTail(b, Ms(150));
  return b;
}

Buffer ZapBuffer() {
  Buffer b(Ms(320));
  Glide freq(2800, 110, Ms(45));
  Decay amp(Ms(110));
  uint32_t phase = 0;
  for (std::size_t i = 0; i < b.size(); i++) {
    const int64_t f = freq.Next();
    const int harmonics = static_cast<int>(std::clamp<int64_t>(DrumRate / 2 / f, 1, 15));
    b[i] = Mul(SquareWave(phase, harmonics), amp.Next());
    phase += PhaseStep(Hz(f), DrumRate);
  }
  FadeTail(b, Ms(30));
  return b;
}

Buffer SubDropBuffer() {
  Buffer b(Ms(2000));
  Decay pitch(Ms(350)), amp(Ms(700));
  uint32_t phase = 0;
  for (std::size_t i = 0; i < b.size(); i++) {
    const int64_t f = Hz(30) + Hz(65) * pitch.Next() / Unit;
    const int32_t a = static_cast<int32_t>(i) < Ms(50) ? Unit : amp.Next();
    b[i] = Mul(Sine(phase), a);
    phase += PhaseStep(f, DrumRate);
  }
  FadeTail(b, Ms(200));
  return b;
}

Buffer DownlifterBuffer() {
  Buffer b(Ms(2000));
  Noise noise(0xD0D0);
  Filter band(DrumRate, Unit * 2 / 5);
  const int32_t n = static_cast<int32_t>(b.size());
  Glide cutoff(4500, 150, n / 3);
  Decay amp(n / 3);
  for (int32_t i = 0; i < n; i++) {
    band.SetCutoff(static_cast<int32_t>(cutoff.Next()));
    band.Run(noise.Next() / 2);
    const int32_t attack = i < Ms(20) ? i * Unit / Ms(20) : Unit;
    b[i] = Mul(Mul(band.Band(), amp.Next()), attack);
  }
  FadeTail(b, Ms(100));
  return b;
}

}  // namespace

int BaseMidi(Instrument instrument) {
  switch (instrument) {
    case Bass:
    case AcidBass: return 36;
    case Pad:
    case Stab: return 48;
    case Lead:
    case LeadEcho: return 60;
    case HighLead:
    case HighLeadEcho:
    case Arp: return 72;
    default: return -1;
  }
}

std::array<ModSample, SampleSlots> BuildInstruments() {
  std::array<ModSample, SampleSlots> s;
  auto put = [&s](Instrument i, ModSample sample) { s[i - 1] = std::move(sample); };

  put(Kick, Make("kick", KickBuffer(), 100, 50));
  put(Snare, Make("snare", SnareBuffer(), 100, 56));
  put(Clap, Make("clap", ClapBuffer(), 100, 50));
  put(ClosedHat, Make("closed hat", CymbalBuffer(70, 16, 6, 0xC105, 6000), 100, 44));
  put(OpenHat, Make("open hat", CymbalBuffer(420, 110, 6, 0x0BE7, 5000), 100, 38));
  put(Crash, Make("crash", CymbalBuffer(2000, 560, 4, 0xC7A5, 3500), 100, 36));
  put(Tom, Make("tom", TomBuffer(), 100, 39));
  put(Shaker, Make("shaker", ShakerBuffer(), 100, 28));

  const Buffer bass = BassBuffer(14, 48 << 8, 12 << 8, false);
  put(Bass, Make("bass", bass, 100, 39, 14 * BassPeriod, BassPeriod, PitchedFinetune));
  const Buffer acid = BassBuffer(24, 44 << 8, 9 << 8, true);
  put(AcidBass, Make("acid bass", acid, 100, 36, 24 * BassPeriod, BassPeriod, PitchedFinetune));

  put(Pad, PadSample());
  put(Stab, StabSample());

  const Buffer lead = LeadBuffer(LeadPeriod, 64, false);
  put(Lead, Make("lead", lead, 100, 42, 64, 128 * LeadPeriod, PitchedFinetune));
  put(LeadEcho, Make("lead echo", lead, 100, 17, 64, 128 * LeadPeriod, PitchedFinetune));
  const Buffer high = LeadBuffer(HighPeriod, 32, true);
  put(HighLead, Make("high lead", high, 100, 39, 32, 128 * HighPeriod, PitchedFinetune));
  put(HighLeadEcho, Make("high lead echo", high, 100, 15, 32, 128 * HighPeriod, PitchedFinetune));
  put(Arp, ArpSample());

  put(Riser, Make("riser", RiserBuffer(), 100, 34));
  Buffer reverse = CymbalBuffer(1920, 600, 4, 0x8E5C, 3500);
  std::reverse(reverse.begin(), reverse.end());
  put(ReverseCrash, Make("reverse crash", reverse, 100, 42));
  put(Hit, Make("hit", HitBuffer(), 100, 48));
  put(Zap, Make("zap", ZapBuffer(), 100, 36));
  put(SubDrop, Make("sub drop", SubDropBuffer(), 100, 50));
  put(Downlifter, Make("downlifter", DownlifterBuffer(), 100, 42));
  return s;
}

}  // namespace modgen
