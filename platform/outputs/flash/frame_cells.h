// A frame as the flash rules see it: the mean colour, in linear light, of
// each 10 x 10 cell of the screen, with its luminance and red measure.
#pragma once
#include <array>
#include <cstdint>

#include "platform/outputs/flash/flash_rules.h"

namespace flash {

struct CellFrame {
  std::array<float, Cells> luminance{};  // relative luminance, 0..1
  std::array<float, Cells> red{};        // max(0, R - G - B) x 320
  std::array<bool, Cells> saturatedRed{};
};

// The linear value of a 6-bit component (only its low 6 bits are used).
float LinearComponent(uint8_t component);
// The 6-bit component whose linear value is nearest to `linear` (0..1).
uint8_t ComponentNearest(float linear);

// Measures 64000 pixels shown through a 768-byte palette of 6-bit components.
void MeasureCells(const uint8_t* pixels, const uint8_t* palette, CellFrame& out);

}  // namespace flash
