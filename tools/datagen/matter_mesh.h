// Building meshes for the 3DN objects: vertices with unit normals and u/v,
// triangles wound so that (b - a) x (c - a) points the way the normals do.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "gen_vector.h"

namespace gen {

struct MeshVert {
  Vec3 p, n;
  int u = 0, v = 0;
};

struct MeshData {
  std::vector<MeshVert> verts;
  std::vector<std::array<int, 3>> faces;
  int Add(Vec3 p, Vec3 n, int u, int v);
  void Tri(int a, int b, int c) { faces.push_back({a, b, c}); }
  // Two triangles a-b-c and a-c-d.
  void Quad(int a, int b, int c, int d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // Turns every face whose geometric normal disagrees with the mean of its
  // vertex normals, so the winding follows the normals.
  void OrientByNormals();
};

// The columns of a seam-duplicated ring of `segments` steps with the texture
// repeated `repeats` times around: each repeat has segments/repeats + 1
// columns, u running 0 .. 255, the last column of a repeat doubling the
// first of the next. angle in turns (0..1).
struct Column {
  double turn;
  int u;
};
std::vector<Column> SeamColumns(int segments, int repeats);

// The 3DN entry: "3DN", mesh count, then each mesh's counts, vertices
// (positions rounded, normals as 16.16 unit vectors, u, v) and faces.
std::vector<uint8_t> EncodeObject(const std::vector<MeshData>& meshes);

}  // namespace gen
