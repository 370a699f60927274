// The data generator's kit: fields: 256 x 256 grids of doubles that wrap at the
// edges, blurred, normalised and shaded as height maps.
//
// Only +, -, *, /, sqrt, floor and integer hashing, in a fixed order: the
// same inputs give the same bits on every IEEE-754 machine.
#pragma once
#include <vector>

#include "gen_math.h"

namespace gen {

struct Field {
  std::vector<double> v = std::vector<double>(65536, 0.0);
  double& at(int x, int y) { return v[(Wrap(y, 256) << 8) | Wrap(x, 256)]; }
  double get(int x, int y) const { return v[(Wrap(y, 256) << 8) | Wrap(x, 256)]; }
  double Bilinear(double x, double y) const;  // periodic
};
// Periodic box blur of the given radius (repeat for a softer kernel).
void BoxBlur(Field& f, int radius);
// Normalises a field linearly to lo..hi.
void Normalise(Field& f, double lo, double hi);
// Lambert + Blinn-style shading of a height field (heights in texels), light
// from the unit direction (lx, ly, lz) with z towards the viewer; answers the
// shade for every texel, 0..about 1 + specular.
struct Lighting {
  double lx = -0.55, ly = -0.6, lz = 0.58;  // from top left, towards the viewer
  double ambient = 0.35, diffuse = 0.75;
  double specular = 0.0, shininess = 24.0;
};
Field ShadeHeight(const Field& height, const Lighting& light);

}  // namespace gen
