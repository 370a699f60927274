// The program's icon, cut from the title picture: a square of it around the
// word, scaled to each of the icon sizes a desktop looks for.
#pragma once
#include <cstdint>
#include <vector>

namespace icon {

// An RGB image, 8 bits a component, rows top to bottom.
struct RgbImage {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
};

// The part of the picture the icon shows.
struct Square {
  int x = 0, y = 0, side = 0;
};

// Width x height palette indices through a palette of 6-bit components.
RgbImage ToRgb(const uint8_t* pixels, int width, int height, const uint8_t* palette6);

// The square of `source`, scaled to size x size: each icon pixel the mean of
// the source area it covers (a share of the pixels on its edges), so a
// smaller icon keeps the colours of the picture and one larger than the
// square repeats its pixels. The square is kept inside the source.
RgbImage ScaleSquare(const RgbImage& source, Square square, int size);

}  // namespace icon
