// The screen as the picture planes a video encoder takes.
//
// The native video is the 320 x 200 screen in 4:4:4 YUV, BT.601 limited
// range: every pixel has its own colour samples, so no colour runs into its
// neighbour however a player enlarges it (4:2:0 would share one colour
// between four pixels); the video's pixel aspect of 5:6 makes players show
// it at 4:3. The sharp video is the frame as 8-bit RGB, which ffmpeg
// enlarges to 1600 x 1200 (each pixel 5 x 6).
#pragma once
#include <cstddef>
#include <cstdint>

namespace video_frames {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr std::size_t YuvBytes = std::size_t{ScreenWidth} * ScreenHeight * 3;
constexpr std::size_t RgbBytes = std::size_t{ScreenWidth} * ScreenHeight * 3;

// A 6-bit palette component as 8 bits, the way the display spreads it
// (63 becomes 255).
constexpr uint8_t Spread6(uint8_t c) {
  const uint8_t v = c & 63;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

struct Yuv {
  uint8_t y, u, v;
};
// BT.601 limited range of an 8-bit RGB colour, rounded.
Yuv ToYuv(uint8_t r, uint8_t g, uint8_t b);

// 64000 palette indices through a 768-byte palette of 6-bit components:
// YuvBytes of planes (Y, then U, then V, 320 x 200 each).
void ToYuv444(const uint8_t* pixels, const uint8_t* palette, uint8_t* out);
// RgbBytes of RGB triples, row by row.
void ToRgb(const uint8_t* pixels, const uint8_t* palette, uint8_t* out);

}  // namespace video_frames
