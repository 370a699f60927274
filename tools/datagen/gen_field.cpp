/*
 * Samples, blurs, rescales and shades 256 x 256 grids whose edges wrap, so the results still tile.
 * Blurring and normalising change the field in place, while shading returns a new one and leaves
 * the heights alone. Texel (x, y) is stored at (y << 8) | x, and neighbours beyond an edge are
 * found through Wrap.
 */
#include "gen_field.h"

#include <cmath>

namespace gen {

double Field::Bilinear(double x, double y) const {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = x - fx, ty = y - fy;
  return Lerp(Lerp(get(ix, iy), get(ix + 1, iy), tx), Lerp(get(ix, iy + 1), get(ix + 1, iy + 1), tx), ty);
}

void BoxBlur(Field& f, int radius) {
  if (radius <= 0) return;
  // The row pass writes here so that texels still to be averaged are read unblurred.
  std::vector<double> tmp(65536);
  double norm = 1.0 / (2 * radius + 1);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double s = 0.0;
      for (int k = -radius; k <= radius; ++k) s += f.get(x + k, y);
      tmp[(y << 8) | x] = s * norm;
    }
  }
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double s = 0.0;
      for (int k = -radius; k <= radius; ++k) s += tmp[(Wrap(y + k, 256) << 8) | x];
      f.v[(y << 8) | x] = s * norm;
    }
  }
}

void Normalise(Field& f, double lo, double hi) {
  double mn = f.v[0], mx = f.v[0];
  for (double d : f.v) {
    if (d < mn) mn = d;
    if (d > mx) mx = d;
  }
  // A flat field would divide by zero; a span of 1 sends every texel to lo.
  double span = mx > mn ? mx - mn : 1.0;
  for (double& d : f.v) d = lo + (d - mn) / span * (hi - lo);
}

Field ShadeHeight(const Field& h, const Lighting& L) {
  Field out;
  double ll = std::sqrt(L.lx * L.lx + L.ly * L.ly + L.lz * L.lz);
  double lx = L.lx / ll, ly = L.ly / ll, lz = L.lz / ll;
  double hx = lx, hy = ly, hz = lz + 1.0;
  double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hl;
  hy /= hl;
  hz /= hl;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Slope per texel across both neighbours: 3 on the right and 1 on the left give 1.
      double dx = (h.get(x + 1, y) - h.get(x - 1, y)) * 0.5;
      double dy = (h.get(x, y + 1) - h.get(x, y - 1)) * 0.5;
      double nl = std::sqrt(dx * dx + dy * dy + 1.0);
      double nx = -dx / nl, ny = -dy / nl, nz = 1.0 / nl;
      double d = nx * lx + ny * ly + nz * lz;
      if (d < 0) d = 0;
      double s = L.ambient + L.diffuse * d;
      if (L.specular > 0) {
        double sp = nx * hx + ny * hy + nz * hz;
        if (sp > 0) s += L.specular * Pow(sp, L.shininess);
      }
      out.v[(y << 8) | x] = s;
    }
  }
  return out;
}

}  // namespace gen
