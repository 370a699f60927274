// The collect phase: per-vertex transform, projection, lighting and texture
// coordinates, then the face tests and the append to the face list.
#include <cstdint>

#include "engine3d/scene.h"
#include "engine3d/scene_probe.h"

namespace {

// What the vertex pass computes and stores for each drawing mode.
struct VertexWork {
  bool normal;   // rotate the vertex normal
  bool shade;    // light it
  bool envTex;   // light-map coordinates as tu, tv
  bool envUV;    // light-map coordinates as envU, envV
  bool vertexUV; // the vertex's own u, v as tu, tv
};

// Indexed by drawMode, so the rows must keep the order of DrawingMode. envTex and vertexUV both
// write tu and tv, so no row sets the two together.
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

// Wraps instead of clamping: 40000 becomes -25536.
int16_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// The low 16 bits of a rounded projection plus the centre; the sum wraps
// rather than overflowing near the top of the 32-bit range.
int16_t PlusCentre(int32_t v, int16_t centre) {
  // A sum past the 16-bit range wraps to the other side: 32767 + 160 is stored as -32609.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(centre)));
}

// Two vertices at a time: each lane does exactly the scalar operations, in
// the same order, so the results are those of one vertex at a time.
typedef double Pair __attribute__((vector_size(16)));

struct PairVec {
  Pair x, y, z;
};

// The brackets fix the order of the additions; another grouping could round differently.
inline Pair Row(const Mat3& a, int row, const PairVec& v) {
  return (a.m[row][0] * v.x + a.m[row][1] * v.y) + a.m[row][2] * v.z;
}
inline Pair Dot(const Vec3& a, const PairVec& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

// What stays constant over one mesh, gathered once before its vertex loop. k is built from the
// negated camera angles and m from the mesh's angles.
struct VertexFrame {
  VertexWork work;
  Mat3 k, m;
  double nearZ, farZ, focal, posX, posY, posZ, ambient;
  Vec3 cam;
  SceneLight l0, l1;
  int32_t mapCentre;
};

// Transforms, projects and lights vertices in[0] and in[1] (the same vertex
// twice for a last odd one) and stores the first `lanes` of them.
inline void TransformPair(const VertexFrame& f, const MeshVertex* in[2], ScreenVertex* out[2], int lanes,
                          double& lastD) {
  const MeshVertex &a = *in[0], &b = *in[1];
  const PairVec p{Pair{static_cast<double>(a.x), static_cast<double>(b.x)},
                  Pair{static_cast<double>(a.y), static_cast<double>(b.y)},
                  Pair{static_cast<double>(a.z), static_cast<double>(b.z)}};
  // The vertex is rotated by the mesh's angles, moved to the mesh's position, taken relative to
  // the camera and last turned by k, whose row 2 gives the depth.
  const PairVec q{Row(f.m, 0, p), Row(f.m, 1, p), Row(f.m, 2, p)};
  const PairVec w{(q.x + f.posX) - f.cam.x, (q.y + f.posY) - f.cam.y, (q.z + f.posZ) - f.cam.z};
  const Pair d = Row(f.k, 2, w);
  // Computed for every lane; used only where the depth is inside the range.
  const Pair px = Row(f.k, 0, w) * f.focal / d;
  const Pair py = Row(f.k, 1, w) * f.focal / d;
  PairVec n{};
  Pair level{};
  if (f.work.normal) {
    // Dividing by 65536 undoes the 16.16 fixed point, so a stored 65536 is 1.0. Normals are
    // directions, so they are rotated but not moved.
    const PairVec raw{Pair{static_cast<double>(a.nx), static_cast<double>(b.nx)} / 65536.0,
                      Pair{static_cast<double>(a.ny), static_cast<double>(b.ny)} / 65536.0,
                      Pair{static_cast<double>(a.nz), static_cast<double>(b.nz)} / 65536.0};
    n = PairVec{Row(f.m, 0, raw), Row(f.m, 1, raw), Row(f.m, 2, raw)};
    if (f.work.shade) {
      // Adding to a zero pair spreads the one ambient value over both lanes.
      level = Pair{} + f.ambient;
      // With ambient 80, a normal along the light's direction reaches 80 + 128 = 208, and one
      // pointing the other way -48, which is raised to MinShade below.
      if (f.l0.active) level = Dot(f.l0.direction, n) * LightScale + level;
      if (f.l1.active) level = Dot(f.l1.direction, n) * LightScale + level;
    }
  }
  for (int j = 0; j < lanes; ++j) {
    const MeshVertex& v = *in[j];
    ScreenVertex& s = *out[j];
    // Both limits are exclusive: with nearZ 50, a depth of exactly 50 counts as outside.
    if (f.nearZ < d[j] && d[j] < f.farZ) {
      // With focal 512, a camera-space x of 100 at depth 1000 projects to 51.2, so sx is 51 + 160
      // = 211.
      s.sx = PlusCentre(RoundToInt(px[j]), ProjectionCentreX);
      s.sy = PlusCentre(RoundToInt(py[j]), ProjectionCentreY);
    } else {
      // sy keeps its old value here; ListFaces tests sx first and drops the face before it looks
      // at sy.
      s.sx = OutsideDepth;
    }
    s.depth = RoundToInt(d[j]);
    // Each stored lane overwrites this, so after the last call it holds the unrounded depth of the
    // mesh's final vertex.
    lastD = d[j];
    if (f.work.normal) {
      if (f.work.shade) {
        int32_t shade = RoundToInt(level[j]);
        if (shade < MinShade) shade = MinShade;
        if (shade > MaxShade) shade = MaxShade;
        s.shade = static_cast<int16_t>(shade);
      }
      if (f.work.envTex || f.work.envUV) {
        // With the centre at 127, a component of -1 maps to 0 and one of 1 to 254, so a unit
        // normal fits the byte fields.
        const int32_t eu = RoundToInt(n.x[j] * LightMapScale) + f.mapCentre;
        const int32_t ev = RoundToInt(n.y[j] * LightMapScale) + f.mapCentre;
        if (f.work.envTex) {
          s.tu = Low16(eu);
          s.tv = Low16(ev);
        } else {
          s.envU = static_cast<uint8_t>(eu);
          s.envV = static_cast<uint8_t>(ev);
        }
      }
    }
    if (f.work.vertexUV) {
      s.tu = v.u;
      s.tv = v.v;
    }
  }
}

void TransformVertices(const Scene& scene, Mesh& mesh) {
  VertexFrame f;
  // The table is indexed without a check here; ListFaces calls this only for modes below
  // DrawingModeCount.
  f.work = WorkOfMode[mesh.drawMode];
  f.k = RotationMatrix(-scene.cameraAngles.x * DegToRad, -scene.cameraAngles.y * DegToRad,
                       -scene.cameraAngles.z * DegToRad);
  f.m = RotationMatrix(mesh.roll * DegToRad, mesh.pitch * DegToRad, mesh.yaw * DegToRad);
  f.nearZ = mesh.nearZ;
  f.farZ = mesh.farZ;
  f.focal = scene.focal;
  f.posX = mesh.posX;
  f.posY = mesh.posY;
  f.posZ = mesh.posZ;
  f.cam = scene.cameraPos;
  f.l0 = scene.lights[0];
  f.l1 = scene.lights[1];
  f.ambient = scene.ambient;
  f.mapCentre = LightMapCentre;

  const MeshVertex* in = mesh.vertices;
  ScreenVertex* out = mesh.screenVerts;
  const uint32_t count = mesh.vertexCount;
  double lastD = 0.0;
  uint32_t i = 0;
  // Written as i + 2 <= count because count - 1 would wrap for an empty mesh.
  for (; i + 2 <= count; i += 2) {
    const MeshVertex* pin[2] = {&in[i], &in[i + 1]};
    ScreenVertex* pout[2] = {&out[i], &out[i + 1]};
    TransformPair(f, pin, pout, 2, lastD);
  }
  if (i < count) {
    // Repeating the vertex keeps the second lane's read inside the array, and a lane count of 1
    // keeps its result from being stored.
    const MeshVertex* pin[2] = {&in[i], &in[i]};
    ScreenVertex* pout[2] = {&out[i], &out[i]};
    TransformPair(f, pin, pout, 1, lastD);
  }
  // An empty mesh has no last vertex and keeps the values it had.
  if (count > 0) {
    const ScreenVertex& last = out[count - 1];
    mesh.lastDepth = lastD;
    mesh.lastScreenX = last.sx;
    mesh.lastScreenY = last.sy;
  }
}

// A negative value turns into a large unsigned one, so a single comparison covers both ends: -1
// becomes 65535.
bool Outside(int16_t v, uint16_t limit) { return static_cast<uint16_t>(v) > limit; }

void ReportMesh(const Scene& scene, const Mesh& mesh, uint16_t listedBefore, bool listed) {
  MeshAddedRecord r;
  r.scene = &scene;
  r.mesh = &mesh;
  r.posX = mesh.posX, r.posY = mesh.posY, r.posZ = mesh.posZ;
  r.roll = mesh.roll, r.pitch = mesh.pitch, r.yaw = mesh.yaw;
  r.drawMode = mesh.drawMode;
  r.colour = mesh.colour;
  r.shadeTable = mesh.shadeTable;
  r.envMap = mesh.envMap;
  r.mixTable = mesh.mixTable;
  // Textures are set per face; the record takes the first face's to stand for the mesh.
  r.texture = mesh.faceCount > 0 ? mesh.faces[0].texture : nullptr;
  // A refused mesh adds no entries, so this is 0 whenever listed is false.
  r.facesListed = static_cast<uint16_t>(scene.listCount - listedBefore);
  r.listed = listed;
  ActiveSceneProbe.meshAdded(r);
}

bool ListFaces(Scene& scene, Mesh& mesh) {
  // A mode of 11 or more would read past WorkOfMode, so the vertex pass is skipped and the face
  // tests work on what screenVerts already held.
  if (mesh.drawMode < DrawingModeCount) TransformVertices(scene, mesh);

  // Counts every face before any is culled, so the loop needs no bounds test. With 6000 of 6550
  // entries used, a mesh of 600 faces is refused even if most of them face away.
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
    // One vertex outside the depth range drops the whole face, as it has no valid projection;
    // faces are not clipped.
    if (v1.sx == OutsideDepth || v2.sx == OutsideDepth || v3.sx == OutsideDepth) continue;
    // The sum orders faces just as the average depth would, without a division. Unsigned addition
    // makes an overflow wrap instead of being undefined.
    const int32_t key = static_cast<int32_t>(static_cast<uint32_t>(v1.depth) +
                                             static_cast<uint32_t>(v2.depth) +
                                             static_cast<uint32_t>(v3.depth));
    // All three x values must miss 0..319 for the face to go, so one with a single vertex at x 10
    // stays. The y test works alike for 0..199.
    if (Outside(v1.sx, 319) && Outside(v2.sx, 319) && Outside(v3.sx, 319)) continue;
    if (Outside(v1.sy, 199) && Outside(v2.sy, 199) && Outside(v3.sy, 199)) continue;
    // Three equal sy values leave a face without height.
    if (v1.sy == v2.sy && v2.sy == v3.sy) continue;
    // Cutting the differences to 16 bits keeps each product within 2^30, so the 32-bit comparison
    // below cannot overflow.
    const int32_t ax = static_cast<int16_t>(v2.sx - v1.sx), ay = static_cast<int16_t>(v2.sy - v1.sy);
    const int32_t bx = static_cast<int16_t>(v3.sx - v1.sx), by = static_cast<int16_t>(v3.sy - v1.sy);
    // The winding on screen decides: (0,0), (0,10), (10,0) gives 0 < 100 and is kept, while
    // swapping the last two vertices gives 100 < 0 and drops it. Vertices on one line give equal
    // products and are dropped too.
    if (!(ax * by < ay * bx)) continue;
    list[n].key = key;
    list[n].faceIndex = static_cast<uint16_t>(f);
    // The entry points at the mesh instead of copying it, so the mesh must outlive the list.
    list[n].mesh = &mesh;
    ++n;
  }
  // The capacity test above bounds n by the 16-bit listCapacity, so the cast loses nothing.
  scene.listCount = static_cast<uint16_t>(n);
  return true;
}

bool CollectMesh(Scene& scene, Mesh& mesh) {
  if (ActiveSceneProbe.meshAdded == nullptr) [[likely]]
    return ListFaces(scene, mesh);
  // Taken before the faces are listed, since ReportMesh derives the number added from the
  // difference.
  const uint16_t before = scene.listCount;
  const bool listed = ListFaces(scene, mesh);
  ReportMesh(scene, mesh, before, listed);
  return listed;
}

}  // namespace

bool AddMesh(Scene& scene, Object3D object, int16_t index) {
  Mesh* mesh = NthMesh(object, index);
  if (mesh == nullptr) return false;
  return CollectMesh(scene, *mesh);
}

bool AddObject(Scene& scene, Object3D object) {
  for (Mesh* m = object; m != nullptr; m = m->next) {
    // Faces of the meshes collected before the failure stay in the list.
    if (!CollectMesh(scene, *m)) return false;
    if (Mesh* next = m->next) {
      // Written into the next record before its turn comes, so the first mesh's placement passes
      // down the whole chain and replaces what the later meshes held, also for a later AddMesh.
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
