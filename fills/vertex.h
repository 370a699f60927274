// A triangle corner as the fills take it: its screen position and the values
// a fill interpolates from it. Each fill reads the fields its mode carries
// and ignores the others.
#pragma once
#include <cstdint>

struct FillVertex {
  int16_t x = 0, y = 0;        // screen column and row
  int16_t u = 0, v = 0;        // texture column and row
  int16_t s = 0;               // shade or colour
  int16_t envU = 0, envV = 0;  // light-map row and column
};
