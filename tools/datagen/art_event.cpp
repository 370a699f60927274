// The event logo (KZ04LOGO): "KZ04" drawn as neon tubes along the outline of
// bold letters, with a neon rule beneath. Everything away from the glow is
// colour 0, which the zoom draws as transparent.
#include <algorithm>

#include "art_font.h"
#include "art_look.h"
#include "art_pictures.h"

namespace gen {

namespace {

const std::vector<RampStop>& NeonRamp() {
  static const std::vector<RampStop> ramp = {
      {0.00, {0, 0, 0}},    {0.10, {7, 0, 14}},   {0.26, {22, 2, 34}},  {0.44, {42, 5, 46}},
      {0.62, {58, 14, 50}}, {0.78, {63, 32, 54}}, {0.90, {63, 50, 60}}, {1.00, {63, 63, 63}},
  };
  return ramp;
}

// Brightness of a neon tube whose centre line is where t == 0 (t in pixels).
double Tube(double t, double radius) {
  double a = std::fabs(t);
  double core = Smoothstep(radius, radius * 0.35, a);  // the glass, white in the middle
  double body = 0.55 + 0.45 * Smoothstep(radius * 0.8, 0.0, a);
  return core * body;
}

}  // namespace

Picture MakeEventLogo() {
  Picture pic;
  FillRamp(pic.palette, 0, 255, NeonRamp());
  FontStyle st;
  st.weight = 14;
  st.radius = 16;
  const double cap = 74, base = 128;
  TextLine text = LayoutCentred("KZ04", st, 160, base, cap, 16, 0.0);
  double x0, y0, x1, y1;
  text.Bounds(x0, y0, x1, y1);
  // The rule: a line under the letters with a diamond in the middle.
  const double ry = base + 22;
  auto rule = [&](double x, double y) {
    double dLine = std::max(std::fabs(y - ry), std::fabs(x - 160) - (x1 - x0) * 0.5 + 4) - 0.0;
    double dDiamond = (std::fabs(x - 160) + std::fabs(y - ry)) * 0.7071 - 6.0;
    return std::min(std::fabs(dLine), std::fabs(dDiamond));
  };
  // The tubes themselves, then their light spread out as a glow.
  Grid tubes = Supersample(PicW, PicH, 4, [&](double x, double y) {
    double t = text.Distance(x, y) + 3.2;  // the tube runs just inside the outline
    return std::max(Tube(t, 2.4), Tube(rule(x, y), 1.7) * 0.95);
  });
  Grid glass = Supersample(PicW, PicH, 2, [&](double x, double y) {
    return text.Distance(x, y) < -3.2 ? 0.09 + 0.05 * Clamp01((base - y) / cap) : 0.0;
  });
  Grid nearGlow = Blur(tubes, 2.5), farGlow = Blur(tubes, 9.0);
  Grid g(PicW, PicH);
  for (size_t i = 0; i < g.v.size(); ++i) {
    double v = std::max(tubes.v[i], glass.v[i] + 1.0 * nearGlow.v[i] + 1.3 * farGlow.v[i]);
    g.v[i] = v < 0.012 ? 0.0 : Clamp01(v);
  }
  for (int y = 0; y < PicH; ++y)
    for (int x = 0; x < PicW; ++x) {
      double v = g.At(x, y);
      pic.At(x, y) = v <= 0.0 ? 0 : std::max<uint8_t>(1, RampIndex(v, 0, 255, x, y, 0.0));
    }
  return pic;
}

}  // namespace gen
