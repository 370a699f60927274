/*
 * Reduces a palette frame to one mean colour per cell, in linear light. MeasureCells linearises
 * the 256 colours once, sums them over each cell's pixels, and derives luminance and redness from
 * the means. LinearComponent and ComponentNearest read the same 64-entry table in opposite
 * directions; it is built on first use and does not change afterwards.
 */
#include "platform/outputs/flash/frame_cells.h"

#include <algorithm>
#include <cmath>

namespace flash {

namespace {

struct LinearTable {
  std::array<float, 64> value{};
  LinearTable() {
    for (int c = 0; c < 64; ++c) {
      const double s = c / 63.0;
      value[static_cast<std::size_t>(c)] =
          static_cast<float>(s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
    }
  }
};

const LinearTable& Table() {
  static const LinearTable table;
  return table;
}

}  // namespace

float LinearComponent(uint8_t component) { return Table().value[component & 63u]; }

uint8_t ComponentNearest(float linear) {
  const auto& v = Table().value;
  // The search needs the table in rising order, which the sRGB curve gives. Values at or below 0
  // end as 0, values above the last entry as 63, and a tie goes to the darker component.
  const auto above = std::lower_bound(v.begin(), v.end(), linear);
  if (above == v.begin()) return 0;
  if (above == v.end()) return 63;
  const auto below = above - 1;
  return static_cast<uint8_t>((linear - *below <= *above - linear ? below : above) - v.begin());
}

void MeasureCells(const uint8_t* pixels, const uint8_t* palette, CellFrame& out) {
  float r[256], g[256], b[256];
  for (int i = 0; i < 256; ++i) {
    r[i] = LinearComponent(palette[3 * i]);
    g[i] = LinearComponent(palette[3 * i + 1]);
    b[i] = LinearComponent(palette[3 * i + 2]);
  }
  std::array<float, Cells> sr{}, sg{}, sb{};
  for (int y = 0; y < ScreenHeight; ++y) {
    const uint8_t* row = pixels + y * ScreenWidth;
    const int cellRow = (y / CellSize) * CellColumns;
    for (int cx = 0; cx < CellColumns; ++cx) {
      float ar = 0, ag = 0, ab = 0;
      const uint8_t* p = row + cx * CellSize;
      for (int x = 0; x < CellSize; ++x) {
        ar += r[p[x]];
        ag += g[p[x]];
        ab += b[p[x]];
      }
      const std::size_t cell = static_cast<std::size_t>(cellRow + cx);
      sr[cell] += ar;
      sg[cell] += ag;
      sb[cell] += ab;
    }
  }
  constexpr float perPixel = 1.0f / (CellSize * CellSize);
  for (std::size_t c = 0; c < static_cast<std::size_t>(Cells); ++c) {
    // Red is judged on the mean, not per pixel: a cell half pure red and half white has R = 1, G =
    // B = 0.5, so its red measure is 0.
    const float R = sr[c] * perPixel, G = sg[c] * perPixel, B = sb[c] * perPixel;
    out.luminance[c] = 0.2126f * R + 0.7152f * G + 0.0722f * B;
    out.red[c] = std::max(0.0f, R - G - B) * RedScale;
    const float sum = R + G + B;
    // Without the test for a positive sum a black cell would pass as saturated red, since 0 >= 0.
    out.saturatedRed[c] = sum > 0 && R >= SaturatedRedShare * sum;
  }
}

}  // namespace flash
