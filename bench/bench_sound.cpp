// The cost of the sound: one tick (441 frames) of a 14-channel module with
// every channel playing, and of the effect channel mixed on top. The
// window host's audio thread needs this far below 10 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "control/mixer.h"
#include "control/sound_music.h"
#include "platform/host.h"

namespace {

// One pattern, a note on every channel every fourth row, one looping
// sample, the pattern played for ever.
std::vector<uint8_t> BusyModule() {
  constexpr int channels = 14;
  constexpr int sampleBytes = 2048;
  std::vector<uint8_t> m(1084 + 64 * channels * 4 + sampleBytes, 0);
  m[20 + 22] = sampleBytes / 2 >> 8;  // sample 1: length in words
  m[20 + 23] = sampleBytes / 2 & 0xFF;
  m[20 + 25] = 64;                    // volume
  m[20 + 28] = m[20 + 22];            // loop over all of it
  m[20 + 29] = m[20 + 23];
  m[950] = 1;                         // song length, order 0 = pattern 0
  std::copy_n("14CH", 4, m.begin() + 1080);
  for (int r = 0; r < ModuleRows; r += 4)
    for (int ch = 0; ch < channels; ch++) {
      uint8_t* c = m.data() + CellOffset(ModuleLayout{channels, 31, 1, 0, {}, 1, 1084, {}}, 0, r, ch);
      const int period = 150 + 17 * ch + r;
      c[0] = static_cast<uint8_t>(period >> 8);
      c[1] = static_cast<uint8_t>(period);
      c[2] = 0x10;  // sample 1
    }
  m[CellOffset(ModuleLayout{channels, 31, 1, 0, {}, 1, 1084, {}}, 0, 63, 0) + 2] = JumpCommand;
  for (int i = 0; i < sampleBytes; i++) m[1084 + 64 * channels * 4 + i] = (i / 20) % 2 ? 8 : 0xF8;
  return m;
}

void BM_ModuleTick(benchmark::State& state) {
  ModulePlayer player;
  player.Load(BusyModule(), 14);
  player.Start(AudioRate);
  std::vector<int16_t> buf(2 * 441);
  for (auto _ : state) {
    player.Render(buf.data(), 441);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * 441);
  int peak = 0;  // shows that the channels really play
  for (int16_t v : buf) peak = std::max(peak, v < 0 ? -v : int{v});
  state.counters["peak"] = peak;
}
BENCHMARK(BM_ModuleTick);

void BM_EffectTick(benchmark::State& state) {
  EffectMixer mixer(AudioRate);
  const std::vector<uint8_t> data(60000, 200);
  const uint16_t h = mixer.Add(data.data(), static_cast<uint32_t>(data.size()));
  std::vector<int16_t> buf(2 * 441);
  for (auto _ : state) {
    if (!mixer.Playing()) mixer.Play(h, 63, -20, 11025);
    mixer.Mix(buf.data(), 441);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * 441);
}
BENCHMARK(BM_EffectTick);

}  // namespace
