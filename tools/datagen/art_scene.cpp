// The rippled background (FONDO3): a small ray-traced scene of mirror and
// glossy spheres on a checkered floor under an evening sky, reduced to a
// palette of its own and stored turned by half a turn (the part turns it back).
#include <algorithm>

#include "art_look.h"
#include "gen_plane_noise.h"
#include "art_pictures.h"

namespace gen {

namespace {

struct Ball {
  Vec3 c;
  double r;
  Vec3 colour;     // linear 0..1
  double mirror;   // share of reflected light
  int shininess;
};

const Ball kBalls[] = {
    {{0.0, 1.45, 3.2}, 1.45, {0.85, 0.88, 0.92}, 0.82, 90},   // the big mirror ball
    {{-2.9, 0.95, 5.0}, 0.95, {0.90, 0.08, 0.05}, 0.18, 60},  // red
    {{2.75, 1.05, 2.2}, 1.05, {0.95, 0.62, 0.10}, 0.45, 70},  // gold
    {{1.15, 0.42, 0.3}, 0.42, {0.08, 0.60, 0.22}, 0.20, 50},  // small green
    {{-1.55, 0.55, 0.9}, 0.55, {0.14, 0.24, 0.95}, 0.22, 60}, // blue
};

const Vec3 kSun = Normalize(Vec3{-0.62, 0.70, -0.35});

Vec3 Sky(const Vec3& d) {
  double up = d.y;
  Vec3 horizon{1.00, 0.55, 0.30}, zenith{0.04, 0.08, 0.36}, low{0.85, 0.45, 0.35};
  Vec3 c;
  if (up >= 0) {
    double t = Clamp01(up * 2.2);
    t = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
    c = horizon * (1.0 - t) + zenith * t;
    // Clouds: streaks of fractal noise on a high plane.
    if (up > 0.02) {
      double px = d.x / up * 0.6, pz = d.z / up * 0.6;
      double n = PlaneFbm(px * 0.9, pz * 2.2, 333, 5) * 0.5 + 0.5;
      double cl = Smoothstep(0.52, 0.78, n) * Clamp01(up * 6.0) * (1.0 - Clamp01(up * 1.3));
      Vec3 cloud{1.0, 0.78, 0.70};
      c = c * (1.0 - cl * 0.65) + cloud * (cl * 0.65);
    }
  } else {
    c = low;
  }
  double s = Dot(d, kSun);
  if (s > 0) c = c + Vec3{1.0, 0.85, 0.6} * (PowInt(s, 600) * 6.0 + PowInt(s, 12) * 0.35);
  return c;
}

// Nearest hit: returns the distance or -1; obj = -1 for the floor.
double Hit(const Vec3& o, const Vec3& d, int& obj) {
  double best = 1e30;
  obj = -2;
  for (int i = 0; i < static_cast<int>(sizeof(kBalls) / sizeof(kBalls[0])); ++i) {
    Vec3 oc = o - kBalls[i].c;
    double b = Dot(oc, d), c = Dot(oc, oc) - kBalls[i].r * kBalls[i].r;
    double disc = b * b - c;
    if (disc <= 0) continue;
    double t = -b - std::sqrt(disc);
    if (t > 1e-4 && t < best) {
      best = t;
      obj = i;
    }
  }
  if (d.y < -1e-6) {
    double t = -o.y / d.y;
    if (t > 1e-4 && t < best) {
      best = t;
      obj = -1;
    }
  }
  return obj == -2 ? -1.0 : best;
}

bool InShadow(const Vec3& p) {
  int obj;
  return Hit(p, kSun, obj) > 0 && obj >= 0;
}

Vec3 Trace(Vec3 o, Vec3 d, int depth) {
  int obj;
  double t = Hit(o, d, obj);
  if (t < 0) return Sky(d);
  Vec3 p = o + d * t;
  Vec3 n, base;
  double mirror, specular;
  int shin;
  if (obj == -1) {
    n = {0, 1, 0};
    // Checker of cream and deep teal tiles, softened with distance.
    double cx = std::floor(p.x / 1.2), cz = std::floor(p.z / 1.2);
    bool odd = (static_cast<long>(cx) + static_cast<long>(cz)) & 1;
    double blur = Clamp01(t / 45.0);
    Vec3 a{0.95, 0.90, 0.78}, b{0.02, 0.16, 0.22};
    Vec3 mid = (a + b) * 0.5;
    base = odd ? a : b;
    base = base * (1.0 - blur) + mid * blur;
    double grain = 0.06 * PlaneFbm(p.x * 3.0, p.z * 3.0, 808, 3);
    base = base * (1.0 + grain);
    mirror = 0.16;
    specular = 0.25;
    shin = 40;
  } else {
    const Ball& bl = kBalls[obj];
    n = Normalize(p - bl.c);
    base = bl.colour;
    mirror = bl.mirror;
    specular = 1.0;
    shin = bl.shininess;
  }
  Vec3 pp = p + n * 1e-4;
  bool shadow = InShadow(pp);
  double diff = std::max(0.0, Dot(n, kSun)) * (shadow ? 0.0 : 1.0);
  // Sky light from above, weaker in the floor's contact shadows.
  double ambient = 0.16 + 0.12 * n.y;
  if (obj == -1) {
    for (const Ball& bl : kBalls) {
      double dd = Length(p.x - bl.c.x, p.z - bl.c.z);
      ambient *= 1.0 - 0.55 * Exp(-Sqr(std::max(0.0, dd - bl.r * 0.2)) / (bl.r * bl.r * 0.9)) *
                           Clamp01(1.0 - (bl.c.y - bl.r) * 3.0);
    }
  }
  Vec3 lightCol{1.15, 1.0, 0.82};
  Vec3 c{base.x * (ambient * 0.55 + diff * lightCol.x), base.y * (ambient * 0.60 + diff * lightCol.y),
         base.z * (ambient * 0.80 + diff * lightCol.z)};
  Vec3 r = Reflect(d, n);
  if (!shadow) {
    double s = Dot(r, kSun);
    if (s > 0) c = c + lightCol * (specular * PowInt(s, shin));
  }
  if (depth < 4 && mirror > 0) {
    double fres = mirror + (1.0 - mirror) * 0.25 * PowInt(1.0 - std::max(0.0, -Dot(d, n)), 5);
    Vec3 rc = Trace(pp, r, depth + 1);
    Vec3 tint = obj == -1 ? Vec3{1, 1, 1} : base * 0.6 + Vec3{0.4, 0.4, 0.4};
    c = c * (1.0 - fres) + Vec3{rc.x * tint.x, rc.y * tint.y, rc.z * tint.z} * fres;
  }
  // Haze towards the horizon.
  double fog = 1.0 - Exp(-t / 110.0);
  Vec3 fogCol{0.98, 0.58, 0.36};
  return c * (1.0 - fog) + fogCol * fog;
}

double ToDisplay(double v) {
  v = Clamp01(v);
  return 63.0 * Pow(v, 1.0 / 2.2);
}

}  // namespace

Picture MakeScene() {
  const Vec3 eye{0.4, 2.1, -5.6};
  const Vec3 look = Normalize(Vec3{-0.05, -0.20, 1.0});
  const Vec3 right = Normalize(Cross(Vec3{0, 1, 0}, look));
  const Vec3 up = Cross(look, right);
  const double fov = 0.62;
  std::vector<Rgb> img = SupersampleRgb(PicW, PicH, 3, [&](double x, double y) {
    double sx = (x - 160.0) / 160.0 * fov, sy = -(y - 100.0) / 160.0 * fov;
    Vec3 d = Normalize(look + right * sx + up * sy);
    Vec3 c = Trace(eye, d, 0);
    return Rgb{c.x, c.y, c.z};
  });
  for (Rgb& c : img) c = {ToDisplay(c.r), ToDisplay(c.g), ToDisplay(c.b)};
  Picture upright;
  QuantizeMedianCut(img, upright, 1, 254);
  upright.palette[765] = upright.palette[766] = upright.palette[767] = 63;  // the near-white entry
  // Store it turned by half a turn.
  Picture pic;
  std::copy(upright.palette, upright.palette + 768, pic.palette);
  for (int y = 0; y < PicH; ++y)
    for (int x = 0; x < PicW; ++x) pic.At(x, y) = upright.At(PicW - 1 - x, PicH - 1 - y);
  return pic;
}

}  // namespace gen
