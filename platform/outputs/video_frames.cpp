// The screen as video planes (see video_frames.h).
#include "platform/outputs/video_frames.h"

#include <cmath>

namespace video_frames {

Yuv ToYuv(uint8_t r, uint8_t g, uint8_t b) {
  // The three luma weights add up to 219, so black gives Y 16 and white 235, while greys keep U
  // and V at 128. Pure red gives 81, 90, 240.
  auto level = [](double x) { return static_cast<uint8_t>(std::lround(x)); };
  return {level(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0),
          level(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0),
          level(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0)};
}

void ToYuv444(const uint8_t* pixels, const uint8_t* palette, uint8_t* out) {
  // Converting the 256 palette entries once leaves only a table lookup for each of the 64000
  // pixels.
  Yuv colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = ToYuv(Spread6(palette[3 * i]), Spread6(palette[3 * i + 1]), Spread6(palette[3 * i + 2]));
  constexpr int Plane = ScreenWidth * ScreenHeight;
  for (int i = 0; i < Plane; ++i) {
    const Yuv c = colours[pixels[i]];
    out[i] = c.y;
    // U starts at byte 64000 and V at 128000, so out must hold YuvBytes.
    out[Plane + i] = c.u;
    out[2 * Plane + i] = c.v;
  }
}

void ToRgb(const uint8_t* pixels, const uint8_t* palette, uint8_t* out) {
  uint8_t colours[256][3];
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) colours[i][k] = Spread6(palette[3 * i + k]);
  for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) {
    const uint8_t* c = colours[pixels[i]];
    *out++ = c[0];
    *out++ = c[1];
    *out++ = c[2];
  }
}

}  // namespace video_frames
