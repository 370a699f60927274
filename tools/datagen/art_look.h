// Surface looks for lettering and emblems: a bevelled height field over a
// signed distance field, its normal, and the light models (plastic/metal with
// a key light and a rim light, chrome reflecting a horizon).
#pragma once
#include "art_image.h"
#include "gen_common.h"
#include "gen_vector.h"

namespace gen {

struct Surface {
  double d = 1e9;  // signed distance in pixels (negative inside)
  double h = 0;    // bevel height 0..1
  Vec3 n{0, 0, 1};  // unit normal, image coordinates (x right, y down, z to the viewer)
};

// dist(x, y) gives the signed distance in pixels. The bevel rises over
// bevelWidth pixels; relief scales its slope (1: a 45 degree shoulder on average).
template <class D>
Surface SurfaceAt(const D& dist, double x, double y, double bevelWidth, double relief,
                  double eps = 0.3) {
  Surface s;
  s.d = dist(x, y);
  if (s.d > eps) return s;
  auto hgt = [&](double d) { return BevelHeight(-d, bevelWidth); };
  s.h = hgt(s.d);
  double hx = (hgt(dist(x + eps, y)) - hgt(dist(x - eps, y))) / (2 * eps);
  double hy = (hgt(dist(x, y + eps)) - hgt(dist(x, y - eps))) / (2 * eps);
  double k = relief * bevelWidth;
  s.n = Normalize(Vec3{-hx * k, -hy * k, 1.0});
  return s;
}

struct Light {
  Vec3 dir;  // towards the light, unit length
  double diffuse = 1, specular = 0;
  int shininess = 16;
};

// Blinn-Phong brightness of a normal under a light, the viewer on +z.
inline double Lit(const Vec3& n, const Light& l) {
  double nl = Dot(n, l.dir);
  double v = l.diffuse * (nl > 0 ? nl : 0);
  if (l.specular > 0) {
    Vec3 h = Normalize(l.dir + Vec3{0, 0, 1});
    double nh = Dot(n, h);
    if (nh > 0) v += l.specular * PowInt(nh, l.shininess);
  }
  return v;
}

// Rim light: bright where the surface turns away from the viewer towards dir (xy).
inline double Rim(const Vec3& n, double dx, double dy, int power) {
  double side = n.x * dx + n.y * dy;
  if (side <= 0) return 0;
  return PowInt(1.0 - n.z, power) * side;
}

// A chrome horizon: the reflected ray's height picks dark ground, a bright
// horizon line and a sky that darkens upwards. Returns 0..1.
double ChromeHorizon(const Vec3& n, double horizonTilt, double offset = 0);

// Soft coverage of a distance field for glows and shadows: 1 inside, falling
// off as exp(-d / radius) outside.
inline double Glow(double d, double radius) { return d <= 0 ? 1.0 : Exp(-d / radius); }

}  // namespace gen
