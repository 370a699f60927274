// Metal textures: gold light map, aqua panels, gratings, meshes, plates.
#include <cmath>

#include "matter_textures.h"

namespace gen {

int Tone(double v, int first, int last) {
  if (v < 0) v = 0;
  if (v > 0.85) v = 0.85 + 0.15 * (1.0 - Exp(-(v - 0.85) / 0.15));
  return RampIndex(v, first, last);
}

double BoxDistance(double px, double py, double hx, double hy, double r) {
  double dx = std::fabs(px) - (hx - r), dy = std::fabs(py) - (hy - r);
  double ox = dx > 0 ? dx : 0, oy = dy > 0 ? dy : 0;
  double inside = dx > dy ? dx : dy;
  if (inside > 0) inside = 0;
  return std::sqrt(ox * ox + oy * oy) + inside - r;
}

namespace {

void Norm3(double& x, double& y, double& z) {
  double l = std::sqrt(x * x + y * y + z * z);
  x /= l;
  y /= l;
  z /= l;
}

}  // namespace

// Light map: row = normal x, column = normal y, both 127 at the centre; the
// texel is a light level (128 = the colour itself). It shows what a polished
// gold ball reflects: a sky above a dark ground, a hot spot from the upper
// left, a weaker fill from the lower right and a dark rim.
Texels MakeOro() {
  Texels t(65536);
  double lx = -0.45, ly = -0.6, lz = -0.66;
  Norm3(lx, ly, lz);
  double hx = lx, hy = ly, hz = lz - 1.0;  // half vector with the view direction (0, 0, -1)
  Norm3(hx, hy, hz);
  double fx = 0.6, fy = 0.5, fz = -0.62;
  Norm3(fx, fy, fz);
  double gx = fx, gy = fy, gz = fz - 1.0;
  Norm3(gx, gy, gz);
  for (int row = 0; row < 256; ++row) {
    for (int col = 0; col < 256; ++col) {
      double nx = (row - 127) / 127.0, ny = (col - 127) / 127.0;
      double r2 = nx * nx + ny * ny;
      double r = std::sqrt(r2);
      double rc = r2 < 0.998 ? r2 : 0.998;
      double nz = -std::sqrt(1.0 - rc);
      if (r2 > 0.998) {
        double s = std::sqrt(0.998) / r;
        nx *= s;
        ny *= s;
      }
      double diff = nx * lx + ny * ly + nz * lz;
      if (diff < 0) diff = 0;
      // View ray (0, 0, 1) reflected about the normal.
      double ry = -2.0 * nz * ny;
      double sky = 0.55 + 0.45 * Smoothstep(0.0, 0.8, -ry);
      double ground = 0.12 + 0.16 * Smoothstep(0.1, 1.0, ry);
      double env = Lerp(sky, ground, Smoothstep(-0.03, 0.05, ry));
      double sp = nx * hx + ny * hy + nz * hz;
      double specular = sp > 0 ? Pow(sp, 70.0) : 0.0;
      double sp2 = nx * gx + ny * gy + nz * gz;
      double spec2 = sp2 > 0 ? Pow(sp2, 14.0) : 0.0;
      double level = 255.0 * (0.08 + 0.36 * env + 0.36 * diff) + 210.0 * specular + 45.0 * spec2;
      level = Lerp(level, 52.0, Smoothstep(0.88, 1.0, r));
      t[Tex(col, row)] = static_cast<uint8_t>(Clamp(RoundInt(level), 1, 255));
    }
  }
  return t;
}

// Brushed aqua metal: 64 x 64 panels in staggered rows, brushed across or
// along by turns, with bevelled seams and rivets.
Texels MakeAltaqua() {
  Field height, albedo;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      int j = y / 64;
      double xo = x + (j & 1 ? 32.0 : 0.0);
      int i = static_cast<int>(xo / 64.0);
      double lx = Local(xo, 64.0), ly = Local(y, 64.0);
      double edge = std::fmin(std::fmin(lx, 64.0 - lx), std::fmin(ly, 64.0 - ly));
      uint32_t id = Hash2(Wrap(i, 4), j, 71);
      bool across = ((i + j) & 1) == 0;
      double bx = across ? x * 3.0 / 256.0 : x * 160.0 / 256.0;
      double by = across ? y * 160.0 / 256.0 : y * 3.0 / 256.0;
      double brush = 0.0, amp = 1.0, tot = 0.0;
      for (int o = 0; o < 3; ++o) {
        int m = 1 << o;
        brush += amp * ValueNoise(bx * m, by * m, (across ? 3 : 160) * m, (across ? 160 : 3) * m, 300 + o);
        tot += amp;
        amp *= 0.6;
      }
      brush /= tot;
      double h = 1.6 * Smoothstep(0.8, 5.5, edge);
      if (edge < 1.2) h -= 0.6;
      static const double rv[8][2] = {{7, 7}, {57, 7}, {7, 57}, {57, 57}, {32, 7}, {32, 57}, {7, 32}, {57, 32}};
      double rivet = 0.0;
      for (const auto& p : rv) {
        double dx = lx - p[0], dy = ly - p[1];
        double d2 = dx * dx + dy * dy;
        if (d2 < 3.4 * 3.4) rivet = std::sqrt(1.0 - d2 / (3.4 * 3.4));
      }
      h += 1.4 * rivet;
      height.at(x, y) = h * 2.2;
      double a = 0.56 + 0.10 * (HashUnit(id) - 0.5) + 0.22 * (brush - 0.5) +
                 0.08 * (FbmValue(x, y, 4, 3, 0.5, 77) - 0.5);
      if (edge < 1.2) a *= 0.55;
      if (rivet > 0) a = 0.62 + 0.1 * rivet;
      albedo.at(x, y) = a;
    }
  }
  Lighting L;
  L.ambient = 0.42;
  L.diffuse = 0.62;
  L.specular = 0.45;
  L.shininess = 18.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

// Pressed steel grating: rounded square holes (texel 0) on a 32-texel grid,
// each with a raised lip, on brushed blue steel with grime in the corners.
Texels MakeTunel1() {
  Field height, albedo;
  std::vector<bool> hole(65536);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double lx = Local(x + 0.5, 32.0) - 16.0, ly = Local(y + 0.5, 32.0) - 16.0;
      double d = BoxDistance(lx, ly, 10.0, 10.0, 4.0);
      hole[Tex(x, y)] = d < 0;
      double lip = d < 0 ? 0.0 : Smoothstep(0.0, 1.8, d) * (1.0 - 0.55 * Smoothstep(2.5, 6.5, d));
      double brush = ValueNoise(x * 96.0 / 256.0, y * 4.0 / 256.0, 96, 4, 12);
      height.at(x, y) = 2.4 * lip + 0.25 * brush;
      double grime = FbmValue(x, y, 4, 5, 0.55, 13);
      double a = 0.62 + 0.14 * (brush - 0.5) - 0.28 * Smoothstep(0.55, 0.8, grime);
      a -= 0.12 * Smoothstep(3.0, 0.0, d);
      albedo.at(x, y) = a;
    }
  }
  Lighting L;
  L.ambient = 0.4;
  L.diffuse = 0.7;
  L.specular = 0.5;
  L.shininess = 22.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = hole[i] ? 0 : static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

// Honeycomb: a hexagon lattice (8 columns, 10 rows, slightly squashed to
// tile) whose cells are holes (0) and whose walls are rounded brass.
Texels MakeTunel2() {
  const double cw = 32.0, rh = 25.6;
  Field height, albedo;
  std::vector<bool> hole(65536);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double px = x + 0.5, py = y + 0.5;
      int rj = static_cast<int>(std::floor(py / rh));
      double best = 1e30, bx = 0, by = 0;
      double cand[25][2];
      int nc = 0;
      for (int dj = -2; dj <= 2; ++dj) {
        int j = rj + dj;
        double off = (Wrap(j, 10) & 1) ? cw * 0.5 : 0.0;
        int ri = static_cast<int>(std::floor((px - off) / cw));
        for (int di = -2; di <= 2; ++di) {
          double cx = (ri + di) * cw + off + cw * 0.5, cy = j * rh + rh * 0.5;
          cand[nc][0] = cx;
          cand[nc][1] = cy;
          ++nc;
          double d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
          if (d2 < best) {
            best = d2;
            bx = cx;
            by = cy;
          }
        }
      }
      double edge = 1e30;
      for (int k = 0; k < nc; ++k) {
        double cx = cand[k][0], cy = cand[k][1];
        if (cx == bx && cy == by) continue;
        double ex = cx - bx, ey = cy - by;
        double el = std::sqrt(ex * ex + ey * ey);
        double d = ((px - bx) * ex + (py - by) * ey) / el;  // projection towards the neighbour
        double e = el * 0.5 - d;
        if (e < edge) edge = e;
      }
      const double wall = 4.2;
      bool h = edge > wall;
      hole[Tex(x, y)] = h;
      double prof = h ? 0.0 : std::sqrt(1.0 - (edge / wall) * (edge / wall));
      height.at(x, y) = 3.2 * prof;
      double corr = FbmValue(x, y, 8, 4, 0.55, 21);
      albedo.at(x, y) = 0.7 - 0.3 * Smoothstep(0.5, 0.75, corr) + 0.06 * (FbmValue(x, y, 32, 2, 0.5, 22) - 0.5);
    }
  }
  Lighting L;
  L.ambient = 0.3;
  L.diffuse = 0.75;
  L.specular = 0.6;
  L.shininess = 16.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = hole[i] ? 0 : static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

// Satin steel plate with staggered round holes (0), chamfered, a few long
// scratches and faint stains.
Texels MakeHueco() {
  Field height, albedo;
  std::vector<bool> hole(65536);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double px = x + 0.5, py = y + 0.5;
      int j = static_cast<int>(std::floor(py / 32.0));
      double off = (j & 1) ? 16.0 : 0.0;
      double lx = Local(px - off, 32.0) - 16.0, ly = Local(py, 32.0) - 16.0;
      double d = std::sqrt(lx * lx + ly * ly) - 9.5;
      hole[Tex(x, y)] = d < 0;
      double chamfer = Smoothstep(0.0, 3.0, d);
      double scratch = FbmRidged(x * 1.0, y * 1.0, 4, 3, 0.5, 31);
      double sc = Smoothstep(0.93, 0.99, scratch);
      double grain = ValueNoise(x * 128.0 / 256.0, y * 128.0 / 256.0, 128, 128, 32);
      height.at(x, y) = 2.0 * chamfer - 0.3 * sc + 0.08 * grain;
      double stain = FbmValue(x, y, 3, 4, 0.5, 33);
      albedo.at(x, y) = 0.6 + 0.06 * (grain - 0.5) + 0.1 * sc - 0.16 * Smoothstep(0.55, 0.75, stain) -
                        0.2 * (1.0 - chamfer);
    }
  }
  Lighting L;
  L.ambient = 0.45;
  L.diffuse = 0.6;
  L.specular = 0.35;
  L.shininess = 10.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = hole[i] ? 0 : static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

// Steel plates 128 x 64 with rivet rows, weld seams, rust patches with
// pitting and streaks running down from the rivets. The texture's border is
// a plate seam, so meshes that start the texture anew on each face show
// their edges as seams.
Texels MakePlateox2() {
  Field height, albedo;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double lx = Local(px, 128.0), ly = Local(py, 64.0);
      double edge = std::fmin(std::fmin(lx, 128.0 - lx), std::fmin(ly, 64.0 - ly));
      double h = 1.2 * Smoothstep(0.5, 3.5, edge);
      double rivet = 0.0;
      double rx = Local(lx - 8.0, 16.0) - 8.0;
      for (double ry : {6.0, 58.0}) {
        double dx = rx, dy = ly - ry;
        double d2 = dx * dx + dy * dy;
        if (d2 < 9.0) rivet = std::sqrt(1.0 - d2 / 9.0);
      }
      double ry2 = Local(ly - 8.0, 16.0) - 8.0;
      for (double cx : {6.0, 122.0}) {
        double dx = lx - cx, dy = ry2;
        double d2 = dx * dx + dy * dy;
        if (d2 < 9.0) rivet = std::sqrt(1.0 - d2 / 9.0);
      }
      h += 1.6 * rivet;
      double rustField = FbmValue(px, py, 4, 5, 0.55, 41) + 0.25 * (FbmValue(px, py, 32, 3, 0.5, 42) - 0.5);
      // Streaks: noise stretched downwards, strongest a little below the rivet rows.
      double streak = ValueNoise(px * 64.0 / 256.0, py * 6.0 / 256.0, 64, 6, 43);
      double below = Smoothstep(4.0, 10.0, ly) * (1.0 - Smoothstep(10.0, 46.0, ly));
      double rust = Smoothstep(0.5, 0.62, rustField) + 0.7 * below * Smoothstep(0.55, 0.85, streak);
      if (edge < 2.0) rust += 0.5;
      rust = Clampd(rust, 0.0, 1.0);
      double fine = FbmValue(px, py, 64, 2, 0.5, 44);
      CellResult pit = Cellular(px, py, 48, 45, 1.0);
      double pitting = (pit.f1 < 1.6 && HashUnit(pit.id) < 0.5) ? 1.0 : 0.0;
      h += rust * (0.6 * fine - 0.4 * pitting);
      height.at(x, y) = h * 1.8;
      double steel = 0.55 + 0.05 * (ValueNoise(px * 2.0 / 256.0, py * 64.0 / 256.0, 2, 64, 46) - 0.5);
      double rusty = 0.34 + 0.3 * (fine - 0.5) - 0.18 * pitting;
      double a = Lerp(steel, rusty, rust);
      if (edge < 1.0) a *= 0.45;
      if (rivet > 0) a = Lerp(0.5, 0.36, rust) + 0.1 * rivet;
      albedo.at(x, y) = a;
    }
  }
  Lighting L;
  L.ambient = 0.38;
  L.diffuse = 0.72;
  L.specular = 0.25;
  L.shininess = 14.0;
  Field s = ShadeHeight(height, L);
  Texels t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>(Tone(albedo.v[i] * s.v[i], 1, 255));
  return t;
}

}  // namespace gen
