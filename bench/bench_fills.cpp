// Speed of the triangle fills (pixels per second) on the whole screen and on
// typical small triangles, of the lines and boxes, and of the point engine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "fills/edges.h"
#include "fills/flat.h"
#include "fills/gouraud.h"
#include "fills/primitives.h"
#include "fills/textured.h"
#include "points/points.h"
#include "video/screen.h"

namespace {

using V = FillVertex;
struct Tri {
  V a, b, c;
};

// The constructor also sets the globals the fills draw through, DrawTarget and RowOffset, so a
// Canvas must exist before any fill runs. DrawTarget points into pixels, which must therefore keep
// its size and storage.
struct Canvas {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(FullBufferSize, 0);
  std::vector<uint8_t> texture = std::vector<uint8_t>(65536), shade = std::vector<uint8_t>(65536),
                       mix = std::vector<uint8_t>(65536), light = std::vector<uint8_t>(65536);
  Canvas() {
    DrawTarget = pixels.data();
    for (int y = 0; y < ScreenHeight; ++y) RowOffset[y] = static_cast<uint16_t>(y * ScreenWidth);
    InitFills();
    for (int i = 0; i < 65536; ++i) {
      // Column byte XOR row byte, times 3, cut to 8 bits: index 0x0102 gives (258 ^ 1) * 3 = 777,
      // stored as 9.
      texture[i] = static_cast<uint8_t>((i ^ (i >> 8)) * 3);
      // High byte times low byte, divided by 256: index 0x80C0 gives 128 * 192 >> 8 = 96.
      shade[i] = static_cast<uint8_t>((i >> 8) * (i & 255) >> 8);
      mix[i] = static_cast<uint8_t>(((i >> 8) + (i & 255)) >> 1);
      light[i] = static_cast<uint8_t>(i >> 9);
    }
  }
};

// The canvas is built on the first call, so calling this and ignoring the result is enough to set
// up drawing.
Canvas& TheCanvas() {
  static Canvas c;
  return c;
}

using Fill = bool (*)(const Tri&);

// This and the wrappers below give fills with different parameters one signature, so that
// CountPixels and RunFill can take any of them as a Fill pointer.
bool Flat(const Tri& t) { return FillFlat(t.a, t.b, t.c, 7); }
bool FlatMix(const Tri& t) {
  Canvas& c = TheCanvas();
  return FillFlatMix(t.a, t.b, t.c, 100, c.mix.data(), c.shade.data());
}
bool Gouraud(const Tri& t) { return FillGouraud(t.a, t.b, t.c); }
bool GouraudMix(const Tri& t) {
  Canvas& c = TheCanvas();
  return FillGouraudMix(t.a, t.b, t.c, c.mix.data(), c.shade.data());
}
bool Textured(const Tri& t) { return FillTextured(t.a, t.b, t.c, TheCanvas().texture.data()); }
bool TexturedShaded(const Tri& t) {
  Canvas& c = TheCanvas();
  return FillTexturedShaded(t.a, t.b, t.c, 90, c.texture.data(), c.shade.data());
}
bool TexturedGouraud(const Tri& t) {
  Canvas& c = TheCanvas();
  return FillTexturedGouraud(t.a, t.b, t.c, c.texture.data(), c.shade.data());
}
bool TexturedEnv(const Tri& t) {
  Canvas& c = TheCanvas();
  return FillTexturedEnv(t.a, t.b, t.c, c.texture.data(), c.light.data(), c.shade.data());
}

// Two counter-clockwise triangles over the whole screen.
std::vector<Tri> FullScreen() {
  // The corners lie just outside the screen, so the fills have to clip on all four sides. Both
  // triangles share the diagonal from (-1, -1) to (321, 201) with equal values at its ends.
  return {{{-1, -1, 0, 0, 20, 0, 0}, {-1, 201, 0, 255, 120, 0, 255}, {321, 201, 255, 255, 240, 255, 255}},
          {{-1, -1, 0, 0, 20, 0, 0}, {321, 201, 255, 255, 240, 255, 255}, {321, -1, 255, 0, 60, 255, 0}}};
}

// 400 small triangles of some 40 pixels each spread over the screen, as a
// mesh of a few hundred faces shows them.
std::vector<Tri> SmallTriangles() {
  std::vector<Tri> tris;
  // A fixed seed gives every fill the same 400 triangles, which keeps their speeds comparable.
  uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the upper half is used. The
    // result lies in 0..n-1.
    return static_cast<int16_t>((seed >> 16) % n);
  };
  for (int i = 0; i < 400; ++i) {
    // The largest values are x + w = 299 + 13 = 312 and y + h = 184 + 13 = 197, so these triangles
    // never need clipping.
    const int16_t x = next(300), y = next(185), w = static_cast<int16_t>(6 + next(8)),
                  h = static_cast<int16_t>(6 + next(8));
    // Values in braces are evaluated from left to right, so the order of the next() calls, and
    // with it the mesh, is fixed.
    const V a = {x, y, next(256), next(256), next(250), next(256), next(256)};
    const V b = {static_cast<int16_t>(x + next(5)), static_cast<int16_t>(y + h), next(256), next(256), next(250),
                 next(256), next(256)};
    // b is at most 4 columns right of a while c is at least 6, and c stays above b. So no triangle
    // is degenerate and all turn the same way as those of FullScreen.
    const V c = {static_cast<int16_t>(x + w), static_cast<int16_t>(y + next(h)), next(256), next(256), next(250),
                 next(256), next(256)};
    tris.push_back({a, b, c});
  }
  return tris;
}

// Pixels one pass over the triangles writes (counted once, on a blank screen).
int64_t CountPixels(Fill f, const std::vector<Tri>& tris) {
  Canvas& c = TheCanvas();
  std::vector<uint8_t> saved = c.pixels;
  // Each triangle is counted on its own, so a pixel covered by two triangles counts twice, just as
  // the timed loop writes it twice.
  int64_t n = 0;
  for (const Tri& t : tris) {
    std::fill(c.pixels.begin(), c.pixels.end(), 0);
    f(t);
    std::vector<uint8_t> after = c.pixels;
    // The second pass, over ones, finds pixels written with colour 0, which the blank screen
    // hides. Colour 1 is hidden here but was seen in the first pass, so a pixel counts if either
    // pass changed it.
    std::fill(c.pixels.begin(), c.pixels.end(), 1);
    f(t);
    for (uint32_t i = 0; i < FullBufferSize; ++i) n += after[i] != 0 || c.pixels[i] != 1;
  }
  c.pixels = saved;
  return n;
}

// The pixels are counted before the timed loop, so the clearing and comparing in CountPixels do
// not enter the measured time.
void RunFill(benchmark::State& state, Fill f, bool full) {
  TheCanvas();
  const std::vector<Tri> tris = full ? FullScreen() : SmallTriangles();
  const int64_t pixels = CountPixels(f, tris);
  for (auto _ : state) {
    for (const Tri& t : tris) benchmark::DoNotOptimize(f(t));
    benchmark::ClobberMemory();
  }
  // kIsRate divides by the elapsed time, so the value passed is the total over all iterations.
  state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(pixels * state.iterations()),
                                                  benchmark::Counter::kIsRate);
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(tris.size() * state.iterations()),
                                                     benchmark::Counter::kIsRate);
}

// FILL_BENCH(Flat) defines and registers BM_Flat_FullScreen and BM_Flat_Small. The last line has
// no semicolon because the use supplies it.
#define FILL_BENCH(name)                                                             \
  void BM_##name##_FullScreen(benchmark::State& s) { RunFill(s, name, true); }      \
  void BM_##name##_Small(benchmark::State& s) { RunFill(s, name, false); }          \
  BENCHMARK(BM_##name##_FullScreen);                                                 \
  BENCHMARK(BM_##name##_Small)

FILL_BENCH(Flat);
FILL_BENCH(FlatMix);
FILL_BENCH(Gouraud);
FILL_BENCH(GouraudMix);
FILL_BENCH(Textured);
FILL_BENCH(TexturedShaded);
FILL_BENCH(TexturedGouraud);
FILL_BENCH(TexturedEnv);

void BM_ClipAndDrawLines(benchmark::State& state) {
  TheCanvas();
  for (auto _ : state) {
    // Every line starts above the screen and ends below it, from (-50, -40)-(400, 250) to (547,
    // -40)-(201, 250), so none can be drawn unclipped. ClipLine leaves its result in the global
    // ClippedLine, which must be used before the next call.
    for (int i = 0; i < 200; ++i)
      if (ClipLine(static_cast<int16_t>(-50 + i * 3), -40, static_cast<int16_t>(400 - i), 250))
        DrawLine(ClippedLine.x1, ClippedLine.y1, ClippedLine.x2, ClippedLine.y2, 5);
    benchmark::ClobberMemory();
  }
  // Counts all 200 lines tried, including those ClipLine rejects.
  state.counters["lines/s"] = benchmark::Counter(200.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClipAndDrawLines);

void BM_FillBoxFullScreen(benchmark::State& state) {
  TheCanvas();
  for (auto _ : state) {
    // The corners are inclusive: 320 * 200 gives the 64000 pixels used in the rate below.
    FillBox(0, 0, 319, 199, 3);
    benchmark::ClobberMemory();
  }
  state.counters["pixels/s"] = benchmark::Counter(64000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillBoxFullScreen);

// One frame of the point cloud effect: 5000 points.
void BM_ProjectPoints(benchmark::State& state) {
  InitPointEngine();
  PointObject p;
  PointDefaults(p);
  p.angleA = 33;
  p.angleB = 71;
  p.angleC = 290;
  // Must follow the angles it works from. They stay fixed, so one call serves all points and its
  // cost is not measured.
  PreparePointRotation(p);
  for (auto _ : state) {
    int32_t sum = 0;
    for (int i = 0; i < 5000; ++i) {
      // The three multipliers scatter the points over -1000..1000 without a random generator in
      // the timed loop: i = 100 gives 3700 % 2001 - 1000 = 699.
      p.pointX = (i * 37) % 2001 - 1000;
      p.pointY = (i * 91) % 2001 - 1000;
      p.pointZ = (i * 53) % 2001 - 1000;
      ProjectPoint(p);
      sum += p.screenX + p.screenY;
    }
    // Using the sum keeps the compiler from dropping the projections as unused.
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points/s"] = benchmark::Counter(5000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProjectPoints);

}  // namespace
