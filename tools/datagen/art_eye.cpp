// The magnified picture (PARANOIA): a hypnotic eye. Its pupil is a
// logarithmic spiral, which looks alike at every scale, so the ever closer
// view into the centre keeps showing turning arms. Only entries 0..127 are
// used; entries 128..255 belong to another palette on screen.
#include <algorithm>

#include "art_look.h"
#include "gen_plane_noise.h"
#include "art_pictures.h"

namespace gen {

namespace {

const std::vector<RampStop>& EyeRamp() {
  static const std::vector<RampStop> ramp = {
      {0.00, {0, 0, 0}},    {0.12, {5, 1, 16}},   {0.28, {16, 4, 36}},  {0.44, {34, 8, 46}},
      {0.60, {52, 18, 40}}, {0.74, {62, 36, 30}}, {0.87, {63, 54, 40}}, {1.00, {63, 63, 60}},
  };
  return ramp;
}

constexpr double Cx = 160, Cy = 100;

double SpiralPupil(double r, double a) {
  // Two arms; the radial period is about half the radius, so arms stay
  // readable down to a few pixels from the centre.
  double ph = 2.0 * a + 12.0 * Log(std::max(r, 0.05));
  double arm = 0.5 + 0.5 * Cos(ph);
  arm = Smoothstep(0.25, 0.75, arm);
  double glow = Exp(-r / 14.0);
  double v = 0.10 + 0.62 * arm + 0.25 * glow * arm;
  if (r < 1.6) v = Lerp(1.0, v, Smoothstep(0.6, 1.6, r));  // a white spark in the very middle
  return v;
}

}  // namespace

Picture MakeSpiralEye() {
  Picture pic;
  FillRamp(pic.palette, 0, 127, EyeRamp());
  const double pupilR = 34, irisR = 62;
  // The eye's outline: two lids, arcs of large circles meeting at the corners.
  const double halfW = 148, lidH = 78;
  const double lidR = (halfW * halfW + lidH * lidH) / (2 * lidH);  // circle through both corners
  auto eyeDist = [&](double x, double y) {
    double up = Length(x - Cx, y - (Cy - lidH + lidR)) - lidR;   // upper lid: circle below
    double dn = Length(x - Cx, y - (Cy + lidH - lidR)) - lidR;   // lower lid: circle above
    return std::max(up, dn);
  };
  // A wet shine on the upper left of the eyeball.
  auto shine = [&](double x, double y) {
    double sx = x - (Cx - 40), sy = y - (Cy - 36);
    double d2 = sx * sx * 0.6 + sy * sy;
    return 0.30 * Exp(-d2 / 160.0) + 0.5 * Smoothstep(22.0, 8.0, d2);
  };
  Grid g = Supersample(PicW, PicH, 4, [&](double x, double y) {
    double dx = x - Cx, dy = y - Cy;
    double r = Length(dx, dy), a = Atan2(dy, dx);
    double e = eyeDist(x, y);
    if (e > 0) {
      // Around the eye: rings that ripple outwards, fading into the dark.
      double ring = 0.5 + 0.5 * Cos(r * 0.32 - 0.8 * Sin(a * 3.0));
      double fade = Exp(-e / 38.0);
      double v = 0.03 + 0.22 * fade * Smoothstep(0.55, 0.95, ring);
      // The lid rim: a bright, lit band just outside the opening.
      double rim = Smoothstep(7.0, 1.5, e) * Smoothstep(0.0, 1.2, e);
      v = std::max(v, rim * (0.55 + 0.35 * Clamp01(-dy / lidH + 0.4)));
      return v;
    }
    if (r < pupilR) {
      double v = SpiralPupil(r, a);
      return Lerp(v, 0.08, Smoothstep(pupilR - 3.0, pupilR, r)) + shine(x, y);  // dark ring at the edge
    }
    if (r < irisR) {
      // Iris: fine radial fibres twisting slightly, lighter inside, a dark limbal ring.
      double t = (r - pupilR) / (irisR - pupilR);
      double fib = PlaneFbm(a * 18.0 + t * 1.5, t * 3.0, 61, 4) * 0.5 + 0.5;
      double rays = 0.5 + 0.5 * Cos(a * 40.0 + PlaneFbm(a * 6.0, t * 2.0, 62, 2) * 4.0);
      double v = 0.32 + 0.38 * fib + 0.12 * rays * (1.0 - t);
      v *= 1.0 - 0.55 * Smoothstep(0.72, 1.0, t);  // limbal ring
      v = Lerp(0.10, v, Smoothstep(0.0, 0.08, t));
      return v + shine(x, y);
    }
    // The white: a sphere shaded darker towards the corners, a few veins.
    double shade = Clamp01(1.0 - Sqr(dx / halfW) * 0.9 - Sqr(dy / lidH) * 0.3);
    double vein = PlaneRidged(x * 0.05, y * 0.05, 71, 4);
    double v = 0.48 + 0.30 * shade - 0.20 * Smoothstep(0.72, 0.95, vein) * (1.0 - shade * 0.5);
    v *= 1.0 - 0.6 * Smoothstep(-14.0, 0.0, e);  // the lid's shadow on the eyeball
    return v + shine(x, y);
  });
  for (int y = 0; y < PicH; ++y)
    for (int x = 0; x < PicW; ++x) pic.At(x, y) = RampIndex(g.At(x, y), 0, 127, x, y, 0.5);
  return pic;
}

}  // namespace gen
