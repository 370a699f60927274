// The collect phase: per-vertex transform, projection, lighting and texture
// coordinates, then the face tests and the append to the face list.
#include <cstdint>

#include "engine3d/scene.h"

namespace {

// What the vertex pass computes and stores for each drawing mode.
struct VertexWork {
  bool normal;   // rotate the vertex normal
  bool shade;    // light it
  bool envTex;   // light-map coordinates as tu, tv
  bool envUV;    // light-map coordinates as envU, envV
  bool vertexUV; // the vertex's own u, v as tu, tv
};

constexpr VertexWork WorkOfMode[DrawingModeCount] = {
    {true, true, false, false, false},   // ModeDots
    {true, true, false, false, false},   // ModeWire
    {true, true, false, false, false},   // ModeFlat
    {true, true, false, false, false},   // ModeGouraud
    {true, false, true, false, false},   // ModeEnvMapped
    {false, false, false, false, true},  // ModeTextured
    {true, true, false, false, true},    // ModeTexturedFlat
    {true, true, false, false, true},    // ModeTexturedGouraud
    {true, false, false, true, true},    // ModeTexturedEnvLit
    {true, true, false, false, false},   // ModeFlatMix
    {true, true, false, false, false},   // ModeGouraudMix
};

int16_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// The low 16 bits of a rounded projection plus the centre; the sum wraps
// rather than overflowing near the top of the 32-bit range.
int16_t PlusCentre(int32_t v, int16_t centre) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(centre)));
}

void TransformVertices(const Scene& scene, Mesh& mesh) {
  const VertexWork work = WorkOfMode[mesh.drawMode];
  const Mat3 k = RotationMatrix(-scene.cameraAngles.x * DegToRad, -scene.cameraAngles.y * DegToRad,
                                -scene.cameraAngles.z * DegToRad);
  const Mat3 m = RotationMatrix(mesh.roll * DegToRad, mesh.pitch * DegToRad, mesh.yaw * DegToRad);
  const double nearZ = mesh.nearZ, farZ = mesh.farZ, focal = scene.focal;
  const double posX = mesh.posX, posY = mesh.posY, posZ = mesh.posZ;
  const Vec3 cam = scene.cameraPos;
  const SceneLight l0 = scene.lights[0], l1 = scene.lights[1];
  const double ambient = scene.ambient;
  const int32_t mapCentre = LightMapCentre;

  const MeshVertex* in = mesh.vertices;
  ScreenVertex* out = mesh.screenVerts;
  const uint32_t count = mesh.vertexCount;
  double lastD = 0.0;
  for (uint32_t i = 0; i < count; ++i) {
    const MeshVertex& v = in[i];
    ScreenVertex& s = out[i];

    const Vec3 q = MatTimesVec(m, Vec3{static_cast<double>(v.x), static_cast<double>(v.y),
                                       static_cast<double>(v.z)});
    const Vec3 w{(q.x + posX) - cam.x, (q.y + posY) - cam.y, (q.z + posZ) - cam.z};
    const double d = RowDot(k, 2, w);
    if (nearZ < d && d < farZ) {
      s.sx = PlusCentre(RoundToInt(RowDot(k, 0, w) * focal / d), ProjectionCentreX);
      s.sy = PlusCentre(RoundToInt(RowDot(k, 1, w) * focal / d), ProjectionCentreY);
    } else {
      s.sx = OutsideDepth;
    }
    s.depth = RoundToInt(d);
    lastD = d;

    if (work.normal) {
      const Vec3 n = MatTimesVec(m, Vec3{v.nx / 65536.0, v.ny / 65536.0, v.nz / 65536.0});
      if (work.shade) {
        double level = ambient;
        if (l0.active) level = VecDot(l0.direction, n) * LightScale + level;
        if (l1.active) level = VecDot(l1.direction, n) * LightScale + level;
        int32_t shade = RoundToInt(level);
        if (shade < MinShade) shade = MinShade;
        if (shade > MaxShade) shade = MaxShade;
        s.shade = static_cast<int16_t>(shade);
      }
      if (work.envTex || work.envUV) {
        const int32_t eu = RoundToInt(n.x * LightMapScale) + mapCentre;
        const int32_t ev = RoundToInt(n.y * LightMapScale) + mapCentre;
        if (work.envTex) {
          s.tu = Low16(eu);
          s.tv = Low16(ev);
        } else {
          s.envU = static_cast<uint8_t>(eu);
          s.envV = static_cast<uint8_t>(ev);
        }
      }
    }
    if (work.vertexUV) {
      s.tu = v.u;
      s.tv = v.v;
    }
  }
  if (count > 0) {
    const ScreenVertex& last = out[count - 1];
    mesh.lastDepth = lastD;
    mesh.lastScreenX = last.sx;
    mesh.lastScreenY = last.sy;
  }
}

bool Outside(int16_t v, uint16_t limit) { return static_cast<uint16_t>(v) > limit; }

bool CollectMesh(Scene& scene, Mesh& mesh) {
  if (mesh.drawMode < DrawingModeCount) TransformVertices(scene, mesh);

  if (static_cast<uint32_t>(scene.listCount) + mesh.faceCount > scene.listCapacity) return false;
  if (mesh.faceCount == 0) return true;

  const ScreenVertex* sv = mesh.screenVerts;
  const MeshFace* faces = mesh.faces;
  FaceRef* list = scene.faceList;
  uint32_t n = scene.listCount;
  for (uint32_t f = 0; f < mesh.faceCount; ++f) {
    const ScreenVertex& v1 = sv[faces[f].a];
    const ScreenVertex& v2 = sv[faces[f].b];
    const ScreenVertex& v3 = sv[faces[f].c];
    if (v1.sx == OutsideDepth || v2.sx == OutsideDepth || v3.sx == OutsideDepth) continue;
    const int32_t key = static_cast<int32_t>(static_cast<uint32_t>(v1.depth) +
                                             static_cast<uint32_t>(v2.depth) +
                                             static_cast<uint32_t>(v3.depth));
    if (Outside(v1.sx, 319) && Outside(v2.sx, 319) && Outside(v3.sx, 319)) continue;
    if (Outside(v1.sy, 199) && Outside(v2.sy, 199) && Outside(v3.sy, 199)) continue;
    if (v1.sy == v2.sy && v2.sy == v3.sy) continue;
    const int32_t ax = static_cast<int16_t>(v2.sx - v1.sx), ay = static_cast<int16_t>(v2.sy - v1.sy);
    const int32_t bx = static_cast<int16_t>(v3.sx - v1.sx), by = static_cast<int16_t>(v3.sy - v1.sy);
    if (!(ax * by < ay * bx)) continue;
    list[n].key = key;
    list[n].faceIndex = static_cast<uint16_t>(f);
    list[n].mesh = &mesh;
    ++n;
  }
  scene.listCount = static_cast<uint16_t>(n);
  return true;
}

}  // namespace

bool AddMesh(Scene& scene, Object3D object, int16_t index) {
  Mesh* mesh = NthMesh(object, index);
  if (mesh == nullptr) return false;
  return CollectMesh(scene, *mesh);
}

bool AddObject(Scene& scene, Object3D object) {
  for (Mesh* m = object; m != nullptr; m = m->next) {
    if (!CollectMesh(scene, *m)) return false;
    if (Mesh* next = m->next) {
      next->roll = m->roll;
      next->pitch = m->pitch;
      next->yaw = m->yaw;
      next->posX = m->posX;
      next->posY = m->posY;
      next->posZ = m->posZ;
    }
  }
  return true;
}
