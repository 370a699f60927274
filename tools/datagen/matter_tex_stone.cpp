// Stone and ceramic textures: rock, granite, marble, mirror tiles, tiles.
#include <cmath>

#include "matter_textures.h"

namespace gen {

// Cracked rock: warped cells of stone, each domed and grained, separated by
// cracks that are holes (texel 0); the crack rims are shadowed.
Texels MakeTunel4() {
  Field height, albedo;
  std::vector<bool> hole(65536);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double wx = x + 0.5, wy = y + 0.5;
      Warp(wx, wy, 7.0, 4, 3, 51);
      CellResult c = Cellular(wx, wy, 7, 52, 1.0);
      double e = c.f2 - c.f1;
      double width = 1.3 + 2.2 * Smoothstep(0.35, 0.75, FbmValue(x + 0.5, y + 0.5, 4, 3, 0.5, 53));
      bool crack = e < width;
      // Finer hairline cracks inside the stones.
      CellResult c2 = Cellular(wx, wy, 18, 54, 1.0);
      double e2 = c2.f2 - c2.f1;
      double hair = (e2 < 0.9 && HashUnit(c2.id) < 0.45) ? 1.0 : 0.0;
      hole[Tex(x, y)] = crack;
      double bump = FbmGrad(x + 0.5, y + 0.5, 8, 5, 0.55, 55);
      double dome = Smoothstep(0.0, 16.0, e);
      height.at(x, y) = 4.0 * dome + 2.2 * bump - 1.2 * hair;
      double tone = 0.5 + 0.16 * (HashUnit(c.id) - 0.5);
      double strata = Sin(TwoPi * (wy * 6.0 + wx * 1.0) / 256.0 + 3.0 * FbmGrad(x, y, 4, 2, 0.5, 56));
      double a = tone + 0.08 * strata + 0.16 * (FbmValue(x, y, 32, 3, 0.5, 57) - 0.5);
      a -= 0.3 * (1.0 - Smoothstep(width, width + 5.0, e));
      a -= 0.15 * hair;
      albedo.at(x, y) = a;
    }
  }
  Lighting L;
  L.ambient = 0.32;
  L.diffuse = 0.8;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = hole[i] ? 0 : static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

// Polished pink granite: interlocking grains of pink feldspar, grey quartz
// and black hornblende, with fine black mica specks.
Texels MakeGraniros() {
  Texels t(65536);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double wx = x + 0.5, wy = y + 0.5;
      Warp(wx, wy, 3.0, 8, 2, 61);
      CellResult c = Cellular(wx, wy, 22, 62, 1.0);
      double kind = HashUnit(c.id);
      double v;
      double fine = FbmValue(x + 0.5, y + 0.5, 64, 2, 0.5, 63);
      if (kind < 0.55) {
        v = 0.68 + 0.12 * (HashUnit(Hash32(c.id)) - 0.5) + 0.06 * (fine - 0.5);  // feldspar
      } else if (kind < 0.88) {
        v = 0.5 + 0.1 * (HashUnit(Hash32(c.id + 7)) - 0.5) + 0.16 * (fine - 0.5);  // quartz
        CellResult g = Cellular(x + 0.5, y + 0.5, 64, 66, 1.0);
        if (g.f1 < 1.0 && HashUnit(g.id) > 0.8) v += 0.25;                     // glints
      } else {
        v = 0.12 + 0.08 * fine;  // hornblende
      }
      if (c.f2 - c.f1 < 0.9) v -= 0.08;
      CellResult m = Cellular(x + 0.5, y + 0.5, 48, 64, 1.0);
      if (m.f1 < 1.6 && HashUnit(m.id) > 0.86) v = 0.08;
      v += 0.06 * (FbmValue(x + 0.5, y + 0.5, 2, 3, 0.5, 65) - 0.5);
      t[Tex(x, y)] = static_cast<uint8_t>(Tone(v, 1, 255));
    }
  }
  return t;
}

// Burgundy marble with a warped network of pale veins, on the ramp 128..255.
Texels MakeBurgn812() {
  Texels t(65536);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double wx = x + 0.5, wy = y + 0.5;
      Warp(wx, wy, 26.0, 2, 5, 71);
      double m1 = Sin(TwoPi * (wx + 2.0 * wy) / 256.0 + 3.0 * FbmGrad(wx, wy, 4, 4, 0.5, 72));
      double m2 = Sin(TwoPi * (3.0 * wx - wy) / 256.0 + 5.0 * FbmGrad(wx, wy, 8, 4, 0.5, 73));
      double v1 = 1.0 - Smoothstep(0.0, 0.1, std::fabs(m1));
      double v2 = 1.0 - Smoothstep(0.0, 0.05, std::fabs(m2));
      double cloud = FbmValue(wx, wy, 4, 6, 0.55, 74);
      double v = 0.22 + 0.26 * (cloud - 0.5) + 0.55 * v1 * (0.6 + 0.4 * cloud) + 0.25 * v2;
      v += 0.05 * (FbmValue(x + 0.5, y + 0.5, 64, 2, 0.5, 75) - 0.5);
      t[Tex(x, y)] = static_cast<uint8_t>(Tone(v, 129, 255));
    }
  }
  return t;
}

// Mirror tiles in beige gold, on the ramp 0..127: the mirrored ball of the
// donut part wears it as its texture and as its own light map. A grid of
// 16 x 16 small square mirrors, each catching its own brightness and a
// slant of light across it. As a light map (indexed by the
// normal, centre 128) the picture is bright in the middle and dark towards
// the radius the ball's outline reaches: the ball shades from a bright
// middle to a dark rim, and the mirrors glint as the faces turn. As the
// texture the mirrors run round the ball, and that dark circle with them,
// showing it turn.
Texels MakeBeige031() {
  constexpr int Cell = 16;
  Texels t(65536);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double px = x + 0.5, py = y + 0.5;
      int ci = x / Cell, cj = y / Cell;
      double fx = Local(px, Cell), fy = Local(py, Cell);
      double mirror = 0.55 + 0.55 * HashUnit(Hash2(ci, cj, 85));
      double slant = (fx - fy) / Cell * (HashUnit(Hash2(ci, cj, 86)) - 0.5);
      double v = mirror + 0.3 * slant;
      double r = std::sqrt((px - 128.0) * (px - 128.0) + (py - 128.0) * (py - 128.0));
      double rim = Smoothstep(60.0, 124.0, r) * (1.0 - Smoothstep(128.0, 150.0, r));
      t[Tex(x, y)] = static_cast<uint8_t>(Tone(v * (1.0 - 0.62 * rim), 1, 127));
    }
  }
  return t;
}

// Glazed ceramic tiles, 64 x 64, with dark grout, pillowed faces, an
// embossed quatrefoil on each tile and a faint crackle in the glaze.
Texels MakeTiled3() {
  Field height, albedo;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double lx = Local(px, 64.0), ly = Local(py, 64.0);
      int ti = static_cast<int>(px / 64.0), tj = static_cast<int>(py / 64.0);
      double edge = std::fmin(std::fmin(lx, 64.0 - lx), std::fmin(ly, 64.0 - ly));
      double cx = lx - 32.0, cy = ly - 32.0;
      double rho = std::sqrt(cx * cx + cy * cy);
      double th = Atan2(cy, cx);
      double petal = 13.0 + 9.0 * std::fabs(Cos(2.0 * th));
      double motif = Smoothstep(1.2, -1.2, rho - petal) * 0.7;
      double ring = Smoothstep(1.0, 0.0, std::fabs(rho - 25.0) - 1.2) * 0.6;
      double pillow = 1.0 - (cx * cx + cy * cy) / (2.0 * 32.0 * 32.0);
      double grout = Smoothstep(2.2, 3.2, edge);
      double h = grout * (2.0 * Smoothstep(2.2, 8.0, edge) + 0.8 * pillow + 0.9 * motif + 0.7 * ring);
      height.at(x, y) = 2.2 * h;
      CellResult cr = Cellular(px, py, 24, 91, 1.0);
      double crackle = cr.f2 - cr.f1 < 0.6 ? 1.0 : 0.0;
      double tone = 0.6 + 0.1 * (HashUnit(Hash2(Wrap(ti, 4), Wrap(tj, 4), 92)) - 0.5);
      double mottle = FbmValue(px, py, 8, 4, 0.55, 93);
      double a = tone + 0.1 * (mottle - 0.5) + 0.1 * motif + 0.08 * ring - 0.08 * crackle;
      double groutTone = 0.2 + 0.06 * (FbmValue(px, py, 64, 2, 0.5, 94) - 0.5);
      albedo.at(x, y) = Lerp(groutTone, a, grout);
    }
  }
  Lighting L;
  L.ambient = 0.4;
  L.diffuse = 0.65;
  L.specular = 0.55;
  L.shininess = 36.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

namespace {

// Coverage of the blue ornament at a point of a 64 x 64 tile (tile centre 0, 0).
bool AzulOrnament(double cx, double cy) {
  double rho = std::sqrt(cx * cx + cy * cy);
  double th = Atan2(cy, cx);
  double c4 = std::fabs(Cos(4.0 * th));
  if (rho < 5.0) return false;                        // light eye
  if (rho < 9.0 + 13.0 * Pow(c4, 0.7)) return true;   // eight-petal rosette
  if (std::fabs(rho - 25.5) < 1.6) return true;       // ring
  // Quarter rosettes around the corners join the neighbouring tiles.
  double qx = 32.0 - std::fabs(cx), qy = 32.0 - std::fabs(cy);
  double qr = std::sqrt(qx * qx + qy * qy);
  double qt = Atan2(qy, qx);
  if (qr < 7.0 + 6.0 * std::fabs(Cos(4.0 * qt))) return true;
  // Leaves along the diagonals between ring and corner.
  double d1 = std::fabs(std::fabs(cx) - std::fabs(cy)) / 1.41421356;
  if (rho > 28.0 && qr > 15.0 && d1 < 2.2 + 1.6 * Sin((rho - 28.0) * 0.35)) return true;
  // Dots at the middle of the edges.
  double mx = std::fabs(cx) > std::fabs(cy) ? 32.0 - std::fabs(cx) : 32.0 - std::fabs(cy);
  double my = std::fabs(cx) > std::fabs(cy) ? cy : cx;
  if (mx * mx + my * my < 16.0) return true;
  return false;
}

}  // namespace

// Blue glazed ornamental tiles (azulejos) on the ramp 0..127: a rosette,
// ring, corner rosettes and leaves in cobalt on a milky glaze, supersampled.
Texels MakeAzul351() {
  Field height, albedo;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double cover = 0.0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          double px = x + (sx + 0.5) / 4.0, py = y + (sy + 0.5) / 4.0;
          if (AzulOrnament(Local(px, 64.0) - 32.0, Local(py, 64.0) - 32.0)) cover += 1.0 / 16.0;
        }
      double px = x + 0.5, py = y + 0.5;
      double lx = Local(px, 64.0), ly = Local(py, 64.0);
      double edge = std::fmin(std::fmin(lx, 64.0 - lx), std::fmin(ly, 64.0 - ly));
      double grout = Smoothstep(0.6, 1.6, edge);
      double glaze = FbmValue(px, py, 8, 4, 0.55, 101);
      double ground = 1.02 + 0.08 * (glaze - 0.5);
      double ink = 0.26 + 0.14 * (FbmValue(px, py, 16, 3, 0.5, 102) - 0.5);
      double a = Lerp(ground, ink, cover);
      albedo.at(x, y) = Lerp(0.3, a, grout);
      height.at(x, y) = grout * (2.5 * Smoothstep(0.6, 6.0, edge) + 0.3 * cover);
    }
  }
  Lighting L;
  L.ambient = 0.5;
  L.diffuse = 0.55;
  L.specular = 0.4;
  L.shininess = 30.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 127));
  return t;
}

}  // namespace gen
