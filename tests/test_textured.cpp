// The textured fills: u and v along edges (modulo 256) and rows, the four
// kinds of lighting, and the floating-point v of the Gouraud-lit walker.
#include <gtest/gtest.h>

#include <vector>

#include "fills/edges.h"
#include "fills/gouraud.h"
#include "fills/textured.h"
#include "support/fill_canvas.h"

namespace {

struct TexVertex {
  int16_t x, y, u, v;
};

// 256x256 tables built from their entry's row and column.
template <class F>
std::vector<uint8_t> Table(F f) {
  std::vector<uint8_t> t(65536);
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) t[r * 256 + c] = static_cast<uint8_t>(f(r, c));
  return t;
}

// Texel (u, v) is byte v*256 + u.
const std::vector<uint8_t> TexU = Table([](int, int c) { return c; });
const std::vector<uint8_t> TexV = Table([](int r, int) { return r; });

struct TexturedCase {
  const char* name;
  TexVertex a, b, c;
  std::vector<RowRun> u, v;  // the u and the v of each pixel
};

const TexturedCase Listed[] = {
    {"down, up and horizontal edges",
     {0, 0, 0, 0},
     {0, 4, 0, 64},
     {4, 4, 64, 64},
     {{0, 0, 0, {0}}, {1, 0, 1, {0, 7}}, {2, 0, 2, {0, 9, 17}}, {3, 0, 2, {0, 13, 25}}, {4, 0, 3, {0, 13, 26, 38}}},
     {{0, 0, 0, {0}}, {1, 0, 1, {13, 13}}, {2, 0, 2, {26, 26, 26}}, {3, 0, 2, {38, 38, 38}},
      {4, 0, 3, {51, 51, 51, 51}}}},
    {"horizontal top edge",
     {0, 0, 0, 0},
     {0, 3, 0, 90},
     {6, 0, 120, 0},
     {{0, 0, 0, {0}}, {1, 0, 5, {0, 15, 30, 45, 60, 75}}, {2, 0, 3, {0, 15, 30, 45}}, {3, 0, 2, {0, 10, 20}}},
     {{0, 0, 0, {0}}, {1, 0, 5, {23, 23, 23, 23, 23, 23}}, {2, 0, 3, {45, 45, 45, 45}}, {3, 0, 2, {68, 68, 68}}}},
    {"u wraps along the edge and the row runs backwards",
     {0, 0, 250, 0},
     {0, 4, 250, 0},
     {8, 4, 262, 0},
     {{0, 0, 0, {250}},
      {1, 0, 2, {250, 251, 251}},
      {2, 0, 3, {250, 251, 253, 254}},
      {3, 0, 5, {250, 209, 167, 126, 84, 43}},
      {4, 0, 6, {250, 215, 180, 145, 109, 74, 39}}},
     {{0, 0, 0, {0}}, {1, 0, 2, {0, 0, 0}}, {2, 0, 3, {0, 0, 0, 0}}, {3, 0, 5, std::vector<int>(6, 0)},
      {4, 0, 6, std::vector<int>(7, 0)}}},
};

TEST(Textured, RowsOfListedTriangles) {
  for (const TexturedCase& t : Listed) {
    for (int which = 0; which < 2; ++which) {
      FillCanvas canvas;
      EXPECT_TRUE(FillTextured(
          {.x = t.a.x, .y = t.a.y, .u = t.a.u, .v = t.a.v}, {.x = t.b.x, .y = t.b.y, .u = t.b.u, .v = t.b.v},
          {.x = t.c.x, .y = t.c.y, .u = t.c.u, .v = t.c.v}, which == 0 ? TexU.data() : TexV.data()));
      EXPECT_EQ(CompareRuns(canvas, which == 0 ? t.u : t.v), "") << t.name << (which == 0 ? ": u" : ": v");
    }
  }
}

// A shade table whose row c is all c lights nothing: the shaded fills then
// show the texture as it is (up to the rounding of the floating-point v).
TEST(Textured, IdentityShadeGivesTheTexels) {
  const std::vector<uint8_t> identity = Table([](int r, int) { return r; });
  for (const TexturedCase& t : Listed) {
    for (int which = 0; which < 2; ++which) {
      const uint8_t* tex = which == 0 ? TexU.data() : TexV.data();
      const auto& want = which == 0 ? t.u : t.v;
      {
        FillCanvas canvas;
        EXPECT_TRUE(FillTexturedShaded({.x = t.a.x, .y = t.a.y, .u = t.a.u, .v = t.a.v},
                                       {.x = t.b.x, .y = t.b.y, .u = t.b.u, .v = t.b.v},
                                       {.x = t.c.x, .y = t.c.y, .u = t.c.u, .v = t.c.v}, 123, tex, identity.data()));
        EXPECT_EQ(CompareRuns(canvas, want), "") << "shaded " << t.name;
      }
      // Its v runs in floating point and rounds halves to even: the edge value
      // 22.5 of the second triangle's row 1 becomes 22 where 16.16 gives 23.
      std::vector<RowRun> wantGouraud = want;
      if (which == 1 && &t == &Listed[1]) wantGouraud[1].values.assign(6, 22);
      FillCanvas canvas;
      EXPECT_TRUE(FillTexturedGouraud({.x = t.a.x, .y = t.a.y, .u = t.a.u, .v = t.a.v, .s = 10},
                                      {.x = t.b.x, .y = t.b.y, .u = t.b.u, .v = t.b.v, .s = 200},
                                      {.x = t.c.x, .y = t.c.y, .u = t.c.u, .v = t.c.v, .s = 77}, tex,
                                      identity.data()));
      EXPECT_EQ(CompareRuns(canvas, wantGouraud), "") << "gouraud " << t.name;
    }
  }
}

// The lit fills against the plain ones: the texel from FillTextured, the
// shade from FillGouraud over the same triangle.
TEST(Textured, LightingLooksUpTexelThenShade) {
  const std::vector<uint8_t> lit = Table([](int c, int s) { return (c * 7 + s * 13) ^ 0x3C; });
  const std::vector<uint8_t> tex = Table([](int v, int u) { return u * 3 + (v >> 4); });
  const TexVertex a = {-9, 3, 10, 250}, b = {40, 70, 200, 20}, c = {90, 12, 120, 130};
  const int16_t sa = 30, sb = 220, sc = 100;

  FillCanvas texels;
  ASSERT_TRUE(FillTextured({.x = a.x, .y = a.y, .u = a.u, .v = a.v}, {.x = b.x, .y = b.y, .u = b.u, .v = b.v},
                           {.x = c.x, .y = c.y, .u = c.u, .v = c.v}, TexU.data()));
  FillCanvas shades;
  ASSERT_TRUE(
      FillGouraud({.x = a.x, .y = a.y, .s = sa}, {.x = b.x, .y = b.y, .s = sb}, {.x = c.x, .y = c.y, .s = sc}));
  ASSERT_EQ(texels.changed(), shades.changed());

  FillCanvas shaded;
  ASSERT_TRUE(FillTexturedShaded({.x = a.x, .y = a.y, .u = a.u, .v = a.v}, {.x = b.x, .y = b.y, .u = b.u, .v = b.v},
                                 {.x = c.x, .y = c.y, .u = c.u, .v = c.v}, 61, TexU.data(), lit.data()));
  FillCanvas gouraud;
  ASSERT_TRUE(FillTexturedGouraud({.x = a.x, .y = a.y, .u = a.u, .v = a.v, .s = sa},
                                  {.x = b.x, .y = b.y, .u = b.u, .v = b.v, .s = sb},
                                  {.x = c.x, .y = c.y, .u = c.u, .v = c.v, .s = sc}, TexU.data(), lit.data()));
  int drawn = 0;
  for (uint32_t i = 0; i < FullBufferSize; ++i) {
    if (texels.pixels[i] == FillCanvas::Blank) {
      ASSERT_EQ(shaded.pixels[i], FillCanvas::Blank);
      ASSERT_EQ(gouraud.pixels[i], FillCanvas::Blank);
      continue;
    }
    ++drawn;
    const int u = texels.pixels[i], s = shades.pixels[i];
    ASSERT_EQ(shaded.pixels[i], lit[u * 256 + 61]) << i;
    ASSERT_EQ(gouraud.pixels[i], lit[u * 256 + s]) << i;
  }
  EXPECT_GT(drawn, 2000);
}

// The light map is addressed envU*256 + envV and its coordinates run exactly
// as u and v do; the texel selects the shade table's row.
TEST(Textured, LightMapCoordinates) {
  const std::vector<uint8_t> level = Table([](int, int s) { return s; });
  const std::vector<uint8_t> colour = Table([](int c, int) { return c; });
  const std::vector<uint8_t> rowMap = Table([](int r, int) { return r; });
  const std::vector<uint8_t> columnMap = Table([](int, int c) { return c; });
  for (const TexturedCase& t : Listed) {
    const struct {
      const std::vector<uint8_t>& tex;
      const std::vector<uint8_t>& env;
      const std::vector<uint8_t>& shade;
      const std::vector<RowRun>& want;
      const char* what;
    } views[] = {
        {TexV, rowMap, level, t.u, "envU from the u coordinates"},
        {TexV, columnMap, level, t.v, "envV from the v coordinates"},
        {TexU, rowMap, colour, t.u, "texel selects the row"},
    };
    for (const auto& view : views) {
      FillCanvas canvas;
      EXPECT_TRUE(FillTexturedEnv({.x = t.a.x, .y = t.a.y, .u = t.a.u, .v = t.a.v, .envU = t.a.u, .envV = t.a.v},
                                  {.x = t.b.x, .y = t.b.y, .u = t.b.u, .v = t.b.v, .envU = t.b.u, .envV = t.b.v},
                                  {.x = t.c.x, .y = t.c.y, .u = t.c.u, .v = t.c.v, .envU = t.c.u, .envV = t.c.v},
                                  view.tex.data(), view.env.data(), view.shade.data()));
      EXPECT_EQ(CompareRuns(canvas, view.want), "") << t.name << ": " << view.what;
    }
  }
}

// v of the Gouraud-lit walker: a single-precision step accumulated row by
// row and rounded to nearest, halves to even.
TEST(Textured, FloatingPointV) {
  const struct {
    int16_t va, vb, yb;
    std::vector<int> rows;
  } cases[] = {
      {0, 1, 1, {0, 0}},                             // 0.5 rounds to even
      {0, 3, 1, {0, 2}},                             // 1.5 rounds to even
      {0, 1, 2, {0, 0, 1}},                          // thirds
      {255, 8, 5, {255, 214, 173, 131, 90, 49}},     // 131.5 accumulates to 131.499985
      {255, 4, 5, {255, 213, 171, 130, 88, 46}},     // 129.5 accumulates to 129.500015
  };
  for (const auto& c : cases) {
    for (int i = 0; i < SpanRows; ++i) SpanStart.v[i] = 77;
    EdgeXUVS(0, 0, 0, c.yb, 0, c.va, 0, c.vb, 0, 0);
    for (size_t k = 0; k < c.rows.size(); ++k)
      EXPECT_EQ(SpanStart.v[SpanIndex(static_cast<int>(k))], c.rows[k]) << c.va << ".." << c.vb << " row " << k;
    EXPECT_EQ(SpanStart.v[SpanIndex(static_cast<int>(c.rows.size()))], 77);
  }
}

// Wide rows, whose pixels the fills take eight at a time: each pixel of the
// light-mapped fill must be the table entries of its own u, v, envU and envV,
// which FillTextured gives one at a time (the light-map coordinates walk as
// u and v do). Fast steps make every coordinate wrap along the rows.
TEST(Textured, WideRowsLookUpEveryPixelsOwnEntries) {
  std::vector<uint8_t> tex(65536), env(65536), lit(65536);
  uint32_t seed = 3;
  for (auto* t : {&tex, &env, &lit})
    for (auto& b : *t) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  const struct {
    TexVertex a, b, c;
    int16_t ea[2], eb[2], ec[2];
  } cases[] = {
      {{-30, -10, 0, 0}, {20, 210, 900, -700}, {340, 40, -1500, 2000}, {5, 250}, {-800, 300}, {1200, 7}},
      {{10, 5, 255, 3}, {0, 190, 1, 254}, {310, 100, 128, 64}, {0, 0}, {255, 255}, {-255, 510}},
  };
  // What a fill draws on a canvas of its own, cleared to background.
  auto drawOn = [](uint8_t background, const auto& fill) {
    FillCanvas canvas;
    canvas.clear(background);
    EXPECT_TRUE(fill());
    return canvas.pixels;
  };
  for (const auto& c : cases) {
    auto coordinate = [&](const int16_t* a, const int16_t* b, const int16_t* d, const std::vector<uint8_t>& t,
                          uint8_t background) {
      return drawOn(background, [&] {
        return FillTextured({.x = c.a.x, .y = c.a.y, .u = a[0], .v = a[1]},
                            {.x = c.b.x, .y = c.b.y, .u = b[0], .v = b[1]},
                            {.x = c.c.x, .y = c.c.y, .u = d[0], .v = d[1]}, t.data());
      });
    };
    const int16_t ta[2] = {c.a.u, c.a.v}, tb[2] = {c.b.u, c.b.v}, tc[2] = {c.c.u, c.c.v};
    const std::vector<uint8_t> u = coordinate(ta, tb, tc, TexU, FillCanvas::Blank);
    const std::vector<uint8_t> v = coordinate(ta, tb, tc, TexV, FillCanvas::Blank);
    const std::vector<uint8_t> eu = coordinate(c.ea, c.eb, c.ec, TexU, FillCanvas::Blank);
    const std::vector<uint8_t> ev = coordinate(c.ea, c.eb, c.ec, TexV, FillCanvas::Blank);
    const std::vector<uint8_t> probe = coordinate(ta, tb, tc, TexU, 0x01);  // which pixels are written
    FillCanvas drawn;
    ASSERT_TRUE(FillTexturedEnv({.x = c.a.x, .y = c.a.y, .u = c.a.u, .v = c.a.v, .envU = c.ea[0], .envV = c.ea[1]},
                                {.x = c.b.x, .y = c.b.y, .u = c.b.u, .v = c.b.v, .envU = c.eb[0], .envV = c.eb[1]},
                                {.x = c.c.x, .y = c.c.y, .u = c.c.u, .v = c.c.v, .envU = c.ec[0], .envV = c.ec[1]},
                                tex.data(), env.data(), lit.data()));
    int pixels = 0;
    for (uint32_t i = 0; i < FullBufferSize; ++i) {
      const bool written = u[i] != FillCanvas::Blank || probe[i] != 0x01;
      if (!written) {
        ASSERT_EQ(drawn.pixels[i], FillCanvas::Blank) << i;
        continue;
      }
      ++pixels;
      const uint8_t texel = tex[v[i] * 256 + u[i]];
      const uint8_t level = env[eu[i] * 256 + ev[i]];
      ASSERT_EQ(drawn.pixels[i], lit[texel * 256 + level]) << "pixel " << i % 320 << "," << i / 320;
    }
    EXPECT_GT(pixels, 20000);
  }
}

}  // namespace
