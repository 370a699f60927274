// The floor (FLOOR24): marble tiles seen from above with a round inlaid
// medallion of rings in the middle. It is shown under other textures' palettes, so it is
// drawn as pure brightness (index = brightness) over the whole range.
#include <algorithm>

#include "art_look.h"
#include "gen_plane_noise.h"
#include "art_pictures.h"

namespace gen {

namespace {

const std::vector<RampStop>& StoneRamp() {
  static const std::vector<RampStop> ramp = {
      {0.00, {0, 0, 0}},    {0.20, {10, 9, 8}},   {0.45, {26, 24, 21}},
      {0.70, {44, 41, 37}}, {0.88, {56, 54, 50}}, {1.00, {63, 63, 62}},
  };
  return ramp;
}

// Marble: warped fractal noise with thin dark veins; 0..1.
double Marble(double x, double y, uint32_t seed, double scale) {
  double wx = x + 18.0 * PlaneFbm(x * 0.012 * scale, y * 0.012 * scale, seed, 4);
  double wy = y + 18.0 * PlaneFbm(x * 0.012 * scale + 7.1, y * 0.012 * scale + 3.3, seed + 9, 4);
  double n = PlaneFbm(wx * 0.02 * scale, wy * 0.02 * scale, seed + 17, 5);
  double vein = 1.0 - Smoothstep(0.0, 0.09, std::fabs(n));
  double cloud = PlaneFbm(x * 0.03 * scale, y * 0.03 * scale, seed + 23, 3) * 0.5 + 0.5;
  return Clamp01(0.55 + 0.30 * cloud - 0.55 * vein);
}

constexpr double Cx = 160, Cy = 100;

}  // namespace

Picture MakeFloor() {
  Picture pic;
  FillRamp(pic.palette, 0, 255, StoneRamp());
  const double tile = 40, grout = 0.9;
  const Light key{Normalize(Vec3{-0.5, -0.6, 0.62}), 0.5, 0.25, 20};
  Grid g = Supersample(PicW, PicH, 3, [&](double x, double y) {
    double dxc = x - Cx, dyc = y - Cy, r = Length(dxc, dyc);
    // Tiles: a checker of pale and dark marble, offset so a tile corner is in the middle.
    double u = (x - Cx) / tile, v = (y - Cy) / tile;
    double fu = u - std::floor(u), fv = v - std::floor(v);
    long iu = static_cast<long>(std::floor(u)), iv = static_cast<long>(std::floor(v));
    bool pale = ((iu + iv) & 1) == 0;
    double edge = std::min({fu, 1.0 - fu, fv, 1.0 - fv}) * tile;  // pixels to the grout
    double m = Marble(x + iu * 37.0, y + iv * 53.0, pale ? 100u : 200u, 1.0);
    double val = pale ? 0.58 + 0.36 * m : 0.16 + 0.26 * m;
    // Bevelled tile edges: light from the upper left.
    double bev = Smoothstep(0.0, 3.0, edge - grout);
    double lit = 0;
    if (edge < 3.0 + grout) {
      double nx = (fu < 0.5 ? -1 : 1) * (std::min(fu, 1 - fu) < std::min(fv, 1 - fv) ? 1 : 0);
      double ny = (fv < 0.5 ? -1 : 1) * (std::min(fv, 1 - fv) <= std::min(fu, 1 - fu) ? 1 : 0);
      lit = -(nx * key.dir.x + ny * key.dir.y) * 0.18 * (1.0 - bev);
    }
    val = val + lit;
    if (edge < grout) val = 0.06 + 0.04 * PlaneHashUnit(static_cast<int>(x * 3), static_cast<int>(y * 3), 5);
    // The medallion: rings of inlay around a pale hub.
    const double rOut = 76, rBand = 66, rIn = 60;
    if (r < rOut + 1.5) {
      double ringM = Marble(x, y, 300, 1.6);
      double out = val;
      if (r > rBand) {
        // Outer band: dark stone with a ring of pale dots.
        double a = Atan2(dyc, dxc);
        double seg = (a / (2 * Pi) + 0.5) * 48.0;
        double fs = seg - std::floor(seg) - 0.5;
        double dotD = Length(fs * (2 * Pi * (rBand + rOut) * 0.5) / 48.0, r - (rBand + rOut) * 0.5) - 2.2;
        out = 0.20 + 0.12 * ringM;
        out = Lerp(out, 0.86, Smoothstep(0.6, -0.6, dotD));
      } else if (r > rIn) {
        out = 0.72 + 0.2 * ringM;  // pale ring
      } else {
        // Dark field with a pale inlaid ring and a pale hub: only circles,
        // nothing pointed that could pass for one of the spiky objects
        // drawn over the floor.
        out = 0.12 + 0.14 * ringM;
        double ring = std::fabs(r - 36.0) - 5.0;
        out = Lerp(out, 0.70 + 0.18 * ringM, Smoothstep(0.6, -0.6, ring));
        double hub = r - 14.0;
        out = Lerp(out, 0.62 + 0.2 * ringM, Smoothstep(0.6, -0.6, hub));
      }
      // Thin dark lines between the rings.
      double line = std::min({std::fabs(r - rOut), std::fabs(r - rBand), std::fabs(r - rIn), std::fabs(r - 31.0),
                              std::fabs(r - 41.0), std::fabs(r - 14.0)});
      out = Lerp(out, 0.06, Smoothstep(1.1, 0.3, line));
      // The medallion cuts cleanly into the tiles.
      val = Lerp(val, out, Smoothstep(rOut + 1.5, rOut, r));
    }
    return Clamp01(val);
  });
  for (int y = 0; y < PicH; ++y)
    for (int x = 0; x < PicW; ++x) pic.At(x, y) = RampIndex(g.At(x, y), 0, 255, x, y, 0.6);
  return pic;
}

}  // namespace gen
