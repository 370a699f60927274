// The limit benchmark: a few recorded frames of the three dearest 3D parts
// (the donut swarm, the spikes, the cave), each replayed through the
// project's renderer and through tight kernels of the same work, in turn in
// the same run. Reports per part the processor time per frame of both, the
// ratio project / kernels (median of the rounds, with the lowest and highest),
// and the same per stage: vertex pass and face collection, face sort, cover
// and fills. The kernels must leave the same pictures as the renderer; a part
// whose pictures differ is reported as an error.
//
// Data: the built TARVE.DAT and TARVE.MOD, next to the program's folder or in
// $TARVE_DATA.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/limit/recording.h"
#include "bench/limit/replay.h"
#include "video/screen.h"

namespace {

struct LimitPart {
  int row;           // part-table row
  const char* name;
  uint32_t stride;   // every stride-th frame is recorded
};
constexpr LimitPart Parts[] = {
    {11, "donut_swarm", 60},
    {9, "spikes", 100},
    {5, "cave", 120},
};
constexpr uint32_t FramesPerPart = 12;

std::string DataFolder() {
  if (const char* env = std::getenv("TARVE_DATA")) return env;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().parent_path().string();
}

struct Loaded {
  PartRecording rec;
  std::vector<std::unique_ptr<ProjectReplay>> project;
  std::vector<std::unique_ptr<KernelReplay>> kernels;
  std::string error;
};

std::vector<uint8_t>& Target(int which) {
  static std::vector<uint8_t> t[2] = {std::vector<uint8_t>(FullBufferSize), std::vector<uint8_t>(FullBufferSize)};
  return t[which];
}

// Where the two pictures first differ, or an empty text.
std::string Difference(const uint8_t* a, const uint8_t* b) {
  for (int i = 0; i < ScreenWidth * ScreenHeight; ++i)
    if (a[i] != b[i]) {
      std::string d = "column ";
      d += std::to_string(i % ScreenWidth);
      d += " row ";
      d += std::to_string(i / ScreenWidth);
      d += ": ";
      d += std::to_string(a[i]);
      d += " from the renderer, ";
      d += std::to_string(b[i]);
      d += " from the kernels";
      return d;
    }
  return {};
}

Loaded& Load(int index) {
  static std::unique_ptr<Loaded> loaded[std::size(Parts)];
  if (loaded[index]) return *loaded[index];
  loaded[index] = std::make_unique<Loaded>();
  Loaded& l = *loaded[index];
  const std::string data = DataFolder();
  if (!std::filesystem::exists(data + "/TARVE.DAT") || !std::filesystem::exists(data + "/TARVE.MOD")) {
    l.error = "no TARVE.DAT and TARVE.MOD in " + data;
    return l;
  }
  const LimitPart& part = Parts[index];
  l.rec = RecordPart(data, part.row, part.stride, FramesPerPart);
  if (!l.rec.error.empty()) {
    l.error = l.rec.error;
    return l;
  }
  PrepareReplayTargets();
  for (const RecordedScene& s : l.rec.scenes) {
    l.project.push_back(std::make_unique<ProjectReplay>(s));
    l.kernels.push_back(std::make_unique<KernelReplay>(s));
  }
  for (std::size_t i = 0; i < l.rec.scenes.size(); ++i) {
    StageTimes ignored;
    l.project[i]->Run(Target(0).data(), ignored);
    l.kernels[i]->Run(Target(1).data(), ignored);
    const std::string d = Difference(Target(0).data(), Target(1).data());
    if (!d.empty()) {
      l.error = "recorded draw " + std::to_string(l.rec.scenes[i].draw) + " differs at " + d;
      return l;
    }
  }
  return l;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_Limit(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  Loaded& l = Load(index);
  state.SetLabel(Parts[index].name);
  if (!l.error.empty()) {
    state.SkipWithError(l.error.c_str());
    return;
  }
  PrepareReplayTargets();
  std::vector<double> total, vertex, sort, draw;
  StageTimes projectSum, kernelSum;
  bool kernelsFirst = false;
  for (auto _ : state) {
    StageTimes p, k;
    auto project = [&] {
      for (auto& r : l.project) r->Run(Target(0).data(), p);
    };
    auto kernels = [&] {
      for (auto& r : l.kernels) r->Run(Target(1).data(), k);
    };
    if (kernelsFirst) {
      kernels();
      project();
    } else {
      project();
      kernels();
    }
    kernelsFirst = !kernelsFirst;
    total.push_back(p.Total() / k.Total());
    vertex.push_back(p.vertex / k.vertex);
    sort.push_back(k.sort > 0 ? p.sort / k.sort : 0.0);
    draw.push_back(p.draw / k.draw);
    projectSum += p;
    kernelSum += k;
  }
  const double frames = static_cast<double>(state.iterations()) * static_cast<double>(l.rec.scenes.size());
  auto us = [&](double seconds) { return seconds / frames * 1e6; };
  state.counters["project_us"] = us(projectSum.Total());
  state.counters["kernel_us"] = us(kernelSum.Total());
  state.counters["ratio"] = Median(total);
  state.counters["ratio_min"] = *std::min_element(total.begin(), total.end());
  state.counters["ratio_max"] = *std::max_element(total.begin(), total.end());
  state.counters["vertex_us"] = us(projectSum.vertex);
  state.counters["vertex_ratio"] = Median(vertex);
  state.counters["sort_us"] = us(projectSum.sort);
  state.counters["sort_ratio"] = Median(sort);
  state.counters["draw_us"] = us(projectSum.draw);
  state.counters["draw_ratio"] = Median(draw);
}

}  // namespace

BENCHMARK(BM_Limit)->DenseRange(0, static_cast<int>(std::size(Parts)) - 1)->Iterations(31)->Unit(benchmark::kMillisecond);
