// PNG files of frames: the 320x200 paletted screen and plain RGB images.
#pragma once
#include <cstdint>
#include <string>

// Converts a 6-bit palette component to 8 bits (c x 255 / 63, rounded); only
// the low 6 bits of c are used, as the display does.
constexpr uint8_t Expand6(uint8_t c) {
  return static_cast<uint8_t>(((c & 63u) * 255u + 31u) / 63u);
}

// Writes width x height palette indices with a 768-byte palette of 6-bit
// components as an 8-bit indexed PNG. False, with a message in error when
// one is given, when the file cannot be written; the file appears under its
// name only when whole (see output_file.h), and libpng prints nothing.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t* palette6, std::string* error = nullptr);
// Writes width x height RGB triples (8 bits each).
bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height,
                 std::string* error = nullptr);
