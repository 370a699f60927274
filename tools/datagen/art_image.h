// Pictures as the generator builds them: a palette of 6-bit components and
// 320 x 200 colour indices, plus the tools that turn shaded brightness into
// indices of a ramp (supersampling, ordered dithering) and a colour image into
// a palette of its own (median cut, sorted by brightness).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gen_common.h"
#include "gen_vector.h"

namespace gen {

constexpr int PicW = 320, PicH = 200;

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0..63
};

struct Picture {
  uint8_t palette[768] = {};
  std::vector<uint8_t> pixels = std::vector<uint8_t>(PicW * PicH, 0);
  uint8_t& At(int x, int y) { return pixels[y * PicW + x]; }
};

// The IMG entry: "IMG", the palette, the pixels.
std::vector<uint8_t> EncodeImg(const Picture& p);

// A colour ramp: stops at positions 0..1 (increasing), colours 0..63.
struct RampStop {
  double pos;
  Rgb c;
};
// Fills palette entries first..last along the ramp (entry first at position 0).
void FillRamp(uint8_t* palette, int first, int last, const std::vector<RampStop>& stops);
Rgb RampColour(const std::vector<RampStop>& stops, double pos);

// A float image (one value per pixel).
struct Grid {
  int w = 0, h = 0;
  std::vector<double> v;
  Grid() = default;
  Grid(int w_, int h_, double fill = 0) : w(w_), h(h_), v(static_cast<size_t>(w_) * h_, fill) {}
  double& At(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
  double At(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
  double Sample(double x, double y) const;  // bilinear, clamped at the edges
};

// Gaussian blur with the given standard deviation in pixels (edges clamped).
Grid Blur(const Grid& g, double sigma);

// Averages f(x, y) over ss x ss sub-samples of every pixel of a w x h grid.
template <class F>
Grid Supersample(int w, int h, int ss, F f) {
  Grid g(w, h);
  const double inv = 1.0 / ss;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int j = 0; j < ss; ++j)
        for (int i = 0; i < ss; ++i) sum += f(x + (i + 0.5) * inv, y + (j + 0.5) * inv);
      g.At(x, y) = sum * inv * inv;
    }
  }
  return g;
}

template <class F>
std::vector<Rgb> SupersampleRgb(int w, int h, int ss, F f) {
  std::vector<Rgb> out(static_cast<size_t>(w) * h);
  const double inv = 1.0 / ss;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb sum;
      for (int j = 0; j < ss; ++j) {
        for (int i = 0; i < ss; ++i) {
          Rgb c = f(x + (i + 0.5) * inv, y + (j + 0.5) * inv);
          sum.r += c.r;
          sum.g += c.g;
          sum.b += c.b;
        }
      }
      double k = inv * inv;
      out[static_cast<size_t>(y) * w + x] = {sum.r * k, sum.g * k, sum.b * k};
    }
  }
  return out;
}

// Builds a palette of at most `colours` entries (written from entry `first`)
// for a colour image by median cut, sorts it by brightness, and maps every
// pixel to its nearest entry. Entries 0..first-1 are left as they are.
void QuantizeMedianCut(const std::vector<Rgb>& image, Picture& pic, int first, int colours);

// Height-field shading helpers. A bevel profile: height 0 at the edge rising
// to 1 at `width` pixels inside (rounded shoulder).
double BevelHeight(double inside, double width);

}  // namespace gen
