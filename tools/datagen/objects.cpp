// The 3DN objects: the ball, the disc, the cave, the rock, the donut and the
// spiky ball. Sizes follow the depths the parts show them at (focal length
// 512 unless a part sets its own): a radius r at depth z covers about
// r x 512 / z pixels.
#include <cmath>
#include <functional>

#include "datagen.h"
#include "gen_common.h"
#include "matter_mesh.h"

namespace {

using gen::Column;
using gen::Cross;
using gen::Dot;
using gen::MeshData;
using gen::Normalize;
using gen::Vec3;

// Lat-long sphere, poles on the y axis, texture repeated `repeats` times
// around and once from pole to pole; 2 x slices x (stacks - 1) faces.
MeshData UvSphere(double r, int slices, int repeats, int stacks) {
  MeshData m;
  std::vector<Column> cols = gen::SeamColumns(slices, repeats);
  int per = slices / repeats;
  int nc = static_cast<int>(cols.size());
  std::vector<std::vector<int>> ring(stacks + 1, std::vector<int>(nc, -1));
  for (int i = 1; i < stacks; ++i) {
    double th = gen::Pi * i / stacks;
    for (int c = 0; c < nc; ++c) {
      double ph = gen::TwoPi * cols[c].turn;
      Vec3 d{gen::Sin(th) * gen::Cos(ph), -gen::Cos(th), gen::Sin(th) * gen::Sin(ph)};
      ring[i][c] = m.Add(d * r, d, cols[c].u, gen::RoundInt(255.0 * i / stacks));
    }
  }
  for (int b = 0; b < repeats; ++b) {
    for (int k = 0; k < per; ++k) {
      int c = b * (per + 1) + k;
      int um = (cols[c].u + cols[c + 1].u + 1) / 2;
      int top = m.Add(Vec3{0, -r, 0}, Vec3{0, -1, 0}, um, 0);
      int bottom = m.Add(Vec3{0, r, 0}, Vec3{0, 1, 0}, um, 255);
      m.Tri(top, ring[1][c], ring[1][c + 1]);
      m.Tri(ring[stacks - 1][c], bottom, ring[stacks - 1][c + 1]);
      for (int i = 1; i + 1 < stacks; ++i) m.Quad(ring[i][c], ring[i][c + 1], ring[i + 1][c + 1], ring[i + 1][c]);
    }
  }
  m.OrientByNormals();
  return m;
}

// The surface normal of the star-shaped surface p(d) = d x radius(d) at the
// unit direction d, pointing away from the centre.
Vec3 RadialNormal(Vec3 d, const std::function<double(Vec3)>& radius) {
  Vec3 up = std::fabs(d.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  Vec3 t1 = Normalize(Cross(d, up));
  Vec3 t2 = Cross(d, t1);
  const double e = 1e-3;
  Vec3 d1 = Normalize(d + t1 * e), d2 = Normalize(d + t2 * e);
  Vec3 d3 = Normalize(d - t1 * e), d4 = Normalize(d - t2 * e);
  Vec3 a = d1 * radius(d1) - d3 * radius(d3);
  Vec3 b = d2 * radius(d2) - d4 * radius(d4);
  Vec3 n = Normalize(Cross(a, b));
  return Dot(n, d) < 0 ? n * -1.0 : n;
}

double Tan(double a) { return gen::Sin(a) / gen::Cos(a); }

// A cube projected onto a star-shaped surface: six grids of n x n quads,
// each cube face with its own u/v running 0..255 (its own vertices along the
// cube edges). 12 n^2 faces, 6 (n + 1)^2 vertices. Inward turns normals and
// winding to the inside.
MeshData CubeSphere(int n, const std::function<double(Vec3)>& radius, bool inward) {
  static const Vec3 frame[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                  {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                                  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  MeshData m;
  for (const auto& f : frame) {
    std::vector<int> idx((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= n; ++i) {
        double s = Tan(gen::Pi / 4.0 * (2.0 * i / n - 1.0));
        double t = Tan(gen::Pi / 4.0 * (2.0 * j / n - 1.0));
        Vec3 d = Normalize(f[0] + f[1] * s + f[2] * t);
        Vec3 nn = RadialNormal(d, radius);
        if (inward) nn = nn * -1.0;
        idx[j * (n + 1) + i] =
            m.Add(d * radius(d), nn, gen::RoundInt(255.0 * i / n), gen::RoundInt(255.0 * j / n));
      }
    }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        m.Quad(idx[j * (n + 1) + i], idx[j * (n + 1) + i + 1], idx[(j + 1) * (n + 1) + i + 1],
               idx[(j + 1) * (n + 1) + i]);
  }
  m.OrientByNormals();
  return m;
}

double SmoothMin(double a, double b, double k) {
  double h = gen::Clampd(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return gen::Lerp(b, a, h) - k * h * (1.0 - h);
}

// BOLA: radius 50, 24 slices (texture twice around) by 16 stacks, 720 faces:
// nine copies fit one scene (part 7). The shared wire ball is a small ball:
// about 40 pixels of radius at its resting depth 650 and 64 on the cue jump
// to 400, so the part behind it stays in view.
constexpr double BallRadius = 50.0;
MeshData MakeBall() { return UvSphere(BallRadius, 24, 2, 16); }

// DONUT: a torus around the y axis (it lies flat; a pitch of 90 turns its
// hole to the viewer), ring radius 185, slender tube radius 34 so that the
// eight small copies of the donut part read as a swarm of rings one sees
// through rather than one mass; 24 x 15 segments, 720 faces; the texture
// four times along the ring, once around the tube.
MeshData MakeDonut() {
  const double R = 185.0, r = 34.0;
  MeshData m;
  std::vector<Column> ringCols = gen::SeamColumns(24, 4);
  std::vector<Column> tubeCols = gen::SeamColumns(15, 1);
  int nr = static_cast<int>(ringCols.size()), nt = static_cast<int>(tubeCols.size());
  std::vector<int> idx(nr * nt);
  for (int a = 0; a < nr; ++a) {
    double ph = gen::TwoPi * ringCols[a].turn;
    for (int b = 0; b < nt; ++b) {
      double th = gen::TwoPi * tubeCols[b].turn;
      Vec3 n{gen::Cos(th) * gen::Cos(ph), gen::Sin(th), gen::Cos(th) * gen::Sin(ph)};
      Vec3 c{R * gen::Cos(ph), 0, R * gen::Sin(ph)};
      idx[a * nt + b] = m.Add(c + n * r, n, ringCols[a].u, tubeCols[b].u);
    }
  }
  for (int blk = 0; blk < 4; ++blk)
    for (int k = 0; k < 6; ++k) {
      int a = blk * 7 + k;
      for (int b = 0; b + 1 < nt; ++b)
        m.Quad(idx[a * nt + b], idx[(a + 1) * nt + b], idx[(a + 1) * nt + b + 1], idx[a * nt + b + 1]);
    }
  m.OrientByNormals();
  return m;
}

// DISCO3: a disc of radius 220 lying in the x-y plane. Its +z side, the one
// the part shows (pitch 140), carries a raised hub and concentric grooves
// that catch the light map in rings; a rounded rim joins the plain -z side.
// Texture coordinates are planar (x, y), so no seam is needed.
MeshData MakeDisc() {
  const double Rr = 204.0, T = 12.0;
  struct P {
    double rho, z;
  };
  std::vector<P> prof;
  // +z side from the centre outwards.
  auto front = [&](double rho) {
    if (rho <= 24.0) return T + 10.0;
    if (rho <= 34.0) return T + 10.0 - 8.0 * gen::Smoothstep(24.0, 34.0, rho);
    double g = 0.5 - 0.5 * gen::Cos(gen::TwoPi * (rho - 34.0) / 17.0);
    return T + 2.0 + 3.0 * g * (1.0 - 0.5 * (rho - 34.0) / (Rr - 34.0));
  };
  for (double rho : {0.0, 10.0, 20.0, 24.0, 27.0, 30.5, 34.0}) prof.push_back({rho, front(rho)});
  for (int k = 1; k <= 30; ++k) {
    double rho = 34.0 + (Rr - 34.0) * k / 30.0;
    prof.push_back({rho, front(rho)});
  }
  // Rounded rim from +z to -z.
  for (int k = 1; k < 8; ++k) {
    double a = gen::Pi * (0.5 - k / 8.0);
    prof.push_back({Rr + T * gen::Cos(a), T * gen::Sin(a)});
  }
  // Plain -z side back to the centre, a low hub in the middle.
  for (double rho : {Rr, 150.0, 90.0, 40.0, 30.0, 18.0, 0.0})
    prof.push_back({rho, rho <= 30.0 ? -(T + 4.0) : -T});
  // Normals in the (rho, z) plane: the profile runs along the +z side
  // outwards, round the rim and back along the -z side, so the tangent
  // (dr, dz) turned to (-dz, dr) points out of the disc everywhere.
  int np = static_cast<int>(prof.size());
  std::vector<double> nrh(np), nz(np);
  for (int i = 0; i < np; ++i) {
    int a = i > 0 ? i - 1 : i, b = i + 1 < np ? i + 1 : i;
    double dr = prof[b].rho - prof[a].rho, dz = prof[b].z - prof[a].z;
    double l = std::sqrt(dr * dr + dz * dz);
    nrh[i] = -dz / l;
    nz[i] = dr / l;
  }
  const int M = 32;
  MeshData m;
  auto uv = [&](double x, double y, int& u, int& v) {
    u = gen::Clamp(gen::RoundInt(128.0 + x * 127.0 / (Rr + 10.0)), 0, 255);
    v = gen::Clamp(gen::RoundInt(128.0 + y * 127.0 / (Rr + 10.0)), 0, 255);
  };
  std::vector<std::vector<int>> idx(np, std::vector<int>(M, -1));
  for (int i = 0; i < np; ++i) {
    if (prof[i].rho == 0.0) {
      int u, v;
      uv(0, 0, u, v);
      int c = m.Add(Vec3{0, 0, prof[i].z}, Vec3{0, 0, prof[i].z > 0 ? 1.0 : -1.0}, u, v);
      for (int k = 0; k < M; ++k) idx[i][k] = c;
      continue;
    }
    for (int k = 0; k < M; ++k) {
      double ph = gen::TwoPi * k / M;
      double cx = gen::Cos(ph), cy = gen::Sin(ph);
      int u, v;
      uv(prof[i].rho * cx, prof[i].rho * cy, u, v);
      idx[i][k] = m.Add(Vec3{prof[i].rho * cx, prof[i].rho * cy, prof[i].z}, Vec3{nrh[i] * cx, nrh[i] * cy, nz[i]}, u, v);
    }
  }
  for (int i = 0; i + 1 < np; ++i)
    for (int k = 0; k < M; ++k) {
      int k1 = (k + 1) % M;
      int a = idx[i][k], b = idx[i][k1], c = idx[i + 1][k1], d = idx[i + 1][k];
      if (a == b) m.Tri(a, c, d);
      else if (c == d) m.Tri(a, b, c);
      else m.Quad(a, b, c, d);
    }
  m.OrientByNormals();
  return m;
}

// ROCA2: a lumpy rock of mean radius about 100 with a few chipped flat
// facets; 10 x 10 quads per cube face, 1200 faces. Part 6 doubles it (the
// rocks pass 250 units in front of the camera at focal length 128, so a
// larger one would swallow the view), part 11 shrinks it 2.25 times.
constexpr double RockMeanRadius = 100.0;
double RockRadius(Vec3 d) {
  static const std::vector<Vec3> planes = [] {
    std::vector<Vec3> made;
    gen::Rng rng(2024);
    for (int k = 0; k < 9; ++k) {
      Vec3 p{rng.Uniform(-1, 1), rng.Uniform(-1, 1), rng.Uniform(-1, 1)};
      made.push_back(Normalize(p) * rng.Uniform(0.78, 0.9));
    }
    return made;
  }();
  double r = RockMeanRadius * (1.0 + 0.32 * gen::Fbm3(d.x * 1.1 + 3.1, d.y * 1.1 - 1.7, d.z * 1.1 + 0.4, 4, 0.5, 901));
  for (const Vec3& p : planes) {
    double pd = std::sqrt(Dot(p, p));
    double c = Dot(d, p) / pd;
    if (c > 0.15) r = SmoothMin(r, RockMeanRadius * pd / c, RockMeanRadius * 0.048);
  }
  return r;
}

MeshData MakeRock() { return CubeSphere(10, RockRadius, false); }

// CUEVA: the cave around the camera, mean radius about 2250 with lumps and
// hollows, never closer than about 1750 to its centre (the camera flies 500
// units from the centre with x up to 1024, the doubled rocks swing within
// about 1600); normals and faces turned inwards; 18 x 18 quads per cube
// face, 3888 faces, so cave and both rocks stay within the scene's 6550.
double CaveRadius(Vec3 d) {
  double n = gen::Fbm3(d.x * 1.6 + 7.3, d.y * 1.6 + 2.2, d.z * 1.6 - 5.1, 5, 0.55, 77);
  return 2250.0 + 1100.0 * n;
}

MeshData MakeCave() { return CubeSphere(18, CaveRadius, true); }

// PINCHO2: a ball of radius 110 with 32 spikes (12 long ones along the
// icosahedron's corners reaching 300, 20 shorter ones along its face
// centres reaching 250); 2040 faces, so two copies and the ball share a
// scene. Each spike has its own texture coordinates: around it, base to tip.
MeshData MakeSpikes() {
  MeshData m = UvSphere(110.0, 20, 2, 12);
  const double g = 1.6180339887498949;
  std::vector<Vec3> ico;
  for (double s1 : {-1.0, 1.0})
    for (double s2 : {-1.0, 1.0}) {
      ico.push_back(Vec3{0, s1, s2 * g});
      ico.push_back(Vec3{s1, s2 * g, 0});
      ico.push_back(Vec3{s2 * g, 0, s1});
    }
  struct Spike {
    Vec3 d;
    double base, tip;
  };
  std::vector<Spike> spikes;
  for (const Vec3& v : ico) spikes.push_back({Normalize(v), 30.0, 300.0});
  for (std::size_t a = 0; a < ico.size(); ++a)
    for (std::size_t b = a + 1; b < ico.size(); ++b)
      for (std::size_t c = b + 1; c < ico.size(); ++c) {
        auto edge = [&](const Vec3& p, const Vec3& q) { return std::fabs(std::sqrt(Dot(p - q, p - q)) - 2.0) < 1e-6; };
        if (edge(ico[a], ico[b]) && edge(ico[b], ico[c]) && edge(ico[a], ico[c]))
          spikes.push_back({Normalize(ico[a] + ico[b] + ico[c]), 24.0, 250.0});
      }
  const int K = 10;
  std::vector<Column> cols = gen::SeamColumns(K, 1);
  const double ss[3] = {0.0, 0.35, 0.7};
  for (const Spike& sp : spikes) {
    Vec3 up = std::fabs(sp.d.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    Vec3 e1 = Normalize(Cross(sp.d, up)), e2 = Cross(sp.d, e1);
    double start = 96.0, len = sp.tip - start;
    auto radiusAt = [&](double s) { return sp.base * gen::Pow(1.0 - s, 1.4); };
    int rings[3][K + 1];
    for (int ri = 0; ri < 3; ++ri) {
      double s = ss[ri];
      double rad = radiusAt(s);
      double slope = (radiusAt(s) - radiusAt(s + 0.05)) / (0.05 * len);  // radius lost per unit of length
      for (int c = 0; c <= K; ++c) {
        double ph = gen::TwoPi * cols[c].turn;
        Vec3 radial = e1 * gen::Cos(ph) + e2 * gen::Sin(ph);
        Vec3 p = sp.d * (start + s * len) + radial * rad;
        rings[ri][c] = m.Add(p, radial + sp.d * slope, cols[c].u, gen::RoundInt(255.0 * s));
      }
    }
    for (int c = 0; c < K; ++c) {
      double ph = gen::TwoPi * (cols[c].turn + 0.5 / K);
      Vec3 radial = e1 * gen::Cos(ph) + e2 * gen::Sin(ph);
      int tip = m.Add(sp.d * sp.tip, radial + sp.d * 0.6, (cols[c].u + cols[c + 1].u + 1) / 2, 255);
      m.Quad(rings[0][c], rings[0][c + 1], rings[1][c + 1], rings[1][c]);
      m.Quad(rings[1][c], rings[1][c + 1], rings[2][c + 1], rings[2][c]);
      m.Tri(rings[2][c], rings[2][c + 1], tip);
    }
  }
  m.OrientByNormals();
  return m;
}

}  // namespace

void GenObjects(EntryList& out) {
  out.push_back({"BOLA.3DN", gen::EncodeObject({MakeBall()})});
  out.push_back({"DISCO3.3DN", gen::EncodeObject({MakeDisc()})});
  out.push_back({"CUEVA.3DN", gen::EncodeObject({MakeCave()})});
  out.push_back({"ROCA2.3DN", gen::EncodeObject({MakeRock()})});
  out.push_back({"DONUT.3DN", gen::EncodeObject({MakeDonut()})});
  out.push_back({"PINCHO2.3DN", gen::EncodeObject({MakeSpikes()})});
}
