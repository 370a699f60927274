// The recorded frames' cost: one frame's PNG (what each writer of --record
// does per frame), and the writers' queue at 1, 2, 4 and 8 writers, fed as
// fast as it takes frames (what the show's thread waits for when the writers
// are the slower side). The frames are the show's own: every 50th frame
// shown of a headless run on the built TARVE.DAT and TARVE.MOD (next to the
// program's folder, or in $TARVE_DATA). The files go to $TARVE_BENCH_DIR,
// else /dev/shm, else the temporary folder, and are removed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "control/demo.h"
#include "control/setup_menu.h"
#include "data/memory.h"
#include "parts/show_parts.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/outputs/png_queue.h"
#include "platform/outputs/png_writer.h"

namespace {

struct Frame {
  std::vector<uint8_t> pixels, palette;
};

std::string DataFolder() {
  if (const char* env = std::getenv("TARVE_DATA")) return env;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().parent_path().string();
}

HeadlessHost* running = nullptr;
std::vector<Frame>* taken = nullptr;
uint32_t shown = 0;

void TakeFrame() {
  if (shown++ % 50 != 0) return;
  taken->push_back({{running->LastPixels(), running->LastPixels() + 64000},
                    {running->LastPalette(), running->LastPalette() + 768}});
}

// The show's frames, played once for all the benchmarks; empty without data.
const std::vector<Frame>& ShowFrames() {
  static std::vector<Frame> frames = [] {
    std::vector<Frame> out;
    const std::string data = DataFolder();
    if (!std::filesystem::exists(data + "/TARVE.DAT") || !std::filesystem::exists(data + "/TARVE.MOD")) return out;
    InstallShowParts();
    HeadlessSettings settings;
    settings.captureText = true;
    settings.afterPresent = TakeFrame;
    HeadlessHost host(settings);
    running = &host;
    taken = &out;
    SetHost(&host);
    SetDataDirectory(data);
    SetMemoryBudget(DefaultMemoryBudget);
    PreselectSound(SoundSetup::Device);
    FirstPartRow = 0;
    if (RunDemo() != 0) out.clear();
    SetHost(nullptr);
    running = nullptr;
    taken = nullptr;
    return out;
  }();
  return frames;
}

// A fresh folder for the files, removed with the object.
struct Folder {
  std::string path;
  Folder() {
    std::string base = std::filesystem::temp_directory_path().string();
    if (const char* env = std::getenv("TARVE_BENCH_DIR"))
      base = env;
    else if (std::filesystem::is_directory("/dev/shm"))
      base = "/dev/shm";
    path = base + "/tarve-bench-record-" + std::to_string(getpid());
    std::filesystem::create_directories(path);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

void BM_PngOfAFrame(benchmark::State& state) {
  const std::vector<Frame>& frames = ShowFrames();
  if (frames.empty()) {
    state.SkipWithError("no TARVE.DAT and TARVE.MOD, or the show failed");
    return;
  }
  Folder folder;
  std::size_t n = 0, bytes = 0;
  for (auto _ : state) {
    const Frame& f = frames[n++ % frames.size()];
    const std::string path = folder.path + "/frame.png";
    std::string error;
    if (!WriteIndexedPng(path, f.pixels.data(), 320, 200, f.palette.data(), &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    bytes += static_cast<std::size_t>(std::filesystem::file_size(path));
  }
  state.SetItemsProcessed(static_cast<int64_t>(n));
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(n);
}
BENCHMARK(BM_PngOfAFrame)->Unit(benchmark::kMicrosecond);

// Every taken frame through the queue, as --record hands them over; the
// time is the wall time (the writers run on their own threads).
void BM_RecordQueue(benchmark::State& state) {
  const std::vector<Frame>& frames = ShowFrames();
  if (frames.empty()) {
    state.SkipWithError("no TARVE.DAT and TARVE.MOD, or the show failed");
    return;
  }
  Folder folder;
  std::size_t written = 0;
  for (auto _ : state) {
    PngQueue queue(static_cast<int>(state.range(0)));
    std::string error;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%06zu.png", written + i);
      if (!queue.Add(folder.path + name, frames[i].pixels.data(), frames[i].palette.data(), error)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    if (!queue.Finish(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    written += frames.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(written));
}
BENCHMARK(BM_RecordQueue)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
