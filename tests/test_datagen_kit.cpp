// The data generator's kit on its own: the tiling noise really tiles, the
// plane noise stays in its range, ramp indices round and dither as promised,
// and the random generator keeps to its bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/datagen/gen_common.h"
#include "tools/datagen/gen_plane_noise.h"

namespace {

struct TiledCase {
  std::string name;
  std::function<double(double, double)> f;
};

// Every texture is made from these: a seam would show on every wall.
TEST(DatagenKit, TilingNoiseRepeatsEvery256Texels) {
  const std::vector<TiledCase> cases = {
      {"FbmValue", [](double x, double y) { return gen::FbmValue(x, y, 4, 5, 0.5, 11); }},
      {"FbmGrad", [](double x, double y) { return gen::FbmGrad(x, y, 8, 4, 0.55, 12); }},
      {"FbmRidged", [](double x, double y) { return gen::FbmRidged(x, y, 3, 4, 0.5, 13); }},
      {"CellularF1", [](double x, double y) { return gen::Cellular(x, y, 6, 14).f1; }},
      {"CellularF2", [](double x, double y) { return gen::Cellular(x, y, 6, 14).f2; }},
      {"Warp",
       [](double x, double y) {
         gen::Warp(x, y, 9.0, 4, 3, 15);
         return x * 1000.0 + y;
       }},
  };
  for (const TiledCase& c : cases) {
    for (double y = 0.25; y < 256; y += 37.5) {
      for (double x = 0.75; x < 256; x += 41.25) {
        double v = c.f(x, y);
        // The warp moves the point itself, so it moves by whole periods.
        double shiftX = c.name == "Warp" ? 256.0 * 1000.0 : 0.0, shiftY = c.name == "Warp" ? -256.0 : 0.0;
        EXPECT_NEAR(c.f(x + 256.0, y), v + shiftX, 1e-6) << c.name << " at " << x << "," << y;
        EXPECT_NEAR(c.f(x, y - 256.0), v + shiftY, 1e-6) << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(DatagenKit, PlaneNoiseStaysInItsRangeAndIsSmooth) {
  // The fractal sum is averaged by the octaves' weights: five octaves of
  // nearly independent noise spread less than one octave does, not more.
  double one = 0, five = 0;
  for (int i = 0; i < 4000; ++i) {
    double x = (i % 63) * 0.61 + 0.1, y = (i / 63) * 0.73 + 0.2;
    double n = gen::PlaneNoise(x, y, 7), f = gen::PlaneFbm(x, y, 7, 5);
    one += n * n;
    five += f * f;
  }
  EXPECT_GT(five / one, 0.2);
  EXPECT_LT(five / one, 0.7);
  for (double y = -300; y < 300; y += 13.7) {
    for (double x = -300; x < 300; x += 17.3) {
      double f = gen::PlaneFbm(x * 0.05, y * 0.05, 7, 5);
      EXPECT_GE(f, -1.0) << x << "," << y;
      EXPECT_LE(f, 1.0) << x << "," << y;
      EXPECT_NEAR(gen::PlaneFbm(x * 0.05 + 1e-4, y * 0.05, 7, 5), f, 0.01) << x << "," << y;
      double r = gen::PlaneRidged(x * 0.05, y * 0.05, 71, 4);
      EXPECT_GE(r, 0.0) << x << "," << y;
      EXPECT_LE(r, 1.0) << x << "," << y;
      double h = gen::PlaneHashUnit(static_cast<int32_t>(x), static_cast<int32_t>(y), 5);
      EXPECT_GE(h, 0.0);
      EXPECT_LT(h, 1.0);
    }
  }
}

TEST(DatagenKit, RampIndexRoundsHalvesToEvenAndClampsWithoutDither) {
  struct Case {
    double t;
    int first, last, want;
  };
  const Case cases[] = {
      {0.0, 0, 255, 0},     {1.0, 0, 255, 255},  {0.5, 0, 255, 128},  // 127.5 rounds to even
      {0.5, 0, 5, 2},       {-0.2, 10, 20, 10},  {1.3, 10, 20, 20},
      {0.25, 1, 100, 26},   {0.7, 128, 255, 217},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gen::RampIndex(c.t, c.first, c.last), c.want) << c.t << " on " << c.first << ".." << c.last;
    EXPECT_EQ(gen::RampIndex(c.t, c.first, c.last, 3, 2, 0.0), c.want) << "dither 0 at 3,2";
  }
}

TEST(DatagenKit, DitherMovesAnIndexAtMostOneStepAndStaysOnTheRamp) {
  std::set<int> seen;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      int plain = gen::RampIndex(0.5, 10, 20);  // 15 exactly
      int d = gen::RampIndex(0.5, 10, 20, x, y, 2.0);
      EXPECT_LE(d - plain, 1);
      EXPECT_GE(d - plain, -1);
      seen.insert(d);
      EXPECT_EQ(gen::RampIndex(1.0, 10, 20, x, y, 2.0), 20 - (d < plain ? 1 : 0));
      EXPECT_EQ(gen::RampIndex(0.0, 10, 20, x, y, 2.0), 10 + (d > plain ? 1 : 0));
    }
  }
  EXPECT_EQ(seen, (std::set<int>{14, 15, 16}));
}

// The ordered dither: sixteen distinct thresholds per 4 x 4 tile, evenly
// spaced around 0, repeating every four pixels.
TEST(DatagenKit, Bayer4HasSixteenEvenThresholdsPerTile) {
  std::set<double> values;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      double b = gen::Bayer4(x, y);
      values.insert(b);
      EXPECT_EQ(gen::Bayer4(x + 4, y + 8), b);
    }
  }
  ASSERT_EQ(values.size(), 16u);
  double k = 0;
  for (double v : values) EXPECT_DOUBLE_EQ(v, (k++ + 0.5) / 16.0 - 0.5);
  // Neighbours across the tile differ by at least a quarter of the range.
  EXPECT_GE(std::abs(gen::Bayer4(0, 0) - gen::Bayer4(1, 0)), 0.25);
  EXPECT_GE(std::abs(gen::Bayer4(0, 0) - gen::Bayer4(0, 1)), 0.25);
}

TEST(DatagenKit, RandomGeneratorKeepsItsBoundsAndRepeatsFromItsSeed) {
  gen::Rng a(777), b(777), c(778);
  std::set<int> faces;
  bool differs = false;
  for (int i = 0; i < 2000; ++i) {
    int r = a.Range(-3, 3);
    EXPECT_EQ(b.Range(-3, 3), r);
    if (c.Range(-3, 3) != r) differs = true;
    EXPECT_GE(r, -3);
    EXPECT_LE(r, 3);
    faces.insert(r);
    double u = a.Uniform(0.78, 0.9);
    b.Uniform(0.78, 0.9);
    c.Uniform(0.78, 0.9);
    EXPECT_GE(u, 0.78);
    EXPECT_LT(u, 0.9);
  }
  EXPECT_EQ(faces.size(), 7u);
  EXPECT_TRUE(differs);
}

}  // namespace
