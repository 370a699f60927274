// The title picture (TARVE233): "TARVE" in gold chrome over a sunset, a
// striped sun on the horizon and a glowing grid on the ground.
#include <algorithm>

#include "art_font.h"
#include "art_look.h"
#include "gen_plane_noise.h"
#include "art_pictures.h"

namespace gen {

namespace {

const std::vector<RampStop>& SunsetRamp() {
  static const std::vector<RampStop> ramp = {
      {0.00, {0, 0, 0}},     {0.08, {2, 2, 12}},    {0.20, {9, 4, 26}},   {0.34, {25, 6, 34}},
      {0.46, {44, 9, 36}},   {0.58, {58, 22, 22}},  {0.70, {62, 38, 10}}, {0.82, {63, 51, 18}},
      {0.92, {63, 59, 38}},  {1.00, {63, 63, 62}},
  };
  return ramp;
}

constexpr double Horizon = 128;

// The world behind the letters; returns a ramp position.
double Backdrop(double x, double y) {
  if (y < Horizon) {
    double t = Clamp01((Horizon - y) / Horizon);  // 0 at the horizon, 1 at the top
    double sky = 0.05 + 0.30 * PowInt(1.0 - t, 3) + 0.03 * (1.0 - t);
    // Sun: a disc resting on the horizon, cut by widening bands near its foot.
    const double sx = 160, sy = Horizon + 4, sr = 74;
    double ds = Length(x - sx, y - sy) - sr;
    double glow = 0.16 * Exp(-std::max(ds, 0.0) / 26.0);
    double v = sky + glow * (1.0 - t * 0.6);
    if (ds < 0.7) {
      double cover = Clamp01(0.5 - ds / 0.7 * 0.5);
      double k = (y - (sy - sr)) / sr;  // 0 at the top of the sun
      double sunV = 0.84 - 0.22 * k;
      // Bands: lines every few pixels growing thicker towards the horizon.
      double band = 0;
      if (k > 0.42) {
        double period = 9.0 - 3.0 * k;
        double ph = (y - (sy - sr)) / period;
        double f = ph - std::floor(ph);
        double gap = (k - 0.42) * 0.9;
        band = Smoothstep(1.0 - gap - 0.08, 1.0 - gap, f);
      }
      v = Lerp(v, sunV, cover * (1.0 - band));
    }
    // A few stars high up.
    if (t > 0.35) {
      int cx = static_cast<int>(std::floor(x / 7)), cy = static_cast<int>(std::floor(y / 7));
      uint32_t h = PlaneHash(cx, cy, 4242);
      if ((h & 31) == 0) {
        double px = cx * 7 + 1 + (h >> 8) % 5, py = cy * 7 + 1 + (h >> 16) % 5;
        double d = Length(x - px, y - py);
        v += (0.22 + 0.25 * ((h >> 24) & 3) / 3.0) * Clamp01(1.0 - d) * t;
      }
    }
    return v;
  }
  // Ground: a perspective grid that glows towards the horizon.
  double depth = (y - Horizon);            // 0 at the horizon
  double z = 900.0 / (depth + 2.0);        // distance along the ground
  double gx = (x - 160) * z / 300.0;       // ground x
  double fx = gx / 6.0 - std::floor(gx / 6.0), fz = z / 6.0 - std::floor(z / 6.0);
  double lineW = 0.05 + 0.0006 * z;
  double lx = Smoothstep(lineW, 0.0, std::min(fx, 1.0 - fx) - 0.0);
  double lz = Smoothstep(lineW * 1.4, 0.0, std::min(fz, 1.0 - fz));
  double fade = Exp(-z / 260.0);
  double line = std::max(lx, lz) * (0.18 + 0.30 * fade);
  double base = 0.035 + 0.10 * Exp(-depth / 9.0);
  return base + line * Clamp01(depth / 3.0 + 0.3) + 0.22 * Exp(-depth / 2.5);
}

}  // namespace

Picture MakeTitle() {
  Picture pic;
  FillRamp(pic.palette, 0, 255, SunsetRamp());
  FontStyle st;
  st.weight = 12.5;
  st.radius = 16;
  const double cap = 64, base = 140, shear = 0.14;
  TextLine title = LayoutCentred("TARVE", st, 160, base, cap, 12, shear);
  auto dist = [&](double x, double y) { return title.Distance(x, y); };
  const Light key{Normalize(Vec3{-0.35, -0.8, 0.5}), 0.25, 1.0, 40};
  Grid g = Supersample(PicW, PicH, 3, [&](double x, double y) {
    Surface s = SurfaceAt(dist, x, y, 6.0, 1.1);
    if (s.d > 0) {
      double v = Backdrop(x, y);
      // A dark rim keeps the letters apart from the sun, then a soft shadow.
      if (s.d < 2.2) return 0.02;
      v *= 1.0 - 0.7 * Glow(s.d - 2.2, 5.0);
      // Their mirror image on the ground, faint and rippled.
      if (y > base + 1) {
        double my = 2 * base - y + 2.0 * Sin(y * 0.9);
        double md = title.Distance(x, my);
        if (md < 0) v = Lerp(v, 0.30 + 0.1 * Clamp01((y - base) / 60.0), 0.55 * Exp(-(y - base) / 30.0));
      }
      return v;
    }
    double rel = Clamp01((base - y) / cap);
    double chrome = ChromeHorizon(s.n, 0.2, (rel - 0.42) * 0.9);
    double v = 0.40 + 0.55 * chrome + 0.06 * (1.0 - rel) + Lit(s.n, key);
    v += 0.5 * Rim(s.n, 0.6, 0.7, 2);
    return Clamp01(v);
  });
  // Two glints on the chrome: four-pointed stars of light.
  // On the top left corner of the T and the end of the E's middle arm.
  const PlacedGlyph& first = title.glyphs.front();
  const PlacedGlyph& last = title.glyphs.back();
  const double s = title.scale;
  const double glints[2][3] = {
      {first.ox + (100 * shear + 4) * s, base - cap + 4 * s, 1.0},
      {last.ox + (last.glyph.width - 10 + 50 * shear) * s, base - 50 * s, 0.8}};
  for (int y = 0; y < PicH; ++y)
    for (int x = 0; x < PicW; ++x) {
      double v = g.At(x, y);
      for (const auto& gl : glints) {
        double dx = std::fabs(x + 0.5 - gl[0]), dy = std::fabs(y + 0.5 - gl[1]);
        double star = std::max(Exp(-dx / 0.8 - dy / 11.0), Exp(-dy / 0.8 - dx / 11.0));
        star = std::max(star, 0.6 * Exp(-(dx + dy) / 3.0));
        v += gl[2] * star;
      }
      pic.At(x, y) = RampIndex(Clamp01(v), 0, 255, x, y, 0.7);
    }
  return pic;
}

}  // namespace gen
