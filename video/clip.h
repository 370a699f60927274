// The clip window of every drawing on the screen: the sprites, the triangle
// fills and the one-colour primitives.
#pragma once
#include <cstdint>

// Inclusive bounds. The window is the whole screen and never changes; the
// fills and primitives read it rather than assuming it.
struct ClipBounds {
  int16_t xmin, ymin, xmax, ymax;
};

extern const ClipBounds ClipRect;  // 0, 0, 319, 199
