// Pattern textures: swirls, lattices, the rosette sprite, tubes, scales,
// plasma and a basket weave.
#include <cmath>

#include "matter_textures.h"

namespace gen {

// Hypnotic glossy bands: three warped plane waves summed and turned into
// contour bands, shaded as a liquid relief.
Texels MakeParanoia() {
  Field height, albedo;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double wx = x + 0.5, wy = y + 0.5;
      Warp(wx, wy, 22.0, 2, 4, 111);
      double s1 = Sin(TwoPi * (3.0 * wx + 1.0 * wy) / 256.0);
      double s2 = Sin(TwoPi * (-1.0 * wx + 3.0 * wy) / 256.0 + 1.3);
      double s3 = Sin(TwoPi * (2.0 * wx - 2.0 * wy) / 256.0 + 0.4);
      double s = (s1 + s2 + s3) / 3.0;
      double band = 0.5 + 0.5 * Cos(s * Pi * 5.0);
      band = Smoothstep(0.1, 0.9, band);
      height.at(x, y) = 5.0 * band;
      albedo.at(x, y) = 0.18 + 0.75 * band + 0.08 * (s + 1.0) * 0.5;
    }
  }
  Lighting L;
  L.ambient = 0.45;
  L.diffuse = 0.6;
  L.specular = 0.45;
  L.shininess = 28.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

// A woven lattice: two families of diagonal bands, 64 texels apart, going
// over and under by turns, with a small ring in every opening; the openings
// are holes (0).
Texels MakeTunel3() {
  Field height, albedo;
  std::vector<bool> hole(65536);
  const double w = 12.0, P = 128.0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double u = px + py, v = px - py;
      double bu = std::floor(u / P + 0.5), bv = std::floor(v / P + 0.5);
      double du = u - P * bu, dv = v - P * bv;
      double d1 = std::fabs(du) / 1.41421356, d2 = std::fabs(dv) / 1.41421356;
      double h = -1.0;
      double shade = 1.0;
      if (d1 < w) {
        double prof = std::sqrt(1.0 - (d1 / w) * (d1 / w));
        double along = 1.2 + 0.8 * Cos(Pi * (v / P + bu));
        double hh = prof * along;
        if (hh > h) h = hh;
      }
      if (d2 < w) {
        double prof = std::sqrt(1.0 - (d2 / w) * (d2 / w));
        double along = 1.2 + 0.8 * Cos(Pi * (u / P + bv + 1.0));
        double hh = prof * along;
        if (hh > h) h = hh;
      }
      // Shadow on a band next to the band that crosses over it.
      if (d1 < w && d2 < w + 3.0 && d2 >= w) shade = 0.7;
      if (d2 < w && d1 < w + 3.0 && d1 >= w) shade = 0.7;
      // Ring in the diamond opening.
      double cu = Local(u, P) - 0.5 * P, cv = Local(v, P) - 0.5 * P;
      double ox = (cu + cv) * 0.5, oy = (cu - cv) * 0.5;
      double rho = std::sqrt(ox * ox + oy * oy);
      if (h < 0 && std::fabs(rho - 17.0) < 4.0) h = 0.8 * std::sqrt(1.0 - ((rho - 17.0) / 4.0) * ((rho - 17.0) / 4.0));
      if (h < 0 && rho < 5.0) h = 0.9 * std::sqrt(1.0 - (rho / 5.0) * (rho / 5.0));
      hole[Tex(x, y)] = h < 0;
      height.at(x, y) = h < 0 ? -0.5 : 3.0 * h;
      double grain = FbmValue(px, py, 16, 3, 0.5, 121);
      albedo.at(x, y) = (0.62 + 0.14 * (grain - 0.5)) * shade;
    }
  }
  Lighting L;
  L.ambient = 0.35;
  L.diffuse = 0.7;
  L.specular = 0.6;
  L.shininess = 20.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = hole[i] ? 0 : static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

// The pulsing emblem: an engraved disc, an eight-pointed star, spokes and a
// notched outer ring. Transparent (0) around and between the parts; every
// other texel lies in 128..255.
Texels Make1kz04() {
  Field mask, detail;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double cover = 0.0, det = 0.0;
      for (int sy = 0; sy < 3; ++sy)
        for (int sx = 0; sx < 3; ++sx) {
          double dx = x + (sx + 0.5) / 3.0 - 128.0, dy = y + (sy + 0.5) / 3.0 - 128.0;
          double r = std::sqrt(dx * dx + dy * dy);
          double th = Atan2(dy, dx);
          double sect = Fract(th * 8.0 / TwoPi);
          double tri = 1.0 - 2.0 * std::fabs(sect - 0.5);  // 1 at the star's points
          bool in = false;
          double d = 0.0;
          if (r < 27.0) {
            in = true;
            d = 0.5 + 0.5 * Cos(r * 1.3);
          } else if (r > 33.0 && r < 46.0 + 48.0 * tri * tri) {
            in = true;
            d = 0.5 + 0.5 * Cos(th * 64.0);
          } else if (r >= 88.0 && r < 106.0 && std::fabs(sect - 0.5) < 0.035) {
            in = true;  // spokes from the points to the ring
          } else if (r >= 104.0 && r < 121.0) {
            bool notch = r > 113.0 && Cos(th * 24.0) > 0.55;
            in = !notch;
            d = r < 113.0 ? 0.5 + 0.5 * Cos((r - 104.0) * 1.4) : 0.6;
          }
          if (in) {
            cover += 1.0 / 9.0;
            det += d / 9.0;
          }
        }
      mask.at(x, y) = cover;
      detail.at(x, y) = det;
    }
  }
  Field height = mask;
  BoxBlur(height, 2);
  BoxBlur(height, 1);
  for (int i = 0; i < 65536; ++i) height.v[i] = 4.0 * height.v[i] + 0.6 * detail.v[i];
  Lighting L;
  L.ambient = 0.35;
  L.diffuse = 0.75;
  L.specular = 0.7;
  L.shininess = 20.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) {
    if (mask.v[i] < 0.5) {
      t[i] = 0;
      continue;
    }
    double a = 0.55 + 0.25 * detail.v[i];
    t[i] = static_cast<uint8_t>(Tone(a * s.v[i], 129, 255));
  }
  return t;
}

// Truchet maze: each 32 x 32 cell holds two quarter-circle tubes joining the
// middles of its edges, turned at random, so the tubes form endless glossy
// loops over a dark studded ground.
Texels Make4kz04() {
  Field height, albedo;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double px = x + 0.5, py = y + 0.5;
      int ci = static_cast<int>(px / 32.0), cj = static_cast<int>(py / 32.0);
      double lx = Local(px, 32.0), ly = Local(py, 32.0);
      bool turn = Hash2(ci, cj, 131) & 1;
      double ax = turn ? 32.0 : 0.0, bx = turn ? 0.0 : 32.0;
      double d1 = std::fabs(std::sqrt((lx - ax) * (lx - ax) + ly * ly) - 16.0);
      double d2 = std::fabs(std::sqrt((lx - bx) * (lx - bx) + (ly - 32.0) * (ly - 32.0)) - 16.0);
      double d = std::fmin(d1, d2);
      const double r = 6.5;
      double h, a;
      if (d < r) {
        h = 6.0 * std::sqrt(1.0 - (d / r) * (d / r));
        a = 0.72;
      } else {
        double sx = Local(px, 8.0) - 4.0, sy = Local(py, 8.0) - 4.0;
        double stud = std::fmax(0.0, 1.0 - (sx * sx + sy * sy) / 3.0);
        h = 0.6 * stud - 0.8 * (1.0 - Smoothstep(r, r + 3.0, d));
        a = 0.2 + 0.08 * stud;
      }
      height.at(x, y) = h;
      albedo.at(x, y) = a;
    }
  }
  Lighting L;
  L.ambient = 0.3;
  L.diffuse = 0.75;
  L.specular = 0.8;
  L.shininess = 30.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

// Overlapping scales: rows of domed scales 64 wide, each row laid over the
// row below it, with a ridge along the rim, a vein down the middle and a
// shadow where a scale slips under the row above.
Texels Make7kz04() {
  Field height, albedo;
  const double SX = 64.0, SY = 32.0, R = 40.0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double px = x + 0.5, py = y + 0.5;
      int row0 = static_cast<int>(std::floor(py / SY));
      double h = 0.0, a = 0.3;
      for (int k = -1; k <= 2; ++k) {
        int row = row0 + k;
        double cy = row * SY - 0.5 * SY;
        double off = (Wrap(row, 8) & 1) ? SX * 0.5 : 0.0;
        double col = std::floor((px - off) / SX + 0.5);
        double cx = col * SX + off;
        double dx = px - cx, dy = py - cy;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d < R && dy > 0.0) {
          double q = d / R;
          h = 2.0 * std::sqrt(1.0 - q * q) + 1.0 * Smoothstep(0.78, 0.92, q) * (1.0 - Smoothstep(0.92, 1.0, q));
          h -= 0.6 * (1.0 - Smoothstep(0.0, 2.0, std::fabs(dx))) * Smoothstep(0.15, 0.7, q);
          uint32_t id = Hash2(Wrap(static_cast<int>(col), 4), Wrap(row, 8), 141);
          a = 0.56 + 0.16 * (HashUnit(id) - 0.5) + 0.1 * q;
          a *= 0.55 + 0.45 * Smoothstep(2.0, 16.0, dy);
          break;
        }
      }
      height.at(x, y) = 3.0 * h;
      albedo.at(x, y) = a + 0.06 * (FbmValue(px, py, 32, 2, 0.5, 142) - 0.5);
    }
  }
  Lighting L;
  L.ambient = 0.3;
  L.diffuse = 0.75;
  L.specular = 0.55;
  L.shininess = 24.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

// Plasma: interfering waves bent by one another, in soft contour bands.
Texels Make8kz04() {
  Texels t(65536);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double a = Sin(TwoPi * 2.0 * px / 256.0 + 1.6 * Sin(TwoPi * py / 256.0));
      double b = Sin(TwoPi * (px + py) / 256.0 + 2.0 * Cos(TwoPi * (px - 2.0 * py) / 256.0));
      double c = Sin(TwoPi * 3.0 * py / 256.0 + 1.8 * Sin(TwoPi * 2.0 * px / 256.0 + 0.7));
      double s = (a + b + c) / 3.0;
      double v = 0.5 + 0.5 * Cos(TwoPi * 1.5 * s + 0.6);
      v = 0.08 + 0.9 * v * v * (3.0 - 2.0 * v);
      t[Tex(x, y)] = static_cast<uint8_t>(Tone(v, 1, 255));
    }
  }
  return t;
}

// Basket weave on the ramp 128..255: 32 x 32 blocks of four strands,
// running across and along by turns, dipping where they pass under.
Texels MakePatrn575() {
  Field height, albedo;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double px = x + 0.5, py = y + 0.5;
      int bi = static_cast<int>(px / 32.0), bj = static_cast<int>(py / 32.0);
      double lx = Local(px, 32.0), ly = Local(py, 32.0);
      bool across = ((bi + bj) & 1) == 0;
      double c = across ? Local(ly, 8.0) : Local(lx, 8.0);
      double along = across ? lx : ly;
      double prof = 1.0 - ((c - 4.0) / 4.0) * ((c - 4.0) / 4.0);
      double ends = Smoothstep(0.0, 7.0, std::fmin(along, 32.0 - along));
      double fibre = ValueNoise(across ? px * 4.0 / 256.0 : px * 128.0 / 256.0,
                                across ? py * 128.0 / 256.0 : py * 4.0 / 256.0, across ? 4 : 128,
                                across ? 128 : 4, 151);
      height.at(x, y) = 3.0 * prof * (0.55 + 0.45 * ends) + 0.3 * fibre;
      albedo.at(x, y) = (0.3 + 0.55 * prof + 0.1 * (fibre - 0.5)) * (0.7 + 0.3 * ends);
    }
  }
  Lighting L;
  L.ambient = 0.35;
  L.diffuse = 0.7;
  L.specular = 0.3;
  L.shininess = 12.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 129, 255));
  return t;
}

}  // namespace gen
