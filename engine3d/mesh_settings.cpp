/*
 * Each function wraps one change in a lambda and leaves the choice of meshes to ForSelectedMeshes,
 * so the index rule lives in one place. Most settings are values or pointers in the mesh record
 * and stay private to a clone. Texture handles, positions and texture coordinates lie in the face
 * and vertex arrays, so changing them on a clone changes its source as well.
 */
#include "engine3d/mesh_settings.h"

#include "engine3d/vecmath.h"

void SetDrawMode(Object3D object, int16_t index, uint8_t mode) {
  ForSelectedMeshes(object, index, [mode](Mesh& m) { m.drawMode = mode; });
}

void SetTexture(Object3D object, int16_t index, const uint8_t* texture) {
  ForSelectedMeshes(object, index, [texture](Mesh& m) {
    for (uint32_t i = 0; i < m.faceCount; ++i) m.faces[i].texture = texture;
  });
}

void SetShadeTable(Object3D object, int16_t index, const uint8_t* lightSet) {
  ForSelectedMeshes(object, index, [lightSet](Mesh& m) { m.shadeTable = lightSet; });
}

void SetEnvMap(Object3D object, int16_t index, const uint8_t* texture) {
  ForSelectedMeshes(object, index, [texture](Mesh& m) { m.envMap = texture; });
}

void SetMixTable(Object3D object, int16_t index, const uint8_t* transpTable) {
  ForSelectedMeshes(object, index, [transpTable](Mesh& m) { m.mixTable = transpTable; });
}

void SetColour(Object3D object, int16_t index, int16_t colour) {
  ForSelectedMeshes(object, index, [colour](Mesh& m) { m.colour = colour; });
}

// The rounded result replaces the coordinate, so lost precision does not come back: 3 at factor
// 0.1 becomes 0, and a later factor of 10 leaves it 0.
void ScaleMesh(Object3D object, int16_t index, double factor) {
  ForSelectedMeshes(object, index, [factor](Mesh& m) {
    for (uint32_t i = 0; i < m.vertexCount; ++i) {
      MeshVertex& v = m.vertices[i];
      v.x = RoundToInt(v.x * factor);
      v.y = RoundToInt(v.y * factor);
      v.z = RoundToInt(v.z * factor);
    }
  });
}

void ShrinkMesh(Object3D object, int16_t index, double divisor) {
  ForSelectedMeshes(object, index, [divisor](Mesh& m) {
    for (uint32_t i = 0; i < m.vertexCount; ++i) {
      MeshVertex& v = m.vertices[i];
      v.x = RoundToInt(v.x / divisor);
      v.y = RoundToInt(v.y / divisor);
      v.z = RoundToInt(v.z / divisor);
    }
  });
}

void ShrinkTexCoords(Object3D object, int16_t index, double divisor) {
  ForSelectedMeshes(object, index, [divisor](Mesh& m) {
    for (uint32_t i = 0; i < m.vertexCount; ++i) {
      MeshVertex& v = m.vertices[i];
      // The cast keeps the low byte, so a divisor below 1 can wrap: 200 / 0.5 is 400, stored as
      // 144.
      v.u = static_cast<uint8_t>(RoundToInt(v.u / divisor));
      v.v = static_cast<uint8_t>(RoundToInt(v.v / divisor));
    }
  });
}
