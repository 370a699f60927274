// The icon maker's scaling (tools/icongen): a square of the title picture,
// each icon pixel the mean of the source area it covers.
#include <gtest/gtest.h>

#include <array>

#include "icon_image.h"

namespace {

using icon::RgbImage;
using icon::ScaleSquare;
using icon::Square;

// A w x h image whose pixel (x, y) is (x * 10 + y, 100 + x, 200 - y): every
// pixel tells where it came from.
RgbImage Numbered(int w, int h) {
  RgbImage im;
  im.w = w;
  im.h = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      im.rgb.insert(im.rgb.end(), {static_cast<uint8_t>(x * 10 + y), static_cast<uint8_t>(100 + x),
                                   static_cast<uint8_t>(200 - y)});
  return im;
}

std::array<int, 3> At(const RgbImage& im, int x, int y) {
  const uint8_t* p = &im.rgb[(static_cast<size_t>(y) * im.w + x) * 3];
  return {p[0], p[1], p[2]};
}

TEST(Icon, EachPixelIsTheMeanOfTheAreaItCovers) {
  const RgbImage source = Numbered(9, 7);
  // Three to two: the corner pixel takes one whole source pixel, half of its
  // two neighbours and a quarter of the diagonal one, (0,0), (1,0), (0,1)
  // and (1,1) weighing 1, 0.5, 0.5 and 0.25.
  auto corner = [](int c00, int c10, int c01, int c11) {
    return static_cast<int>((c00 * 1.0 + c10 * 0.5 + c01 * 0.5 + c11 * 0.25) / 2.25 + 0.5);
  };
  struct Case {
    const char* what;
    Square square;
    int size;
    int x, y;                  // an icon pixel
    std::array<int, 3> want;   // its colour
  } cases[] = {
      // Halving: the mean of a 2 x 2 block (x 2..3, y 0..1 of the square at 1, 1).
      // (31, 41, 32, 42; 103, 104; 199, 198: halves round up).
      {"half", {1, 1, 4}, 2, 1, 0, {37, 104, 199}},
      // The same size: the square's own pixels, from its corner on.
      {"same size", {3, 2, 4}, 4, 2, 1, {53, 105, 197}},
      // Doubling: every source pixel four times.
      {"double, first", {2, 3, 2}, 4, 1, 1, {23, 102, 197}},
      {"double, last", {2, 3, 2}, 4, 3, 3, {34, 103, 196}},
      {"three to two", {0, 0, 3}, 2, 0, 0,
       {corner(0, 10, 1, 11), corner(100, 101, 100, 101), corner(200, 200, 199, 199)}},
      // Its far corner: the mirror image of those weights.
      {"three to two, far", {0, 0, 3}, 2, 1, 1,
       {corner(22, 12, 21, 11), corner(102, 101, 102, 101), corner(198, 198, 199, 199)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RgbImage out = ScaleSquare(source, c.square, c.size);
    ASSERT_EQ(out.w, c.size);
    ASSERT_EQ(out.h, c.size);
    ASSERT_EQ(out.rgb.size(), static_cast<size_t>(c.size) * c.size * 3);
    EXPECT_EQ(At(out, c.x, c.y), c.want);
  }
}

TEST(Icon, TheSquareIsKeptInsideThePicture) {
  const RgbImage source = Numbered(9, 7);
  // Past the right and bottom edges: moved back in, so its far corner is the
  // picture's; wider than the picture is high: cut to the height.
  const RgbImage moved = ScaleSquare(source, {8, 6, 3}, 3);
  EXPECT_EQ(At(moved, 0, 0), At(source, 6, 4));
  EXPECT_EQ(At(moved, 2, 2), At(source, 8, 6));
  const RgbImage cut = ScaleSquare(source, {0, 0, 50}, 7);
  EXPECT_EQ(At(cut, 6, 6), At(source, 6, 6));
  const RgbImage negative = ScaleSquare(source, {-4, -4, 2}, 2);
  EXPECT_EQ(At(negative, 0, 0), At(source, 0, 0));
}

TEST(Icon, PaletteIndicesBecomeEightBitColours) {
  uint8_t palette[768] = {};
  palette[3 * 1 + 0] = 63;  // entry 1: full red
  palette[3 * 2 + 1] = 32;  // entry 2: half green, 32 * 255 / 63 rounded
  palette[3 * 2 + 2] = 1;
  const uint8_t pixels[] = {2, 1, 0};
  const RgbImage im = icon::ToRgb(pixels, 3, 1, palette);
  ASSERT_EQ(im.w, 3);
  ASSERT_EQ(im.h, 1);
  EXPECT_EQ(At(im, 0, 0), (std::array<int, 3>{0, 130, 4}));
  EXPECT_EQ(At(im, 1, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(At(im, 2, 0), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
