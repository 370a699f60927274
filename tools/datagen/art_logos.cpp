// The makers' logo (MG1) and its overlay version (MG).
#include <algorithm>

#include "art_font.h"
#include "art_look.h"
#include "art_noise.h"
#include "art_pictures.h"

namespace art {

namespace {

const std::vector<RampStop>& MossRamp() {
  static const std::vector<RampStop> ramp = {
      {0.00, {0, 0, 0}},    {0.10, {2, 6, 4}},     {0.28, {6, 18, 8}},   {0.48, {14, 32, 10}},
      {0.66, {28, 44, 14}}, {0.82, {46, 55, 28}},  {0.93, {58, 62, 46}}, {1.00, {63, 63, 60}},
  };
  return ramp;
}

// Lichen-like growth on the metal: 0 (bare) .. 1 (covered).
double Moss(double x, double y, double bias) {
  double n = Fbm(x * 0.07, y * 0.07, 77, 5) * 0.5 + 0.5;
  double fine = Fbm(x * 0.5, y * 0.5, 91, 3);
  return SmoothStep(0.55, 0.75, n + fine * 0.12 + bias);
}

// Shades one sub-sample of mossy bevelled metal lettering; returns a ramp position.
template <class D>
double MossyMetal(const D& dist, double x, double y, double bevel, double baseY, double capPx) {
  Surface s = SurfaceAt(dist, x, y, bevel, 1.2);
  // Background: faint green haze and the letters' drop shadow.
  double shadowD = dist(x - 3.0, y - 4.0);
  double haze = 0.04 + 0.06 * Clamp01(1.0 - Length((x - 160) / 190.0, (y - 100) / 110.0));
  double bg = haze * (1.0 - 0.9 * Glow(shadowD, 4.0));
  if (s.d > 0.0) return bg + 0.07 * Glow(s.d, 6.0);
  const Light key{Normalize(Vec3{-0.45, -0.75, 0.55}), 0.45, 0.9, 30};
  double rel = Clamp01((baseY - y) / capPx);  // 0 at the baseline, 1 at the cap line
  double chrome = ChromeHorizon(s.n, 0.15);
  double brushed = 0.05 * Fbm(x * 0.04, y * 0.9, 13, 3);
  double metal = 0.08 + 0.55 * chrome + 0.12 * rel + brushed + Lit(s.n, key);
  metal += 0.9 * Rim(s.n, 0.55, 0.8, 2);  // back light from the lower right
  // Moss grows from below and in the bevels.
  double moss = Moss(x, y, (0.5 - rel) * 0.35 + (1.0 - s.h) * 0.08);
  double tuft = Fbm(x * 0.9, y * 0.9, 5, 2) * 0.5 + 0.5;
  double growth = 0.22 + 0.18 * Lit(s.n, key) + 0.22 * tuft * tuft;
  double v = Mix(metal, growth, moss);
  return Clamp01(v);
}

}  // namespace

Picture MakeMakersLogo() {
  Picture pic;
  FillRamp(pic.palette, 0, 255, MossRamp());
  FontStyle st;
  st.weight = 12;
  st.radius = 16;
  const double cap = 58;
  TextLine top = LayoutCentred("MOSSY", st, 160, 92, cap, 12);
  // The second line is spread to the width of the first.
  double gateUnits = TextUnits("GATE", st, 0);
  double spacing = (top.width / (cap / 100.0) - gateUnits) / 3.0;
  TextLine bottom = LayoutCentred("GATE", st, 160, 166, cap, spacing);
  auto dist = [&](double x, double y) { return std::min(top.Distance(x, y), bottom.Distance(x, y)); };
  Grid g = Supersample(PicW, PicH, 3, [&](double x, double y) {
    bool upper = y < 100;
    return MossyMetal(dist, x, y, 5.0, upper ? 92.0 : 166.0, cap);
  });
  for (int y = 0; y < PicH; ++y)
    for (int x = 0; x < PicW; ++x) pic.At(x, y) = RampIndex(g.At(x, y), 0, 255, x, y, 0.6);
  return pic;
}

Picture MakeLogoOverlay() {
  Picture pic;
  FillRamp(pic.palette, 0, 255, MossRamp());
  // One small line along the bottom; everything else stays 0 (transparent).
  FontStyle st;
  st.weight = 13;
  st.radius = 16;
  const double cap = 19, base = 190;
  TextLine line = LayoutCentred("MOSSY GATE", st, 160, base, cap, 14);
  auto dist = [&](double x, double y) { return line.Distance(x, y); };
  const Light key{Normalize(Vec3{-0.45, -0.75, 0.55}), 0.45, 0.9, 30};
  // A dark border and a shadow to the lower right keep it readable over any tunnel.
  auto backing = [&](double x, double y) { return std::min(dist(x, y) - 1.6, dist(x - 2.0, y - 2.0) - 1.0); };
  Grid cover = Supersample(PicW, PicH, 3, [&](double x, double y) { return backing(x, y) < 0 ? 1.0 : 0.0; });
  Grid g = Supersample(PicW, PicH, 3, [&](double x, double y) {
    Surface s = SurfaceAt(dist, x, y, 1.6, 1.2);
    if (s.d > 0) return 0.03;
    double rel = Clamp01((base - y) / cap);
    double chrome = ChromeHorizon(s.n, 0.15, (rel - 0.45) * 0.8);
    double v = 0.15 + 0.55 * chrome + 0.1 * rel + Lit(s.n, key) + 0.8 * Rim(s.n, 0.55, 0.8, 2);
    return Clamp01(v);
  });
  for (int y = 0; y < PicH; ++y)
    for (int x = 0; x < PicW; ++x)
      if (cover.At(x, y) >= 0.5) pic.At(x, y) = std::max<uint8_t>(1, RampIndex(g.At(x, y), 0, 255, x, y, 0.0));
  return pic;
}

}  // namespace art
