// The whole show, headless and without recording, as fast as it runs on the
// built TARVE.DAT and TARVE.MOD (found next to the program's folder, or in
// $TARVE_DATA): how many times faster than real time it plays, and the
// dearest frame of any part (the main thread's processor time per frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "control/demo.h"
#include "control/setup_menu.h"
#include "data/memory.h"
#include "parts/show_parts.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/report.h"

namespace {

std::string DataFolder() {
  if (const char* env = std::getenv("TARVE_DATA")) return env;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().parent_path().string();
}

void BM_WholeShow(benchmark::State& state) {
  const std::string data = DataFolder();
  if (!std::filesystem::exists(data + "/TARVE.DAT") || !std::filesystem::exists(data + "/TARVE.MOD")) {
    state.SkipWithError(("no TARVE.DAT and TARVE.MOD in " + data).c_str());
    return;
  }
  InstallShowParts();
  double showMs = 0, wallMs = 0;
  uint64_t worst = 0, frames = 0, frameUs = 0;
  int worstRow = -1;
  for (auto _ : state) {
    HeadlessSettings settings;
    settings.captureText = true;
    HeadlessHost host(settings);
    SetHost(&host);
    SetDataDirectory(data);
    SetMemoryBudget(DefaultMemoryBudget);
    PreselectSound(SoundSetup::Device);
    FirstPartRow = 0;
    const auto start = std::chrono::steady_clock::now();
    const int status = RunDemo();
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    showMs += static_cast<double>(host.ClockMicros()) / 1000.0;
    SetHost(nullptr);
    if (status != 0) {
      state.SkipWithError(("the show ended with status " + std::to_string(status)).c_str());
      return;
    }
    for (const PartRecord& p : ReportedParts()) {
      frames += p.frameSamples;
      frameUs += p.frameUsTotal;
      if (p.worstFrameUs > worst) {
        worst = p.worstFrameUs;
        worstRow = p.row;
      }
    }
  }
  state.counters["x_real_time"] = showMs / wallMs;
  state.counters["mean_frame_us"] = frames ? static_cast<double>(frameUs) / static_cast<double>(frames) : 0.0;
  state.counters["worst_frame_us"] = static_cast<double>(worst);
  state.counters["worst_part"] = worstRow + 1;  // numbered 1..13
}

BENCHMARK(BM_WholeShow)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
