#include "support/box_mesh.h"

MeshData BoxMesh(int32_t h, int n) {
  MeshData m;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const uint16_t base = static_cast<uint16_t>(m.vertices.size());
      for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
          int32_t c[3];
          c[axis] = sign * h;
          c[(axis + 1) % 3] = -h + 2 * h * i / n;
          c[(axis + 2) % 3] = -h + 2 * h * j / n;
          int32_t nv[3] = {0, 0, 0};
          nv[axis] = sign * 65536;
          m.vertices.push_back(MeshVertex{c[0], c[1], c[2], nv[0], nv[1], nv[2], static_cast<uint8_t>(i * 8),
                                          static_cast<uint8_t>(j * 8)});
        }
      }
      const auto at = [&](int a, int b) { return static_cast<uint16_t>(base + a * (n + 1) + b); };
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          const uint16_t p = at(i, j), q = at(i + 1, j), r = at(i + 1, j + 1), s = at(i, j + 1);
          m.faces.push_back({p, q, r});
          m.faces.push_back({p, r, s});
          m.faces.push_back({p, r, q});
          m.faces.push_back({p, s, r});
        }
      }
    }
  }
  return m;
}

MeshData SquareMesh(int32_t h) {
  MeshData m;
  for (int32_t y : {-h, h})
    for (int32_t x : {-h, h})
      m.vertices.push_back(MeshVertex{x, y, 0, 0, 0, -65536, static_cast<uint8_t>(x > 0 ? 255 : 0),
                                      static_cast<uint8_t>(y > 0 ? 255 : 0)});
  m.faces = {{0, 1, 3}, {0, 3, 2}, {0, 3, 1}, {0, 2, 3}};
  return m;
}
