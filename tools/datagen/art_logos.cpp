// The makers' logo (MG1) and its overlay version (MG).
#include <algorithm>
#include <functional>

#include "art_font.h"
#include "art_look.h"
#include "gen_plane_noise.h"
#include "art_pictures.h"

namespace gen {

namespace {

const std::vector<RampStop>& MossRamp() {
  static const std::vector<RampStop> ramp = {
      {0.00, {0, 0, 0}},    {0.10, {2, 6, 4}},     {0.28, {6, 18, 8}},   {0.48, {14, 32, 10}},
      {0.66, {28, 44, 14}}, {0.82, {46, 55, 28}},  {0.93, {58, 62, 46}}, {1.00, {63, 63, 60}},
  };
  return ramp;
}

// The gate behind the letters: a round arch of stone blocks on two pillars.
constexpr double ArchX = 160, ArchY = 150, ArchIn = 137, ArchOut = 153;

// Distance to the arch's stone (negative inside) and the block's number.
double ArchDist(double x, double y, int& block) {
  double dx = x - ArchX, dy = y - ArchY;
  double d;
  if (dy < 0) {
    double r = Length(dx, dy);
    d = std::max(ArchIn - r, r - ArchOut);
    // Thirteen wedge-shaped blocks, joints along the radii.
    double a = Atan2(-dy, dx) / Pi;  // 0 (right) .. 1 (left)
    double k = a * 13.0;
    block = static_cast<int>(k);
    double joint = std::fabs(k - std::floor(k + 0.5)) * Pi / 13.0 * r;  // pixels to the nearest joint
    d = std::max(d, 0.8 - joint);
  } else {
    double ax = std::fabs(dx);
    d = std::max(ArchIn - ax, ax - ArchOut);
    // Pillar stones, one every 17 rows.
    double k = dy / 17.0;
    block = 20 + static_cast<int>(k) * 2 + (dx < 0);
    double joint = std::fabs(k - std::floor(k + 0.5)) * 17.0;
    d = std::max(d, 0.8 - joint);
  }
  return d;
}

// The stone of the arch, dim and mossy; ramp positions about 0.08..0.35.
double ArchStone(double x, double y) {
  int block = 0;
  double d = ArchDist(x, y, block);
  if (d > 0) return -1;
  double e = -d;
  double bev = BevelHeight(e, 3.0);
  // Light from the upper left on the bevelled block faces.
  double gx = ArchDist(x + 0.4, y, block) - ArchDist(x - 0.4, y, block);
  double gy = ArchDist(x, y + 0.4, block) - ArchDist(x, y - 0.4, block);
  double edgeLight = (1.0 - bev) * (gx * 0.45 + gy * 0.75) * 0.5;
  double grain = PlaneFbm(x * 0.12 + block * 7.0, y * 0.12, 404, 4) * 0.5 + 0.5;
  double v = 0.12 + 0.10 * grain + 0.10 * bev - edgeLight * 0.35;
  double moss = Smoothstep(0.58, 0.72, PlaneFbm(x * 0.05, y * 0.05, 405, 4) * 0.5 + 0.5 + (y - 60) / 400.0);
  v = Lerp(v, 0.20 + 0.12 * grain, moss * 0.7);
  return Clampd(v, 0.04, 0.4);
}

// Moss on the tops of the strokes: 0 (bare) .. 1 (covered), fringed.
double MossCap(const std::function<double(double, double)>& dist, double x, double y) {
  double depth = 2.2 + 2.6 * (PlaneFbm(x * 0.06, 3.1, 77, 3) * 0.5 + 0.5);
  double fringe = 1.3 * PlaneFbm(x * 1.3, y * 1.3, 78, 2);
  return Smoothstep(-0.5, 0.5, dist(x, y - depth - fringe));  // the point above is outside
}

// Shades one sub-sample of mossy bevelled metal lettering; returns a ramp
// position, or -1 outside the letters.
double MossyMetal(const std::function<double(double, double)>& dist, double x, double y, double bevel,
                  double baseY, double capPx) {
  Surface s = SurfaceAt(dist, x, y, bevel, 1.2);
  if (s.d > 0.0) return -1;
  const Light key{Normalize(Vec3{-0.45, -0.75, 0.55}), 0.40, 0.9, 30};
  double rel = Clamp01((baseY - y) / capPx);  // 0 at the baseline, 1 at the cap line
  double chrome = ChromeHorizon(s.n, 0.15, (rel - 0.45) * 0.8);
  double brushed = 0.04 * PlaneFbm(x * 0.04, y * 0.9, 13, 3);
  double metal = 0.02 + 0.62 * chrome + brushed + Lit(s.n, key);
  metal += 0.9 * Rim(s.n, 0.55, 0.8, 2);  // back light from the lower right
  // Velvet moss over the top edges, lit from above, with a little shadow below it.
  double cap = MossCap(dist, x, y);
  double tuft = PlaneFbm(x * 1.6, y * 1.6, 5, 3) * 0.5 + 0.5;
  double growth = 0.58 + 0.30 * tuft * tuft + 0.10 * Lit(s.n, key) - 0.10 * (1.0 - rel);
  double under = MossCap(dist, x, y - 1.5) * (1.0 - cap);
  metal *= 1.0 - 0.35 * under;
  return Clamp01(Lerp(metal, growth, cap));
}

}  // namespace

Picture MakeMakersLogo() {
  Picture pic;
  FillRamp(pic.palette, 0, 255, MossRamp());
  FontStyle st;
  st.weight = 12;
  st.radius = 16;
  const double cap = 50;
  TextLine top = LayoutCentred("MOSSY", st, 160, 92, cap, 12);
  // The second line is spread to the width of the first.
  double gateUnits = TextUnits("GATE", st, 0);
  double spacing = (top.width / (cap / 100.0) - gateUnits) / 3.0;
  TextLine bottom = LayoutCentred("GATE", st, 160, 160, cap, spacing);
  std::function<double(double, double)> dist = [&](double x, double y) {
    return std::min(top.Distance(x, y), bottom.Distance(x, y));
  };
  Grid g = Supersample(PicW, PicH, 3, [&](double x, double y) {
    double v = MossyMetal(dist, x, y, 4.5, y < 100 ? 92.0 : 160.0, cap);
    if (v >= 0) return v;
    // Behind the letters: their shadow on the gate and a green haze.
    double haze = 0.03 + 0.05 * Clamp01(1.0 - Length((x - 160) / 190.0, (y - 100) / 110.0));
    double stone = ArchStone(x, y);
    double bg = stone >= 0 ? stone : haze;
    double shadowD = dist(x - 3.0, y - 4.0);
    bg *= 1.0 - 0.85 * Glow(shadowD, 4.0);
    return bg + 0.06 * Glow(dist(x, y), 5.0);
  });
  for (int y = 0; y < PicH; ++y)
    for (int x = 0; x < PicW; ++x) pic.At(x, y) = RampIndex(g.At(x, y), 0, 255, x, y, 0.6);
  return pic;
}

// The far end of the tunnel part: its vanishing point (the centre of the
// tunnel maps), the radius of the solid dark and of the dither's end.
constexpr double FarEndX = 160.0, FarEndY = 100.0;
constexpr double FarEndSolid = 22.0, FarEndRadius = 30.0;
constexpr uint8_t FarEndColour = 1;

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
  // The tunnel's far end, where its texture rows crowd together, is dark: a
  // near-black disc around the vanishing point, thinning out in a dither
  // that the tunnel's blur turns into a soft edge. The ball of the tunnel
  // part flies in right there and stands out against it; under the
  // picture's own palette the disc is black on black.
  for (int y = 0; y < PicH; ++y)
    for (int x = 0; x < PicW; ++x) {
      double r = Length(x + 0.5 - FarEndX, y + 0.5 - FarEndY);
      double open = Smoothstep(FarEndSolid, FarEndRadius, r);
      if (open < 0.5 + Bayer4(x, y) && pic.At(x, y) == 0) pic.At(x, y) = FarEndColour;
    }
  return pic;
}

}  // namespace gen
