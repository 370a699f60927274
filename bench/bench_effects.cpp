// Time per frame of every output mode on a full screen, beside a plain copy
// of the 65280-byte buffer. The host shows nothing and never waits, so only
// the mode's own work is measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/memory.h"
#include "platform/host.h"
#include "video/effects.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

class NullHost final : public Host {
 public:
  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  void WaitRefresh() override {}
  bool RefreshSincePresent() override { return true; }
  void Present(const uint8_t*, const uint8_t*) override {}
  KeyCallback SetKeyHandler(KeyCallback) override { return nullptr; }
  void PumpEvents() override {}
  uint64_t ClockMicros() override { return 0; }
  void SleepMs(uint32_t) override {}
  uint32_t ClockSeed() override { return 1; }
  bool OpenAudio(AudioCallback) override { return false; }
  void CloseAudio() override {}
  void LockAudio() override {}
  void UnlockAudio() override {}
  void StartTicks(TickCallback) override {}
  void StopTicks() override {}
  void WriteText(const std::string&) override {}
};

// Only the first call does the work; the flag turns later calls into a plain return, so both
// benchmarks can call this first. The host and the mix table are static because SetHost and
// SetEffectMixTable get their addresses, which must outlive this call.
void Prepare() {
  static NullHost host;
  static bool ready = false;
  if (ready) return;
  ready = true;
  SetHost(&host);
  SeedRandom(7);
  PrepareGraphics();
  InitGraphics(3);
  SetRetraceWait(false);
  InitEffects();
  InitDimTable();
  static std::vector<uint8_t> mix(65536);
  // The index holds two colours, one in each byte, and the entry is their average: 0x40C0 gives
  // (64 + 192) >> 1 = 128.
  for (int i = 0; i < 65536; ++i) mix[i] = static_cast<uint8_t>(((i >> 8) + (i & 255)) >> 1);
  SetEffectMixTable(mix.data());
}

void FillFrame() {
  // The fixed start value gives each run the same noise. The two buffers take different bytes of
  // one state, so their contents differ.
  uint32_t s = 12345;
  for (uint32_t p = 0; p < FullBufferSize; ++p) {
    s = s * 1664525u + 1013904223u;
    Screen[p] = static_cast<uint8_t>(s >> 24);
    BackBuffer[p] = static_cast<uint8_t>(s >> 16);
  }
}

void BM_PlainCopy(benchmark::State& state) {
  Prepare();
  FillFrame();
  for (auto _ : state) {
    std::memcpy(VideoMemory, Screen, FullBufferSize);
    // Makes the compiler assume the copied bytes are read, so it can't drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FullBufferSize);
}
BENCHMARK(BM_PlainCopy);

void BM_OutputMode(benchmark::State& state) {
  Prepare();
  const uint8_t mode = static_cast<uint8_t>(state.range(0));
  // Each run starts from mode 1, whatever mode ran before it.
  SetOutputMode(1);
  FillFrame();
  // The pixelation is set before the mode is chosen and put back to 320 after the loop, so it does
  // not carry over into the next run.
  if (mode == Output::Pixelate || mode == Output::PixelateClear) SetPixelation(40);
  SetOutputMode(mode);
  for (auto _ : state) {
    ShowFrame();
    benchmark::ClobberMemory();
  }
  SetOutputMode(1);
  SetPixelation(320);
  state.SetBytesProcessed(int64_t(state.iterations()) * FullBufferSize);
}
// Both ends are included, which makes 30 runs.
BENCHMARK(BM_OutputMode)->DenseRange(0, 29);

}  // namespace
