// 3D objects (".3DN"): the mesh chain with its counts, vertices and faces.
// Whatever loads keeps its indices inside its vertices and is drawn in every
// drawing mode from a few camera places; whatever is refused leaves nothing
// allocated. A clone is made and drawn too.
#include <cmath>
#include <cstring>

#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "engine3d/scene.h"
#include "harness.h"

namespace {
// Faces drawn per mesh and mode, so that big objects stay quick to fuzz.
constexpr uint16_t DrawnFaces = 96;

// Fills the table once with the top byte of a 32-bit product that wraps, so entry 1 is 158 and
// entry 2 is 60; the same block then serves as texture, shade table, light map and mix table.
uint8_t* Table() {
  static uint8_t* table = [] {
    auto* t = new uint8_t[65536];
    for (uint32_t i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    return t;
  }();
  return table;
}

Scene& TheScene() {
  static Scene* scene = [] {
    auto* s = new Scene;
    if (!CreateScene(*s, SceneCapacity)) Fault("no scene");
    return s;
  }();
  return *scene;
}

void Draw(Object3D object, Choices& c) {
  Scene& scene = TheScene();
  SetTexture(object, -1, Table());
  SetShadeTable(object, -1, Table());
  SetEnvMap(object, -1, Table());
  SetMixTable(object, -1, Table());
  int meshes = 0;
  uint16_t saved[8] = {};
  for (Mesh* m = object; m != nullptr && meshes < 8; m = m->next, ++meshes) {
    saved[meshes] = m->faceCount;
    // The cut is made in the loaded meshes themselves, so the counts are put back at the end for
    // the cloning and freeing that follow; meshes after the eighth keep their full count.
    if (m->faceCount > DrawnFaces) m->faceCount = DrawnFaces;
  }
  for (uint8_t mode = 0; mode <= DrawingModeCount; ++mode) {
    SetDrawMode(object, -1, mode);
    SetColour(object, -1, mode % 3 == 0 ? int16_t{-1} : static_cast<int16_t>(c.Next(256)));
    object->posZ = 200.0 + c.Next(6000);
    object->roll = c.Next(360);
    object->pitch = c.Next(360);
    object->yaw = c.Next(360);
    scene.cameraAngles = Vec3{static_cast<double>(c.Next(360)), 0.0, 0.0};
    if (mode % 4 == 0) {
      const int16_t light = AddLight(scene);
      // The second point has y fixed at 1, with x from -1 to 1 and z from -2 to 2, so it never
      // falls on the first.
      AimLight(scene, light, Vec3{0.0, 0.0, 0.0},
               Vec3{static_cast<double>(c.Next(3)) - 1.0, 1.0, static_cast<double>(c.Next(5)) - 2.0});
    }
    AddObject(scene, object);
    DrawScene(scene, true);
  }
  // The scene outlives this call, so lights left in these slots would carry over to the next
  // object.
  RemoveLight(scene, 0);
  RemoveLight(scene, 1);
  meshes = 0;
  for (Mesh* m = object; m != nullptr && meshes < 8; m = m->next, ++meshes) m->faceCount = saved[meshes];
}

void Load(const char* name, Choices& c) {
  const uint32_t blocks = BlocksInUse();
  Object3D object = nullptr;
  if (!LoadObject(object, name)) {
    FUZZ_CHECK(object == nullptr && BlocksInUse() == blocks);
    return;
  }
  int count = 0;
  for (Mesh* m = object; m != nullptr; m = m->next, ++count) {
    FUZZ_CHECK(m->vertexCount <= MaxMeshVertices && m->faceCount <= MaxMeshFaces);
    // The indices are checked here, before Draw hands the faces to the fills.
    for (uint32_t i = 0; i < m->faceCount; ++i) {
      const MeshFace& f = m->faces[i];
      FUZZ_CHECK(f.a < m->vertexCount && f.b < m->vertexCount && f.c < m->vertexCount);
    }
  }
  FUZZ_CHECK(count == object->meshCount && count > 0);
  Draw(object, c);
  Object3D clone = nullptr;
  if (CloneObject(object, clone)) {
    ScaleMesh(clone, 0, 0.5);
    Draw(clone, c);
    // The clone goes first, while the object it was made from still exists.
    FreeClone(clone);
  }
  FreeObject(object);
  FUZZ_CHECK(BlocksInUse() == blocks);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce({.graphics = true});
  // Creating the scene before RunInput takes its mark keeps its blocks out of the release that
  // ends each input.
  TheScene();
  const bool packed = LoaderImageHasPacked(data, size);
  Choices choices(data, size);
  RunInput([&] {
    FUZZ_CHECK(OpenImage(LoaderImage(data, size, "3DN")));
    if (packed) Load("G", choices);
    Load("F", choices);
  });
  return 0;
}
