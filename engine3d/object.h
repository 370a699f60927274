// 3D objects: a chain of meshes, each with its own geometry arrays, transform
// and drawing settings, loaded from ".3DN" archive entries.
#pragma once
#include <bit>
#include <cstdint>
#include <string_view>

struct Mesh;
// An object is its first mesh; the others follow through the chain.
using Object3D = Mesh*;

static_assert(std::endian::native == std::endian::little, "the object records are little-endian");

// The eleven drawing modes (the renderer's dispatch).
enum DrawingMode : uint8_t {
  ModeDots = 0,
  ModeWire = 1,
  ModeFlat = 2,
  ModeGouraud = 3,
  ModeEnvMapped = 4,
  ModeTextured = 5,
  ModeTexturedFlat = 6,
  ModeTexturedGouraud = 7,
  ModeTexturedEnvLit = 8,
  ModeFlatMix = 9,
  ModeGouraudMix = 10,
};
constexpr int DrawingModeCount = 11;

// The limits of one mesh: each array is one block of at most 65535 bytes.
constexpr uint16_t MaxMeshVertices = 2520;
constexpr uint16_t MaxMeshFaces = 4095;

// Marks a vertex outside the mesh's depth range (ScreenVertex::sx).
constexpr int16_t OutsideDepth = -32767;

// 26 bytes, the same in the file and in memory.
#pragma pack(push, 1)
struct MeshVertex {
  int32_t x, y, z;     // position in object units
  int32_t nx, ny, nz;  // unit normal, 16.16 fixed point
  uint8_t u, v;        // texture column and row
};
#pragma pack(pop)
static_assert(sizeof(MeshVertex) == 26);

// One triangle. The file holds 16 bytes per face: 4 meaningless bytes where
// the texture handle goes, the indices a, b, c at offsets 4, 6, 8, and 6
// unread bytes. Aligned to 8, a face is 16 bytes with 4- and 8-byte pointers
// alike (the web edition's are 4).
struct alignas(8) MeshFace {
  const uint8_t* texture;  // set by SetTexture before a textured mode draws
  uint16_t a, b, c;
  uint16_t spare;
};
constexpr uint32_t FileFaceSize = 16;
static_assert(sizeof(MeshFace) == FileFaceSize, "faces are converted in place");

// Per vertex, rewritten by the renderer every frame; which fields are filled
// depends on the drawing mode.
struct ScreenVertex {
  uint8_t envU;   // light-map row
  uint8_t envV;   // light-map column
  int16_t shade;  // 1..253
  int16_t sx;     // OutsideDepth when outside nearZ..farZ
  int16_t sy;
  int16_t tu, tv; // texture coordinates handed to the fills
  int32_t depth;  // camera depth, rounded
};
static_assert(sizeof(ScreenVertex) == 16);

struct Mesh {
  int16_t meshCount;      // number of meshes; meaningful in the first only
  uint16_t vertexCount;
  uint16_t faceCount;
  double nearZ, farZ;
  double roll, pitch, yaw;  // degrees
  double posX, posY, posZ;
  double lastDepth;         // renderer scratch: the last vertex projected
  int16_t lastScreenX, lastScreenY;
  const uint8_t* shadeTable;  // LightSet
  const uint8_t* envMap;      // Texture used as light map
  const uint8_t* mixTable;    // TranspTable
  int16_t colour;             // -1: per-vertex shades
  uint8_t drawMode;
  MeshVertex* vertices;
  MeshFace* faces;
  ScreenVertex* screenVerts;
  Mesh* next;
};

// Appends ".3DN" when the name holds no ".". Answers false on a missing entry,
// a wrong magic, a mesh count of 0, a mesh over the limits above, a face index
// outside its vertex array, an entry shorter than its counts, or a lack of
// memory; object is then left as it was and nothing stays allocated.
bool LoadObject(Object3D& object, std::string_view name);
// Releases every mesh with its three arrays; the caller's handle is not cleared.
void FreeObject(Object3D object);
// A second object with its own mesh records and screenVerts, sharing the
// vertex and face arrays of the source.
bool CloneObject(Object3D source, Object3D& clone);
// Releases what CloneObject allocated, never the shared arrays.
void FreeClone(Object3D clone);
// The mesh at that position of the chain (0 = first), or nullptr.
Mesh* NthMesh(Object3D object, int index);
// The default settings for one mesh (index >= 0) or every mesh (-1):
// position (0, 0, 3000), angles 0, nearZ 50, farZ 100000, no tables,
// drawMode ModeFlat, colour -1.
void ResetMeshSettings(Object3D object, int16_t index);

// Applies fn to every mesh of the chain (index -1) or to the mesh NthMesh
// answers for index alone (nothing when the chain is shorter).
template <class Fn> void ForSelectedMeshes(Object3D object, int16_t index, Fn&& fn) {
  if (index == -1) {
    for (Mesh* m = object; m != nullptr; m = m->next) fn(*m);
  } else if (Mesh* m = NthMesh(object, index)) {
    fn(*m);
  }
}
