/*
 * Collects vertices and faces, makes the winding agree with the normals and writes the result as
 * bytes. Add returns the index that Tri and Quad take; OrientByNormals works only on the faces
 * present when it is called, so it belongs after the last one and before EncodeObject.
 */
#include "matter_mesh.h"

#include <cmath>
#include <cstring>

#include "gen_common.h"

namespace gen {

int MeshData::Add(Vec3 p, Vec3 n, int u, int v) {
  verts.push_back({p, Normalize(n), u, v});
  return static_cast<int>(verts.size()) - 1;
}

void MeshData::OrientByNormals() {
  for (auto& f : faces) {
    const MeshVert &a = verts[f[0]], &b = verts[f[1]], &c = verts[f[2]];
    Vec3 g = Cross(b.p - a.p, c.p - a.p);
    Vec3 n = a.n + b.n + c.n;
    // Swapping two corners reverses the cross product. A face with a zero product, such as one
    // without area, stays as it is.
    if (Dot(g, n) < 0) std::swap(f[1], f[2]);
  }
}

std::vector<Column> SeamColumns(int segments, int repeats) {
  // segments should be a multiple of repeats, or the ring stops short of a full turn. 12 segments
  // with 2 repeats give 2 * 7 = 14 columns; u is 128 at k = 3 and ends at 255, as 256 would not
  // fit the byte it is stored in.
  int per = segments / repeats;
  std::vector<Column> cols;
  for (int r = 0; r < repeats; ++r)
    for (int k = 0; k <= per; ++k)
      cols.push_back({static_cast<double>(r * per + k) / segments, k == per ? 255 : RoundInt(256.0 * k / per)});
  return cols;
}

namespace {

void Put16(std::vector<uint8_t>& o, int v) {
  o.push_back(static_cast<uint8_t>(v & 255));
  o.push_back(static_cast<uint8_t>((v >> 8) & 255));
}

void Put32(std::vector<uint8_t>& o, int32_t v) {
  // Shifting the unsigned value gives two's complement, low byte first: -2 becomes FE FF FF FF.
  uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) o.push_back(static_cast<uint8_t>((u >> (8 * k)) & 255));
}

}  // namespace

std::vector<uint8_t> EncodeObject(const std::vector<MeshData>& meshes) {
  std::vector<uint8_t> o = {'3', 'D', 'N'};
  Put16(o, static_cast<int>(meshes.size()));
  for (const MeshData& m : meshes) {
    // Counts and face indices keep only their low 16 bits, so a mesh can hold at most 65535
    // vertices and as many faces.
    Put16(o, static_cast<int>(m.verts.size()));
    Put16(o, static_cast<int>(m.faces.size()));
    for (const MeshVert& v : m.verts) {
      Put32(o, RoundInt(v.p.x));
      Put32(o, RoundInt(v.p.y));
      Put32(o, RoundInt(v.p.z));
      Put32(o, RoundInt(v.n.x * 65536.0));
      Put32(o, RoundInt(v.n.y * 65536.0));
      Put32(o, RoundInt(v.n.z * 65536.0));
      o.push_back(static_cast<uint8_t>(Clamp(v.u, 0, 255)));
      o.push_back(static_cast<uint8_t>(Clamp(v.v, 0, 255)));
    }
    for (const auto& f : m.faces) {
      // A face takes 16 bytes: four zeros, three 16-bit indices and six more zeros.
      Put32(o, 0);
      Put16(o, f[0]);
      Put16(o, f[1]);
      Put16(o, f[2]);
      for (int k = 0; k < 6; ++k) o.push_back(0);
    }
  }
  return o;
}

}  // namespace gen
