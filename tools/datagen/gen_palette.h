// The data generator's kit: palette ramps and the ordered dither of ramp
// indices.
//
// Only +, -, *, /, sqrt, floor and integer hashing, in a fixed order: the
// same inputs give the same bits on every IEEE-754 machine.
#pragma once
#include <cstdint>
#include <vector>

namespace gen {

// A key colour of a ramp: components 0..63.
struct Key {
  double r, g, b;
};
// Brightness of a colour as the ramps measure it (Rec. 601 weights).
double Luma(double r, double g, double b);
// Fills palette entries first..last with a ramp through the key colours
// (listed dark to bright) spaced so that the brightness grows evenly with the
// index. 768-byte palette, components 0..63.
void BuildRamp(uint8_t* palette, int first, int last, const std::vector<Key>& keys);
// 4 x 4 ordered-dither threshold, -0.5..0.5.
double Bayer4(int x, int y);
// An index for brightness t (0..1) on the ramp first..last, with a 4x4 ordered
// dither of the given strength in index steps (0 = plain rounding). The
// dither pattern repeats every 4 texels, so textures stay seamless.
int RampIndex(double t, int first, int last, int x = 0, int y = 0, double dither = 0.0);

}  // namespace gen
