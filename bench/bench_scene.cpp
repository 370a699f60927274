// The scene renderer on a torus of 6000 textured and lit faces (two meshes of
// 3000), one frame per iteration: collect, sort and draw in each drawing mode.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/archive.h"
#include "data/archive_writer.h"
#include "engine3d/face_sort.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object_writer.h"
#include "engine3d/scene.h"
#include "video/screen.h"

namespace {

// Each quad becomes two triangles: 60 * 50 * 2 = 6000 faces.
constexpr int Around = 60, Across = 50;  // quads of the torus
constexpr double Major = 300, Minor = 120;

// One half of the torus: columns first..first+Around/2 (shared edge duplicated).
MeshData TorusHalf(int first) {
  MeshData m;
  // 30 strips of quads need 31 columns, so each half has 31 * 50 = 1550 vertices and 3000 faces.
  // The last column of one half lies where the first of the other does.
  const int cols = Around / 2 + 1;
  for (int i = 0; i < cols; ++i) {
    const double a = 2 * M_PI * (first + i) / Around;
    for (int j = 0; j < Across; ++j) {
      const double b = 2 * M_PI * j / Across;
      const double nx = std::cos(a) * std::cos(b), ny = std::sin(b), nz = std::sin(a) * std::cos(b);
      MeshVertex v{};
      v.x = static_cast<int32_t>(std::lround((Major + Minor * std::cos(b)) * std::cos(a)));
      v.y = static_cast<int32_t>(std::lround(Minor * std::sin(b)));
      v.z = static_cast<int32_t>(std::lround((Major + Minor * std::cos(b)) * std::sin(a)));
      // The unit normal is stored as 16.16 fixed point, so 1.0 becomes 65536.
      v.nx = static_cast<int32_t>(std::lround(nx * 65536));
      v.ny = static_cast<int32_t>(std::lround(ny * 65536));
      v.nz = static_cast<int32_t>(std::lround(nz * 65536));
      // The last column, i = 30, gives 240, so the coordinate does not wrap within a half.
      v.u = static_cast<uint8_t>(i * 8);
      v.v = static_cast<uint8_t>(j * 256 / Across);
      m.vertices.push_back(v);
    }
  }
  // j wraps, so at(i, 50) is at(i, 0) and the tube closes on itself. i does not wrap, which is why
  // the halves need the doubled column. The highest index, 1549, fits 16 bits.
  auto at = [](int i, int j) { return static_cast<uint16_t>(i * Across + j % Across); };
  for (int i = 0; i + 1 < cols; ++i)
    for (int j = 0; j < Across; ++j) {
      // Both triangles share the diagonal from (i, j) to (i+1, j+1) and list their corners in the
      // same turning direction, so the quad faces one way.
      m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  return m;
}

// The torus takes the normal loading path: it is written to a temporary archive and read back with
// LoadObject. ready becomes true only at the end of the constructor, so the benchmarks must check
// it before they use the torus or the scene.
struct World {
  std::vector<uint8_t> target = std::vector<uint8_t>(FullBufferSize, 0);
  std::vector<uint8_t> texture, envMap, lit, mix;
  Object3D torus = nullptr;
  Scene scene;
  bool ready = false;

  World() {
    // mkstemp writes the final name over the X's, so this has to be a writable array. Only the
    // name is needed, so the descriptor is closed at once.
    char path[] = "/tmp/tarve-bench-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return;
    close(fd);
    {
      // The block ends the stream's life, which flushes and closes the file before OpenArchive
      // reads it.
      auto image = BuildArchive({{"TORO.3DN", ObjectFileBytes({TorusHalf(0), TorusHalf(Around / 2)})}});
      std::ofstream f(path, std::ios::binary);
      f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    // LoadObject runs only if the archive opened. The archive is closed and the file removed
    // before the result is tested, so a failure leaves no file behind.
    const bool opened = OpenArchive(path) && LoadObject(torus, "TORO");
    CloseArchive();
    std::remove(path);
    if (!opened) return;

    // The standard fixes the output of mt19937 for a given seed, so the environment map is the
    // same on every run.
    std::mt19937 rng(1);
    texture.resize(65536);
    envMap.resize(65536);
    lit.resize(65536);
    mix.resize(65536);
    for (int i = 0; i < 65536; ++i) {
      texture[i] = (((i >> 5) ^ (i >> 13)) & 1) ? 60 : 12;  // 8x8 checks of 32 texels
      envMap[i] = static_cast<uint8_t>(rng() % 256);
      // The product is scaled and capped at 63: high byte 60 with low byte 128 gives 60, with 200
      // it would give 93 and becomes 63.
      lit[i] = static_cast<uint8_t>(std::min(63, (i >> 8) * (i & 255) / 128));
      mix[i] = static_cast<uint8_t>(((i >> 8) + (i & 255)) / 2);
    }
    for (int y = 0; y < ScreenHeight; ++y) RowOffset[y] = static_cast<uint16_t>(y * ScreenWidth);
    // target is not resized after this, so the pointer stays valid as long as the static World.
    DrawTarget = target.data();
    SetTexture(torus, -1, texture.data());
    SetShadeTable(torus, -1, lit.data());
    SetEnvMap(torus, -1, envMap.data());
    SetMixTable(torus, -1, mix.data());
    // The scene must be created before a light is added, and AimLight needs the value AddLight
    // returns.
    CreateScene(scene, SceneCapacity);
    AimLight(scene, AddLight(scene), Vec3{0, 0, 0}, Vec3{-1, 1, 2});
    torus->posZ = 1400;
    torus->pitch = 60;
    torus->roll = 20;
    ready = true;
  }
};

World& TheWorld() {
  static World w;
  return w;
}

// Pixels the collected faces cover (with overdraw): the sum of their areas.
double CoveredPixels(const Scene& s) {
  // Half the cross product of two edges is a triangle's area: (0, 0), (10, 0), (0, 8) gives 80 / 2
  // = 40. It reads the screen positions in the meshes, so AddObject must have run with the current
  // settings.
  double area = 0;
  for (int i = 0; i < s.listCount; ++i) {
    const Mesh& m = *s.faceList[i].mesh;
    const MeshFace& f = m.faces[s.faceList[i].faceIndex];
    const ScreenVertex &a = m.screenVerts[f.a], &b = m.screenVerts[f.b], &c = m.screenVerts[f.c];
    area += std::abs(double(b.sx - a.sx) * (c.sy - a.sy) - double(b.sy - a.sy) * (c.sx - a.sx)) / 2;
  }
  return area;
}

void BM_Frame(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ready) {
    state.SkipWithError("no torus");
    return;
  }
  const uint8_t mode = static_cast<uint8_t>(state.range(0));
  SetDrawMode(w.torus, -1, mode);
  // A trial collection outside the timing supplies the face count and the covered area. The list
  // is then emptied, or the first timed frame would take these faces in addition to its own.
  AddObject(w.scene, w.torus);
  const int collected = w.scene.listCount;
  const double pixels = CoveredPixels(w.scene);
  w.scene.listCount = 0;
  int64_t drawn = 0;
  for (auto _ : state) {
    AddObject(w.scene, w.torus);
    drawn += DrawScene(w.scene, true);
    benchmark::ClobberMemory();
  }
  // The two halves are separate meshes linked through next, so the total needs both counts.
  const int total = w.torus->faceCount + w.torus->next->faceCount;
  // This kind of rate multiplies by the iterations itself, so it takes the value of one frame.
  // drawn is already summed over all frames and uses the plain rate.
  state.counters["faces_in"] = benchmark::Counter(double(total), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["faces_drawn"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
  if (mode > ModeWire)  // dots and lines fill no area
    state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["visible"] = collected;
  state.SetLabel(std::to_string(collected) + " of " + std::to_string(total) + " faces kept");
}

void BM_CollectOnly(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ready) {
    state.SkipWithError("no torus");
    return;
  }
  SetDrawMode(w.torus, -1, static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) {
    AddObject(w.scene, w.torus);
    benchmark::DoNotOptimize(w.scene.listCount);
    // Nothing is drawn here, so the list has to be emptied by hand, or it would grow with every
    // iteration.
    w.scene.listCount = 0;
  }
  const int total = w.torus->faceCount + w.torus->next->faceCount;
  state.counters["faces_in"] = benchmark::Counter(double(total), benchmark::Counter::kIsIterationInvariantRate);
}

// The face sort alone on the torus's collected list (about half of its
// faces, many at equal depths), the list restored before each sort.
void BM_SortOnly(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ready) {
    state.SkipWithError("no torus");
    return;
  }
  SetDrawMode(w.torus, -1, ModeTexturedEnvLit);
  AddObject(w.scene, w.torus);
  // A copy is needed because the scene's own list is emptied next, so that no faces are left for
  // the benchmarks sharing this World.
  const std::vector<FaceRef> collected(w.scene.faceList, w.scene.faceList + w.scene.listCount);
  w.scene.listCount = 0;
  std::vector<FaceRef> list = collected;
  for (auto _ : state) {
    // Without this, every iteration after the first would sort a list already in order. The sizes
    // match, so nothing is allocated in the timed loop.
    std::copy(collected.begin(), collected.end(), list.begin());
    // The last argument is the index of the last face, not the count.
    SortFaces(list.data(), 0, static_cast<int>(list.size()) - 1);
    benchmark::ClobberMemory();
  }
  state.counters["faces"] = benchmark::Counter(double(list.size()), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_SortOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectOnly)->Arg(ModeTextured)->Arg(ModeTexturedGouraud)->Arg(ModeTexturedEnvLit)->Unit(benchmark::kMicrosecond);
