// The triangle cover: for every fill it stands for, the pixels it marks are
// exactly the pixels that fill writes, and it answers what the fill answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "fills/coverage.h"
#include "fills/edges.h"
#include "fills/flat.h"
#include "fills/gouraud.h"
#include "fills/textured.h"
#include "support/fill_canvas.h"

namespace {

struct Tri {
  int16_t x[3], y[3];
};

using FillCall = std::function<bool(const Tri&)>;

// Values that make every pixel's result depend on the tables, so a written
// pixel can hold any byte; the two-background comparison finds it anyway.
struct Tables {
  std::vector<uint8_t> texture, envMap, shade;
  Tables() : texture(65536), envMap(65536), shade(65536) {
    std::mt19937 rng(5);
    for (auto* t : {&texture, &envMap, &shade})
      for (auto& b : *t) b = static_cast<uint8_t>(rng());
  }
};

const Tables& TheTables() {
  static const Tables t;
  return t;
}

struct RuleCase {
  CoverRule rule;
  const char* name;
  FillCall fill;
};

std::vector<RuleCase> Rules() {
  const Tables& t = TheTables();
  auto s = [](int i) { return static_cast<int16_t>(i * 37 + 11); };
  return {
      {CoverRule::Flat, "flat",
       [](const Tri& r) {
         return FillFlat({.x = r.x[0], .y = r.y[0]}, {.x = r.x[1], .y = r.y[1]}, {.x = r.x[2], .y = r.y[2]}, 77);
       }},
      {CoverRule::Gouraud, "gouraud",
       [s](const Tri& r) {
         return FillGouraud({.x = r.x[0], .y = r.y[0], .s = s(0)}, {.x = r.x[1], .y = r.y[1], .s = s(1)},
                            {.x = r.x[2], .y = r.y[2], .s = s(2)});
       }},
      {CoverRule::Textured, "textured",
       [&t, s](const Tri& r) {
         return FillTextured({.x = r.x[0], .y = r.y[0], .u = s(0), .v = s(1)},
                             {.x = r.x[1], .y = r.y[1], .u = s(2), .v = s(3)},
                             {.x = r.x[2], .y = r.y[2], .u = s(4), .v = s(5)}, t.texture.data());
       }},
      {CoverRule::TexturedShaded, "textured shaded",
       [&t, s](const Tri& r) {
         return FillTexturedShaded(
             {.x = r.x[0], .y = r.y[0], .u = s(0), .v = s(1)}, {.x = r.x[1], .y = r.y[1], .u = s(2), .v = s(3)},
             {.x = r.x[2], .y = r.y[2], .u = s(4), .v = s(5)}, 90, t.texture.data(), t.shade.data());
       }},
      {CoverRule::TexturedGouraud, "textured gouraud",
       [&t, s](const Tri& r) {
         return FillTexturedGouraud({.x = r.x[0], .y = r.y[0], .u = s(0), .v = s(1), .s = s(2)},
                                    {.x = r.x[1], .y = r.y[1], .u = s(3), .v = s(4), .s = s(5)},
                                    {.x = r.x[2], .y = r.y[2], .u = s(6), .v = s(7), .s = s(8)}, t.texture.data(),
                                    t.shade.data());
       }},
      {CoverRule::TexturedEnv, "textured env",
       [&t, s](const Tri& r) {
         return FillTexturedEnv({.x = r.x[0], .y = r.y[0], .u = s(0), .v = s(1), .envU = s(2), .envV = s(3)},
                                {.x = r.x[1], .y = r.y[1], .u = s(4), .v = s(5), .envU = s(6), .envV = s(7)},
                                {.x = r.x[2], .y = r.y[2], .u = s(8), .v = s(9), .envU = s(10), .envV = s(11)},
                                t.texture.data(), t.envMap.data(), t.shade.data());
       }},
  };
}

// Triangles of every kind a scene hands the fills: small and large, across
// the window's edges and far outside it, with horizontal edges, corners on
// the last row and column; never all three corners on one row.
std::vector<Tri> Triangles() {
  std::mt19937 rng(99);
  auto pick = [&](int lo, int hi) { return static_cast<int16_t>(std::uniform_int_distribution<int>(lo, hi)(rng)); };
  std::vector<Tri> out = {
      {{0, 319, 0}, {0, 0, 199}},      {{319, 319, 0}, {0, 199, 199}},   {{10, 200, 100}, {199, 199, 150}},
      {{10, 200, 100}, {199, 150, 250}}, {{318, 319, 319}, {5, 5, 120}}, {{-30000, 30000, 0}, {-30000, -30000, 30000}},
      {{5, 6, 5}, {0, 1, 2}},          {{300, 400, 350}, {-500, 800, 100}},
  };
  while (out.size() < 2500) {
    Tri t{};
    const int kind = pick(0, 3);
    for (int k = 0; k < 3; ++k) {
      if (kind == 0) {  // small, near the window
        t.x[k] = pick(-20, 340);
        t.y[k] = pick(-20, 220);
      } else if (kind == 1) {  // large
        t.x[k] = pick(-1500, 1800);
        t.y[k] = pick(-1200, 1400);
      } else if (kind == 2) {  // on the window's last row or column
        t.x[k] = pick(0, 1) ? 319 : pick(0, 319);
        t.y[k] = pick(0, 1) ? 199 : pick(0, 199);
      } else {  // small, anywhere on screen
        const int cx = pick(0, 319), cy = pick(0, 199);
        t.x[k] = static_cast<int16_t>(cx + pick(-12, 12));
        t.y[k] = static_cast<int16_t>(cy + pick(-12, 12));
      }
    }
    if (pick(0, 3) == 0) {  // a horizontal edge: first, second or third in the walk
      const int k = pick(0, 2);
      t.y[(k + 1) % 3] = t.y[k];
    }
    if (t.y[0] == t.y[1] && t.y[1] == t.y[2]) continue;
    out.push_back(t);
  }
  return out;
}

TEST(CoverTriangle, MarksExactlyWhatEachFillWrites) {
  FillCanvas canvas;
  const std::vector<Tri> tris = Triangles();
  std::vector<uint64_t> mask(CoverMaskWords);
  for (const RuleCase& rc : Rules()) {
    for (const Tri& t : tris) {
      canvas.clear(0x11);
      const bool drawn = rc.fill(t);
      const std::vector<uint8_t> first = canvas.pixels;
      canvas.clear(0x22);
      rc.fill(t);

      EdgeTable start, end;
      std::memcpy(&start, &SpanStart, sizeof start);
      std::memcpy(&end, &SpanEnd, sizeof end);
      std::fill(mask.begin(), mask.end(), 0);
      const CoverResult r = CoverTriangle(rc.rule, {.x = t.x[0], .y = t.y[0]}, {.x = t.x[1], .y = t.y[1]},
                                          {.x = t.x[2], .y = t.y[2]}, mask.data());
      ASSERT_EQ(std::memcmp(&start, &SpanStart, sizeof start), 0) << rc.name << ": the cover wrote an edge table";
      ASSERT_EQ(std::memcmp(&end, &SpanEnd, sizeof end), 0) << rc.name << ": the cover wrote an edge table";

      ASSERT_EQ(r.drawn, drawn) << rc.name << " (" << t.x[0] << "," << t.y[0] << ") (" << t.x[1] << "," << t.y[1]
                                << ") (" << t.x[2] << "," << t.y[2] << ")";
      bool any = false;
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          const int i = y * ScreenWidth + x;
          const bool written = first[i] != 0x11 || canvas.pixels[i] != 0x22;
          const bool marked = (mask[y * CoverRowWords + x / 64] >> (x % 64)) & 1;
          any |= marked;
          ASSERT_EQ(marked, written) << rc.name << " pixel (" << x << "," << y << ") of (" << t.x[0] << ","
                                     << t.y[0] << ") (" << t.x[1] << "," << t.y[1] << ") (" << t.x[2] << ","
                                     << t.y[2] << ")";
        }
      }
      EXPECT_EQ(r.revealed, any);
    }
  }
}

TEST(CoverTriangle, RevealsOnlyPixelsNotMarkedBefore) {
  std::vector<uint64_t> mask(CoverMaskWords, 0);
  // A big triangle, then one inside it, then one reaching past it by a pixel.
  EXPECT_TRUE(
      CoverTriangle(CoverRule::Flat, {.x = 0, .y = 0}, {.x = 0, .y = 190}, {.x = 300, .y = 0}, mask.data()).revealed);
  const CoverResult inside =
      CoverTriangle(CoverRule::Flat, {.x = 10, .y = 10}, {.x = 10, .y = 100}, {.x = 100, .y = 10}, mask.data());
  EXPECT_TRUE(inside.drawn);
  EXPECT_FALSE(inside.revealed);
  EXPECT_TRUE(
      CoverTriangle(CoverRule::Textured, {.x = 250, .y = 2}, {.x = 250, .y = 60}, {.x = 319, .y = 2}, mask.data())
          .revealed);
  // Rejected by the fill's first-row test: nothing drawn, nothing revealed.
  const CoverResult rejected =
      CoverTriangle(CoverRule::Flat, {.x = 10, .y = 199}, {.x = 20, .y = 260}, {.x = 40, .y = 199}, mask.data());
  EXPECT_FALSE(rejected.drawn);
  EXPECT_FALSE(rejected.revealed);
  const CoverResult lastRow =
      CoverTriangle(CoverRule::Gouraud, {.x = 10, .y = 199}, {.x = 20, .y = 260}, {.x = 40, .y = 199}, mask.data());
  EXPECT_TRUE(lastRow.drawn);  // the Gouraud fill draws a triangle starting on the last row
  EXPECT_TRUE(lastRow.revealed);
}

// Small triangles crowded into a few spots, so that they overlap one
// another partly, wholly, or not at all.
std::vector<Tri> Crowd() {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return static_cast<int16_t>(std::uniform_int_distribution<int>(lo, hi)(rng)); };
  std::vector<Tri> out;
  while (out.size() < 1500) {
    const int spot = pick(0, 3);
    const int cx = 40 + spot * 70, cy = 30 + spot * 40;
    Tri t{};
    for (int k = 0; k < 3; ++k) {
      t.x[k] = static_cast<int16_t>(cx + pick(-20, 20));
      t.y[k] = static_cast<int16_t>(cy + pick(-20, 20));
    }
    if (t.y[0] == t.y[1] && t.y[1] == t.y[2]) continue;
    out.push_back(t);
  }
  return out;
}

TEST(CoverTriangle, RevealsExactlyWhenAPixelWasNotYetMarked) {
  // Triangles piled into one mask, as a scene marks its list: each reveals
  // only if it writes a pixel none before it wrote, and after it the mask
  // holds everything written so far. The pile starts afresh every 25
  // triangles, so there are always partly marked spots.
  FillCanvas canvas;
  const std::vector<Tri> tris = Crowd();
  std::vector<uint64_t> mask(CoverMaskWords, 0);
  std::vector<bool> written(64000, false);
  int hidden = 0, revealed = 0;
  for (const RuleCase& rc : Rules()) {
    for (std::size_t n = 0; n < tris.size(); ++n) {
      if (n % 25 == 0) {
        std::fill(mask.begin(), mask.end(), 0);
        written.assign(64000, false);
      }
      const Tri& t = tris[n];
      canvas.clear(0x11);
      rc.fill(t);
      const std::vector<uint8_t> first = canvas.pixels;
      canvas.clear(0x22);
      rc.fill(t);
      bool fresh = false;
      for (int i = 0; i < 64000; ++i) {
        if (first[i] == 0x11 && canvas.pixels[i] == 0x22) continue;
        fresh |= !written[i];
        written[i] = true;
      }
      const CoverResult r = CoverTriangle(rc.rule, {.x = t.x[0], .y = t.y[0]}, {.x = t.x[1], .y = t.y[1]},
                                          {.x = t.x[2], .y = t.y[2]}, mask.data());
      ASSERT_EQ(r.revealed, fresh) << rc.name << " (" << t.x[0] << "," << t.y[0] << ") (" << t.x[1] << ","
                                   << t.y[1] << ") (" << t.x[2] << "," << t.y[2] << ")";
      hidden += r.drawn && !r.revealed;
      revealed += r.revealed;
      if (n % 25 == 24) {
        for (int i = 0; i < 64000; ++i)
          ASSERT_EQ(((mask[(i / 320) * CoverRowWords + (i % 320) / 64] >> (i % 64)) & 1) != 0, written[i]) << rc.name;
      }
    }
  }
  EXPECT_GT(hidden, 500);
  EXPECT_GT(revealed, 500);
}

}  // namespace
