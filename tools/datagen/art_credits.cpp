// The credit pictures: the group's emblem (X), one card per member with an
// emblem, the handle and the role, and the closing credits listing everyone.
// Each has a ramp palette of its own (index = brightness), since the parts
// leave these pictures on screen under other ramps.
#include <algorithm>
#include <functional>
#include <memory>

#include "art_font.h"
#include "art_look.h"
#include "gen_plane_noise.h"
#include "art_pictures.h"

namespace gen {

namespace {

using DistFn = std::function<double(double, double)>;

std::vector<RampStop> HueRamp(Rgb dark, Rgb mid, Rgb light) {
  return {{0.00, {0, 0, 0}},
          {0.12, {dark.r * 0.35, dark.g * 0.35, dark.b * 0.35}},
          {0.30, dark},
          {0.56, mid},
          {0.80, light},
          {0.92, {Lerp(light.r, 63, 0.6), Lerp(light.g, 63, 0.6), Lerp(light.b, 63, 0.6)}},
          {1.00, {63, 63, 63}}};
}

// Bevelled chrome for lettering and emblems; rel is 0 at the bottom of the
// object and 1 at its top (places the horizon in the reflection).
double ChromeShade(const Surface& s, double rel) {
  const Light key{Normalize(Vec3{-0.4, -0.75, 0.55}), 0.35, 0.9, 36};
  double chrome = ChromeHorizon(s.n, 0.18, (rel - 0.45) * 0.9);
  double v = 0.22 + 0.55 * chrome + 0.08 * rel + Lit(s.n, key) + 0.6 * Rim(s.n, 0.6, 0.75, 2);
  return Clamp01(v);
}

// Background of the cards: a dark vignette with faint diagonal pinstripes and
// a soft light behind (lx, ly).
double CardBackground(double x, double y, double lx, double ly) {
  double vig = Clamp01(1.0 - 0.5 * Length((x - 160) / 200.0, (y - 100) / 130.0));
  double stripe = 0.5 + 0.5 * Cos((x + y) * 0.7);
  double light = Exp(-(Sqr(x - lx) + Sqr(y - ly)) / 2600.0);
  return 0.04 + 0.05 * vig + 0.025 * stripe * vig + 0.20 * light;
}

// Text or emblem over a background with a soft shadow; returns a ramp position.
struct Layer {
  DistFn dist;
  double top, bottom;  // pixel rows of the object's extent (for the reflection)
  double bevel;
  bool flat = false;   // small text: flat bright fill
  double flatValue = 0.9;
  // Pixel bounds of the ink; nothing is drawn (not even the shadow) farther
  // than a margin outside them.
  double x0 = -1e9, y0 = -1e9, x1 = 1e9, y1 = 1e9;
  bool Near(double x, double y, double margin) const {
    return x > x0 - margin && x < x1 + margin && y > y0 - margin && y < y1 + margin;
  }
};

double Compose(const std::vector<Layer>& layers, double x, double y, double bg) {
  double v = bg;
  for (const Layer& l : layers) {
    if (!l.Near(x - 2.5, y - 3.0, 14.0)) continue;
    double sd = l.dist(x - 2.5, y - 3.0);
    v *= 1.0 - 0.75 * Glow(sd, 3.0) * (l.flat ? 0.6 : 1.0);
  }
  for (const Layer& l : layers) {
    if (!l.Near(x, y, 1.0)) continue;
    if (l.flat) {
      double d = l.dist(x, y);
      if (d < 0) v = l.flatValue - 0.12 * Clamp01((y - l.top) / (l.bottom - l.top + 1));
      continue;
    }
    Surface s = SurfaceAt(l.dist, x, y, l.bevel, 1.2);
    if (s.d < 0) v = ChromeShade(s, Clamp01((l.bottom - y) / (l.bottom - l.top + 1)));
  }
  return v;
}

void Render(Picture& pic, const std::vector<Layer>& layers, const std::function<double(double, double)>& bg) {
  Grid g = Supersample(PicW, PicH, 3, [&](double x, double y) { return Compose(layers, x, y, bg(x, y)); });
  for (int y = 0; y < PicH; ++y)
    for (int x = 0; x < PicW; ++x) pic.At(x, y) = RampIndex(g.At(x, y), 0, 255, x, y, 0.6);
}

Layer TextLayer(const TextLine& t, double bevel, bool flat = false, double flatValue = 0.9) {
  double x0, y0, x1, y1;
  t.Bounds(x0, y0, x1, y1);
  auto copy = std::make_shared<TextLine>(t);
  Layer l{[copy](double x, double y) { return copy->Distance(x, y); }, y0, y1, bevel};
  l.flat = flat;
  l.flatValue = flatValue;
  l.x0 = x0;
  l.y0 = y0;
  l.x1 = x1;
  l.y1 = y1;
  return l;
}

// A rounded square frame around an emblem centred at (cx, cy).
double FrameDist(double x, double y, double cx, double cy, double half, double radius, double width) {
  double qx = std::fabs(x - cx) - (half - radius), qy = std::fabs(y - cy) - (half - radius);
  double outside = Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
  return std::fabs(outside) - width;
}

// The emblems, as shapes in pixel coordinates (y down, so shapes are built with
// y up around the origin and flipped when evaluated).
Shape CodeEmblem() {
  Shape s;
  const double w = 5.5;
  s.Path({{-12, 24}, {-36, 0}, {-12, -24}}, {0, 3, 0}, w, false, Cap::Round, Cap::Round);
  s.Path({{12, 24}, {36, 0}, {12, -24}}, {0, 3, 0}, w, false, Cap::Round, Cap::Round);
  s.Segment({9, 30}, {-9, -30}, w, Cap::Round, Cap::Round);
  s.UpdateBounds();
  return s;
}

// A picture icon: a sun over two mountains (the mountains are added by the caller).
Shape PictureEmblem() {
  Shape s;
  s.Disc({18, 18}, 9.5);
  s.UpdateBounds();
  return s;
}

double Mountains(double x, double y) {
  static const std::vector<Vec2> range = {{-40, -30}, {-14, 16}, {0, -2}, {12, 10}, {40, -30}};
  // Rounded a little by taking the distance 1.5 units out.
  return PolygonDistance(range, x, y) - 1.5;
}

Shape NoteEmblem() {
  Shape s;
  s.Segment({-10, -20}, {-10, 26}, 3.2, Cap::Butt, Cap::Butt);  // stems
  s.Segment({20, -12}, {20, 34}, 3.2, Cap::Butt, Cap::Butt);
  s.Segment({-10, 24}, {20, 32}, 6.0, Cap::Butt, Cap::Butt);    // beams
  s.Segment({-10, 12}, {20, 20}, 4.0, Cap::Butt, Cap::Butt);
  s.UpdateBounds();
  return s;
}

// Slanted oval note heads are added by the caller (ellipses).
double NoteHeads(double x, double y) {
  auto head = [](double px, double py) {
    // Rotate by -20 degrees, then an ellipse of radii 11 x 7.5.
    double c = 0.9397, s = -0.3420;
    double rx = px * c - py * s, ry = px * s + py * c;
    return (Length(rx / 11.0, ry / 7.5) - 1.0) * 7.5;
  };
  return std::min(head(x + 18, y + 20), head(x - 12, y + 12));
}

Shape CubeEmblem() {
  Shape s;
  const double w = 3.2;
  // An isometric wire cube.
  Vec2 top{0, 30}, l{-26, 15}, r{26, 15}, c{0, 0}, bl{-26, -15}, br{26, -15}, bot{0, -30};
  s.Path({top, r, c, l}, {0, 0, 0, 0}, w, true);
  s.Segment(l, bl, w, Cap::Round, Cap::Round);
  s.Segment(r, br, w, Cap::Round, Cap::Round);
  s.Segment(c, bot, w, Cap::Round, Cap::Round);
  s.Segment(bl, bot, w, Cap::Round, Cap::Round);
  s.Segment(br, bot, w, Cap::Round, Cap::Round);
  s.UpdateBounds();
  return s;
}

using ExtraFn = double (*)(double, double);

Layer EmblemLayer(Shape shape, double cx, double cy, double scale, ExtraFn extra) {
  auto sh = std::make_shared<Shape>(std::move(shape));
  DistFn f = [sh, cx, cy, scale, extra](double x, double y) {
    double ux = (x - cx) / scale, uy = (cy - y) / scale;
    double d = sh->Distance(ux, uy);
    if (extra) d = std::min(d, extra(ux, uy));
    return d * scale;
  };
  Layer l{f, cy - 40 * scale, cy + 40 * scale, 3.0};
  l.x0 = cx - 45 * scale;
  l.x1 = cx + 45 * scale;
  l.y0 = cy - 45 * scale;
  l.y1 = cy + 45 * scale;
  return l;
}

}  // namespace

Picture MakeEmblem() {
  Picture pic;
  FillRamp(pic.palette, 0, 255, HueRamp({8, 14, 28}, {22, 32, 48}, {42, 50, 60}));
  const double cx = 160, cy = 92;
  // The big X: two crossing bars with their ends cut square to the frame.
  Shape x;
  x.Segment({-58, -58}, {58, 58}, 17, Cap::Butt, Cap::Butt);
  x.Segment({-58, 58}, {58, -58}, 17, Cap::Butt, Cap::Butt);
  x.UpdateBounds();
  auto xs = std::make_shared<Shape>(x);
  DistFn xd = [xs, cx, cy](double px, double py) {
    double d = xs->Distance(px - cx, cy - py);
    // Cut the bar ends on a circle.
    return std::max(d, Length(px - cx, py - cy) - 80.0);
  };
  DistFn ring = [cx, cy](double px, double py) {
    double r = Length(px - cx, py - cy);
    return std::fabs(r - 86.0) - 3.0;
  };
  std::vector<Layer> layers;
  layers.push_back(Layer{ring, cy - 89, cy + 89, 2.0});
  layers.push_back(Layer{xd, cy - 80, cy + 80, 6.0});
  FontStyle st;
  st.weight = 12;
  TextLine name = LayoutCentred("MOSSY GATE", st, 160, 194, 11, 16);
  layers.push_back(TextLayer(name, 1.2));
  Render(pic, layers, [&](double px, double py) {
    // Light rays fanning out from behind the emblem.
    double a = Atan2(py - cy, px - cx), r = Length(px - cx, py - cy);
    double rays = 0.5 + 0.5 * Cos(a * 16.0);
    double fall = Exp(-r / 110.0);
    return 0.03 + 0.16 * fall * Smoothstep(0.4, 0.9, rays) + 0.12 * Exp(-r / 45.0);
  });
  return pic;
}

Picture MakeMemberCard(int member) {
  Picture pic;
  static const Rgb hues[4][3] = {
      {{2, 20, 24}, {6, 40, 44}, {30, 58, 60}},   // cyan
      {{20, 14, 4}, {44, 32, 8}, {60, 52, 30}},   // gold
      {{24, 4, 20}, {46, 10, 40}, {60, 40, 58}},  // magenta
      {{26, 10, 2}, {52, 26, 6}, {62, 48, 24}},   // amber
  };
  FillRamp(pic.palette, 0, 255, HueRamp(hues[member][0], hues[member][1], hues[member][2]));
  const double ex = 70, ey = 96;
  std::vector<Layer> layers;
  layers.push_back(Layer{[=](double x, double y) { return FrameDist(x, y, ex, ey, 50, 14, 2.6); }, ey - 53,
                         ey + 53, 2.0});
  switch (member) {
    case 0: layers.push_back(EmblemLayer(CodeEmblem(), ex, ey, 1.0, nullptr)); break;
    case 1: layers.push_back(EmblemLayer(CubeEmblem(), ex, ey, 1.1, nullptr)); break;
    case 2: layers.push_back(EmblemLayer(PictureEmblem(), ex, ey + 2, 1.0, Mountains)); break;
    default: layers.push_back(EmblemLayer(NoteEmblem(), ex + 2, ey - 4, 1.0, NoteHeads)); break;
  }
  FontStyle st;
  st.weight = 12;
  st.radius = 15;
  const std::string handle = Members[member].handle;
  double capH = std::min(36.0, 168.0 / (TextUnits(handle, st, 12) / 100.0));
  TextLine name = LayoutText(handle, st, 134, 100, capH, 12);
  layers.push_back(TextLayer(name, 2.6));
  TextLine role = LayoutText(Members[member].role, st, 135, 128, 12, 18);
  layers.push_back(TextLayer(role, 0, true, 0.78));
  // A thin rule between handle and role.
  layers.push_back(Layer{[](double x, double y) {
                           return std::max(std::fabs(y - 110.5) - 0.8, std::max(134.0 - x, x - 300.0));
                         },
                         109, 112, 0, true, 0.55});
  TextLine group = LayoutText(GroupName, st, 135, 186, 8, 20);
  layers.push_back(TextLayer(group, 0, true, 0.5));
  Render(pic, layers, [&](double x, double y) { return CardBackground(x, y, ex, ey); });
  return pic;
}

Picture MakeClosingCredits() {
  Picture pic;
  FillRamp(pic.palette, 0, 255, HueRamp({18, 12, 6}, {44, 30, 10}, {60, 50, 26}));
  FontStyle st;
  st.weight = 12;
  std::vector<Layer> layers;
  layers.push_back(TextLayer(LayoutCentred("TARVE", st, 160, 38, 26, 14, 0.1), 2.2));
  layers.push_back(TextLayer(LayoutCentred("A MOSSY GATE PRODUCTION", st, 160, 56, 8, 20), 0, true, 0.7));
  for (int i = 0; i < 4; ++i) {
    double base = 86 + i * 24;
    TextLine role = LayoutText(Members[i].role, st, 0, base - 2, 9, 18);
    // Roles right-aligned against a centre line, handles to its right.
    TextLine roleR = LayoutText(Members[i].role, st, 150 - role.width, base - 2, 9, 18);
    layers.push_back(TextLayer(roleR, 0, true, 0.62));
    layers.push_back(TextLayer(LayoutText(Members[i].handle, st, 162, base, 15, 12), 1.6));
  }
  layers.push_back(Layer{[](double x, double y) {
                           return std::max(std::fabs(x - 156.0) - 0.6, std::fabs(y - 117.0) - 46.0);
                         },
                         71, 163, 0, true, 0.45});
  layers.push_back(TextLayer(LayoutCentred("THANKS FOR WATCHING", st, 160, 190, 8, 20), 0, true, 0.7));
  Render(pic, layers, [&](double x, double y) {
    double v = CardBackground(x, y, 160, 30) * 0.9;
    return v + 0.05 * Exp(-Sqr(y - 117) / 2000.0);
  });
  return pic;
}

}  // namespace gen
