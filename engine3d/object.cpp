/*
 * Loads, clones and releases chains of meshes. LoadObject links each record into the chain as soon
 * as it is allocated, so one call to ReleaseChain undoes a load at whatever point it stops. A
 * clone gets its own records and screen vertices but points at the source's geometry, so the
 * source must outlive it. FreeObject and FreeClone differ only in the flag that says whether the
 * geometry goes too.
 */
#include "engine3d/object.h"

#include <cstring>
#include <string>

#include "data/archive.h"
#include "data/memory.h"

namespace {

constexpr uint32_t VertexBytes(uint32_t n) { return n * sizeof(MeshVertex); }
constexpr uint32_t FaceBytes(uint32_t n) { return n * sizeof(MeshFace); }
constexpr uint32_t ScreenBytes(uint32_t n) { return n * sizeof(ScreenVertex); }

// Touches neither the counts, the arrays nor the chain link, so it can run on a mesh in use.
void DefaultSettings(Mesh& m) {
  m.posX = 0.0;
  m.posY = 0.0;
  m.posZ = 3000.0;
  m.roll = 0.0;
  m.pitch = 0.0;
  m.yaw = 0.0;
  m.nearZ = 50.0;
  m.farZ = 100000.0;
  m.shadeTable = nullptr;
  m.envMap = nullptr;
  m.mixTable = nullptr;
  m.drawMode = ModeFlat;
  m.colour = -1;
}

// Releases a chain's arrays and records, the arrays of every mesh first, then
// the records from the last to the first. With shared false only screenVerts
// is released (the arrays belong to the source of a clone).
void ReleaseChain(Mesh* first, bool shared) {
  uint32_t count = 0;
  for (Mesh* m = first; m != nullptr; m = m->next) {
    // FreeBlock is told the size, so the counts must still be those the arrays were allocated
    // with.
    FreeBlock(m->screenVerts, ScreenBytes(m->vertexCount));
    if (shared) {
      FreeBlock(m->faces, FaceBytes(m->faceCount));
      FreeBlock(m->vertices, VertexBytes(m->vertexCount));
    }
    ++count;
  }
  // The links run forward only, so each pass walks from the head to the last record still held;
  // three meshes take 2, 1 and 0 steps.
  while (count > 0) {
    Mesh* m = first;
    for (uint32_t i = 1; i < count; ++i) m = m->next;
    FreeBlock(m, sizeof(Mesh));
    --count;
  }
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The face records arrive as 16 file bytes each in the face array; turn each
// into a MeshFace where it lies. False when an index is outside the vertices.
bool ConvertFaces(Mesh& m) {
  auto* raw = reinterpret_cast<uint8_t*>(m.faces);
  bool inside = true;
  for (uint32_t i = 0; i < m.faceCount; ++i) {
    uint8_t rec[FileFaceSize];
    // Copied out first because the MeshFace is written over the same 16 bytes; with 8-byte
    // pointers its texture field alone covers offsets 4 to 7, where a and b lie.
    std::memcpy(rec, raw + i * FileFaceSize, FileFaceSize);
    MeshFace face{};
    face.texture = nullptr;
    face.a = Le16(rec + 4);
    face.b = Le16(rec + 6);
    face.c = Le16(rec + 8);
    face.spare = 0;
    m.faces[i] = face;
    // An index equal to the count is already outside: with 10 vertices the largest valid one is 9.
    if (face.a >= m.vertexCount || face.b >= m.vertexCount || face.c >= m.vertexCount) inside = false;
  }
  return inside;
}

}  // namespace

bool LoadObject(Object3D& object, std::string_view name) {
  std::string entry(name);
  if (entry.find('.') == std::string::npos) entry += ".3DN";
  ArchiveFile f;
  if (OpenEntry(f, entry) != EntryOpened) return false;

  const uint32_t size = EntrySize(f);
  Mesh* first = nullptr;
  // Works from any point of the load: before the first mesh the chain is null and only the entry
  // is closed.
  auto refuse = [&]() {
    CloseEntry(f);
    ReleaseChain(first, true);
    return false;
  };

  uint8_t header[5];
  if (size < sizeof header) return refuse();
  ReadEntry(f, header, sizeof header);
  if (std::memcmp(header, "3DN", 3) != 0) return refuse();
  const uint16_t meshCount = Le16(header + 3);
  if (meshCount == 0) return refuse();
  uint32_t pos = sizeof header;

  Mesh* last = nullptr;
  for (uint32_t k = 0; k < meshCount; ++k) {
    Mesh* m = nullptr;
    // A refusal before the arrays exist reads this record's pointers and counts, so the load
    // relies on GetBlock handing out zero-filled blocks.
    if (!GetBlock(m, sizeof(Mesh))) return refuse();
    if (first == nullptr) first = m;
    else last->next = m;
    last = m;
    m->next = nullptr;

    uint8_t counts[4];
    // pos counts the bytes read and never passes size, so the subtraction cannot wrap.
    if (size - pos < sizeof counts) return refuse();
    ReadEntry(f, counts, sizeof counts);
    pos += sizeof counts;
    const uint16_t v = Le16(counts), n = Le16(counts + 2);
    // At the limits the vertices take 2520 * 26 and the faces 4095 * 16 bytes, both 65520, so the
    // 16-bit casts in the reads below lose nothing.
    if (v > MaxMeshVertices || n > MaxMeshFaces) return refuse();
    const uint32_t body = VertexBytes(v) + n * FileFaceSize;
    if (size - pos < body) return refuse();

    // Counts go in only with their arrays, so a refusal releases exactly
    // what was allocated.
    if (!GetBlock(m->screenVerts, ScreenBytes(v))) return refuse();
    m->vertexCount = v;
    if (!GetBlock(m->vertices, VertexBytes(v))) return refuse();
    if (!GetBlock(m->faces, FaceBytes(n))) return refuse();
    m->faceCount = n;

    ReadEntry(f, m->vertices, static_cast<uint16_t>(VertexBytes(v)));
    ReadEntry(f, m->faces, static_cast<uint16_t>(n * FileFaceSize));
    pos += body;
    if (!ConvertFaces(*m)) return refuse();
    DefaultSettings(*m);
  }

  CloseEntry(f);
  first->meshCount = static_cast<int16_t>(meshCount);
  object = first;
  return true;
}

void FreeObject(Object3D object) { ReleaseChain(object, true); }

bool CloneObject(Object3D source, Object3D& clone) {
  Mesh* first = nullptr;
  Mesh* last = nullptr;
  for (Mesh* s = source; s != nullptr; s = s->next) {
    Mesh* m = nullptr;
    if (!GetBlock(m, sizeof(Mesh))) {
      ReleaseChain(first, false);
      return false;
    }
    *m = *s;
    m->next = nullptr;
    // The copied pointer still names the source's array; clearing it keeps a release after a
    // failed allocation away from that array.
    m->screenVerts = nullptr;
    if (first == nullptr) first = m;
    else last->next = m;
    last = m;
    if (!GetBlock(m->screenVerts, ScreenBytes(m->vertexCount))) {
      ReleaseChain(first, false);
      return false;
    }
  }
  // A null source skips the loop and gives a null clone with true.
  clone = first;
  return true;
}

void FreeClone(Object3D clone) { ReleaseChain(clone, false); }

Mesh* NthMesh(Object3D object, int index) {
  if (index < 0) return nullptr;
  Mesh* m = object;
  for (int i = 0; i < index && m != nullptr; ++i) m = m->next;
  return m;
}

void ResetMeshSettings(Object3D object, int16_t index) {
  ForSelectedMeshes(object, index, [](Mesh& m) { DefaultSettings(m); });
}
