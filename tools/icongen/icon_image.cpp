/*
 * Expands a palette picture to packed RGB bytes, from which a square can then be resampled by area
 * to any size. Both steps return a new image and leave their input untouched.
 */
#include "icon_image.h"

#include <algorithm>
#include <cmath>

#include "platform/outputs/png_writer.h"

namespace icon {

RgbImage ToRgb(const uint8_t* pixels, int width, int height, const uint8_t* palette6) {
  RgbImage out;
  out.w = width;
  out.h = height;
  out.rgb.resize(static_cast<size_t>(width) * height * 3);
  // Widening before the multiplication keeps the pixel count from overflowing int.
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    for (int c = 0; c < 3; ++c) out.rgb[i * 3 + c] = Expand6(palette6[pixels[i] * 3 + c]);
  return out;
}

RgbImage ScaleSquare(const RgbImage& source, Square sq, int size) {
  RgbImage out;
  if (size <= 0 || source.w <= 0 || source.h <= 0) return out;
  // The side is settled first because the limits for x and y depend on it; the early return
  // ensures it can be at least 1.
  sq.side = std::clamp(sq.side, 1, std::min(source.w, source.h));
  sq.x = std::clamp(sq.x, 0, source.w - sq.side);
  sq.y = std::clamp(sq.y, 0, source.h - sq.side);
  out.w = out.h = size;
  out.rgb.resize(static_cast<size_t>(size) * size * 3);
  // For example, side 100 at size 32 gives 3.125: icon column 1 spans 3.125 to 6.25 and takes
  // source columns 3 to 6 with weights 0.875, 1, 1 and 0.25.
  const double step = static_cast<double>(sq.side) / size;  // source pixels per icon pixel
  // How much of source column (or row) i, counted from the square's edge,
  // falls inside [a, b).
  auto cover = [](int i, double a, double b) { return std::max(0.0, std::min<double>(i + 1, b) - std::max<double>(i, a)); };
  for (int oy = 0; oy < size; ++oy) {
    const double y0 = oy * step, y1 = y0 + step;
    for (int ox = 0; ox < size; ++ox) {
      const double x0 = ox * step, x1 = x0 + step;
      double sum[3] = {0, 0, 0}, weight = 0;
      // Rounding can push y1 just past the square, so the bound stops at its side.
      for (int y = static_cast<int>(y0); y < std::min<int>(sq.side, static_cast<int>(std::ceil(y1))); ++y) {
        const double wy = cover(y, y0, y1);
        for (int x = static_cast<int>(x0); x < std::min<int>(sq.side, static_cast<int>(std::ceil(x1))); ++x) {
          const double w = wy * cover(x, x0, x1);
          if (w <= 0) continue;
          const uint8_t* p = &source.rgb[(static_cast<size_t>(sq.y + y) * source.w + (sq.x + x)) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
          weight += w;
        }
      }
      uint8_t* q = &out.rgb[(static_cast<size_t>(oy) * size + ox) * 3];
      // Dividing by the weight actually gathered keeps the mean right even where that bound trims
      // a sliver.
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(std::lround(weight > 0 ? sum[c] / weight : 0));
    }
  }
  return out;
}

}  // namespace icon
