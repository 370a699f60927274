#include "platform/window/window_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int FrameWidth = 320, FrameHeight = 200;
constexpr uint32_t Black = 0xFF000000u;

// a and b blended, b weighing w out of 256, rounded to nearest; the pixels'
// red and blue go through one multiply, green through another.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 256 - w;
  const uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w + 0x008000u) >> 8) & 0x00FF00u;
  return Black | rb | g;
}

}  // namespace

PictureRect FitPicture(int width, int height) {
  PictureRect r{0, 0, width, height};
  if (int64_t{width} * 3 > int64_t{height} * 4) {
    r.w = height * 4 / 3;
  } else {
    r.h = width * 3 / 4;
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

int SharpFactor(const PictureRect& picture) { return std::clamp((picture.h + FrameHeight - 1) / FrameHeight, 1, 8); }

// Linear sampling of the enlarged frame (sources x factor texels) at the
// centres of the outputs, texel centres at half-integers and the edges
// clamped, as a graphics card samples a texture.
void WindowScaler::MakeTaps(std::vector<Tap>& taps, int outputs, int sources, int factor) {
  taps.assign(static_cast<std::size_t>(std::max(outputs, 0)), Tap{});
  const int texels = sources * factor;
  for (int i = 0; i < outputs; ++i) {
    const double p = std::max(0.0, (i + 0.5) * texels / outputs - 0.5);
    const int t0 = std::min(static_cast<int>(p), texels - 1);
    const int t1 = std::min(t0 + 1, texels - 1);
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = static_cast<uint16_t>(t0 / factor);
    tap.second = static_cast<uint16_t>(t1 / factor);
    tap.weight = static_cast<uint32_t>(std::lrint((p - t0) * 256));
    if (tap.first == tap.second || tap.weight == 0) {
      tap.second = tap.first;
      tap.weight = 0;
    }
  }
}

void WindowScaler::SetOutput(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  picture_ = FitPicture(width_, height_);
  const int factor = SharpFactor(picture_);
  MakeTaps(columns_, picture_.w, FrameWidth, factor);
  MakeTaps(rows_, picture_.h, FrameHeight, factor);
  for (std::vector<uint32_t>& row : resampled_) row.assign(static_cast<std::size_t>(picture_.w), Black);
}

// Source row `row` scaled to the picture's width, in a buffer other than the
// one holding row `keep`.
const uint32_t* WindowScaler::SourceRow(int row, int keep, const uint8_t* pixels, const uint32_t* colours) {
  for (int b = 0; b < 2; ++b)
    if (held_[b] == row) return resampled_[b].data();
  const int b = held_[0] == keep ? 1 : 0;
  uint32_t* out = resampled_[b].data();
  const uint8_t* src = pixels + row * FrameWidth;
  const Tap* tap = columns_.data();
  for (int x = 0; x < picture_.w; ++x, ++tap) {
    const uint32_t c = colours[src[tap->first]];
    out[x] = tap->weight ? Mix(c, colours[src[tap->second]], tap->weight) : c;
  }
  held_[b] = row;
  return out;
}

void WindowScaler::Draw(const uint8_t* pixels, const uint32_t* colours, uint32_t* out, int pitch) {
  held_[0] = held_[1] = -1;
  const PictureRect& p = picture_;
  for (int y = 0; y < height_; ++y) {
    uint32_t* line = out + static_cast<std::ptrdiff_t>(y) * pitch;
    if (y < p.y || y >= p.y + p.h) {
      std::fill(line, line + width_, Black);
      continue;
    }
    std::fill(line, line + p.x, Black);
    std::fill(line + p.x + p.w, line + width_, Black);
    const Tap& tap = rows_[static_cast<std::size_t>(y - p.y)];
    const uint32_t* upper = SourceRow(tap.first, tap.second, pixels, colours);
    uint32_t* dest = line + p.x;
    if (!tap.weight) {
      std::memcpy(dest, upper, sizeof(uint32_t) * static_cast<std::size_t>(p.w));
      continue;
    }
    const uint32_t* lower = SourceRow(tap.second, tap.first, pixels, colours);
    for (int x = 0; x < p.w; ++x) dest[x] = Mix(upper[x], lower[x], tap.weight);
  }
}
