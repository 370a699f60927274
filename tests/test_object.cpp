// Objects: the .3DN loader, clones, releasing, and the per-mesh settings.
#include <gtest/gtest.h>

#include <cstring>

#include "data/archive.h"
#include "data/memory.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "engine3d/object_writer.h"
#include "support/archive_fixture.h"

namespace {

// Builds small meshes in memory, turns them into .3DN bytes inside a temporary archive, and checks
// what the engine makes of them. An Object3D handle is a pointer to its first mesh, and the others
// follow through next, so the tests walk the chain with NthMesh and compare it with the MeshData
// it came from. Tests that load also watch BlocksInUse, read after the archive is open so that its
// own blocks belong to the baseline. The later tests change settings and geometry by mesh index
// and check both the meshes addressed and those that must stay as they were.
MeshVertex V(int32_t x, int32_t y, int32_t z, uint8_t u = 0, uint8_t v = 0) {
  return MeshVertex{x, y, z, 0, 0, 65536, u, v};
}

// Every coordinate and nearly every texture byte differs, with some negative, so a swapped field
// or a lost sign shows in the comparison.
MeshData Triangle() { return MeshData{{V(1, 2, 3, 4, 5), V(-6, 7, -8, 9, 10), V(11, 12, 13, 255, 0)}, {{0, 1, 2}}}; }

MeshData Quad() {
  return MeshData{{V(0, 0, 0), V(100, 0, 0), V(100, 100, 0), V(0, 100, 0)}, {{0, 1, 2}, {0, 2, 3}}};
}

// The modulo keeps every face index valid however many faces are asked for, so Grid(3,
// MaxMeshFaces + 1) breaks the face limit and nothing else. The texture bytes hold the low and the
// next byte of the vertex number: vertex 300 gets u 44 and v 1.
MeshData Grid(uint32_t vertices, uint32_t faces) {
  MeshData m;
  for (uint32_t i = 0; i < vertices; ++i)
    m.vertices.push_back(V(static_cast<int32_t>(i), -static_cast<int32_t>(i), 7, uint8_t(i), uint8_t(i >> 8)));
  for (uint32_t i = 0; i < faces; ++i)
    m.faces.push_back({uint16_t(i % vertices), uint16_t((i + 1) % vertices), uint16_t((i + 2) % vertices)});
  return m;
}

// Covers the settings held in the mesh record only. Textures belong to the faces and have to be
// checked separately.
void ExpectDefaults(const Mesh& m) {
  EXPECT_EQ(m.posX, 0.0);
  EXPECT_EQ(m.posY, 0.0);
  EXPECT_EQ(m.posZ, 3000.0);
  EXPECT_EQ(m.roll, 0.0);
  EXPECT_EQ(m.pitch, 0.0);
  EXPECT_EQ(m.yaw, 0.0);
  EXPECT_EQ(m.nearZ, 50.0);
  EXPECT_EQ(m.farZ, 100000.0);
  EXPECT_EQ(m.shadeTable, nullptr);
  EXPECT_EQ(m.envMap, nullptr);
  EXPECT_EQ(m.mixTable, nullptr);
  EXPECT_EQ(m.drawMode, ModeFlat);
  EXPECT_EQ(m.colour, -1);
}

TEST(LoadObject, TwoMeshChainWithItsDataAndDefaults) {
  const std::vector<MeshData> meshes{Triangle(), Quad()};
  TempArchive archive({{"PAIR.3DN", ObjectFileBytes(meshes)}});
  ASSERT_TRUE(archive.open());
  const uint32_t blocks = BlocksInUse();

  Object3D obj = nullptr;
  ASSERT_TRUE(LoadObject(obj, "PAIR"));
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->meshCount, 2);
  ASSERT_EQ(NthMesh(obj, 0), obj);
  Mesh* second = NthMesh(obj, 1);
  ASSERT_EQ(second, obj->next);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(NthMesh(obj, 2), nullptr);
  EXPECT_EQ(NthMesh(obj, -1), nullptr);

  for (int k = 0; k < 2; ++k) {
    const Mesh& m = *NthMesh(obj, k);
    const MeshData& want = meshes[k];
    ExpectDefaults(m);
    ASSERT_EQ(m.vertexCount, want.vertices.size());
    ASSERT_EQ(m.faceCount, want.faces.size());
    EXPECT_NE(m.screenVerts, nullptr);
    for (std::size_t i = 0; i < want.vertices.size(); ++i)
      EXPECT_EQ(std::memcmp(&m.vertices[i], &want.vertices[i], sizeof(MeshVertex)), 0) << k << " " << i;
    // Faces are compared field by field because a loaded face also carries a texture pointer,
    // which must start out null.
    for (std::size_t i = 0; i < want.faces.size(); ++i) {
      EXPECT_EQ(m.faces[i].a, want.faces[i].a);
      EXPECT_EQ(m.faces[i].b, want.faces[i].b);
      EXPECT_EQ(m.faces[i].c, want.faces[i].c);
      EXPECT_EQ(m.faces[i].texture, nullptr);
    }
  }
  FreeObject(obj);
  EXPECT_EQ(BlocksInUse(), blocks);
}

// A name without a dot is looked up with .3DN added, so CUEVA does not find CUEVA.OBJ. A name with
// a dot is taken as it stands, so "PIEDRA." matches nothing.
TEST(LoadObject, EntryNames) {
  const auto bytes = ObjectFileBytes({Triangle()});
  TempArchive archive({{"PIEDRA.3DN", bytes}, {"ROCA2.3DN", bytes}, {"CUEVA.OBJ", bytes}});
  ASSERT_TRUE(archive.open());
  struct Case {
    const char* name;
    bool loads;
  } cases[] = {{"PIEDRA", true}, {"ROCA2.3DN", true}, {"CUEVA.OBJ", true}, {"CUEVA", false}, {"PIEDRA.", false}};
  for (const Case& c : cases) {
    Object3D obj = nullptr;
    EXPECT_EQ(LoadObject(obj, c.name), c.loads) << c.name;
    if (obj != nullptr) FreeObject(obj);
  }
}

// Drops bytes from the end. drop must not exceed the size, or the unsigned subtraction wraps to a
// huge length.
std::vector<uint8_t> Cut(std::vector<uint8_t> b, std::size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

TEST(LoadObject, RefusesDamagedOrOversizedFiles) {
  const auto good = ObjectFileBytes({Triangle(), Quad()});
  auto badMagic = good;
  badMagic[2] = 'X';
  auto noMeshes = good;
  // The mesh count takes bytes 3 and 4, right after the three bytes of magic, so both must be
  // zero.
  noMeshes[3] = noMeshes[4] = 0;
  // The quad has vertices 0 to 3, which makes 4 the first index out of range. It sits in the last
  // face of the second mesh, so checking only the first mesh or face would miss it.
  auto badIndex = ObjectFileBytes({Triangle(), MeshData{Quad().vertices, {{0, 1, 2}, {0, 4, 3}}}});
  auto moreMeshes = good;
  moreMeshes[3] = 3;  // declares a third mesh that is not there
  // The cuts count back from the end of the quad, whose two faces take 16 bytes each: 32 bytes
  // remove both faces, and 10 more reach into its vertices.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool loads;
  } cases[] = {
      {"intact", good, true},
      {"largest mesh", ObjectFileBytes({Grid(MaxMeshVertices, MaxMeshFaces)}), true},
      {"bytes after the last mesh", [&] { auto b = good; b.resize(b.size() + 40, 0xEE); return b; }(), true},
      {"wrong magic", badMagic, false},
      {"no meshes", noMeshes, false},
      {"too many vertices", ObjectFileBytes({Grid(MaxMeshVertices + 1, 1)}), false},
      {"too many faces", ObjectFileBytes({Grid(3, MaxMeshFaces + 1)}), false},
      {"index past the vertices", badIndex, false},
      {"missing mesh", moreMeshes, false},
      {"last face byte missing", Cut(good, 1), false},
      {"faces of the last mesh missing", Cut(good, 2 * 16), false},
      {"vertices cut", Cut(good, 2 * 16 + 10), false},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 5), false},
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 4), false},
  };
  for (const Case& c : cases) {
    // The second entry puts other data in the archive besides the object, so a truncated object
    // has to be refused by its own length.
    TempArchive archive({{"OBJ.3DN", c.bytes}, {"NEXT.BIN", std::vector<uint8_t>(300, 0x11)}});
    ASSERT_TRUE(archive.open());
    const uint32_t blocks = BlocksInUse();
    // A refused load must leave the caller's handle alone. Starting from a non-null address tells
    // an untouched handle from one that was set to null.
    Mesh sentinel{};
    Object3D obj = &sentinel;
    EXPECT_EQ(LoadObject(obj, "OBJ"), c.loads) << c.what;
    if (c.loads) {
      EXPECT_NE(obj, &sentinel);
      FreeObject(obj);
    } else {
      EXPECT_EQ(obj, &sentinel) << c.what;
    }
    EXPECT_EQ(BlocksInUse(), blocks) << c.what;
  }
  TempArchive archive({{"OBJ.3DN", good}});
  ASSERT_TRUE(archive.open());
  Object3D obj = nullptr;
  EXPECT_FALSE(LoadObject(obj, "MISSING"));
  EXPECT_EQ(obj, nullptr);
}

// Restores the budget on every way out, including the early return of a failed ASSERT. Declared
// after the archive, it is destroyed first, so the archive closes under the normal budget.
struct BudgetGuard {
  ~BudgetGuard() { SetMemoryBudget(DefaultMemoryBudget); }
};

TEST(LoadObject, EveryShortageOfMemoryFailsCleanly) {
  // Trailing bytes that packing would only lengthen keep the entry plain, so
  // the archive itself needs no memory beyond the decode block.
  auto bytes = ObjectFileBytes({Triangle(), Quad()});
  bytes.resize(bytes.size() + 2000, 0xF3);
  for (std::size_t i = bytes.size() - 2000; i < bytes.size(); i += 2) bytes[i] = 0xE1;
  TempArchive archive({{"PAIR.3DN", bytes}});
  BudgetGuard guard;
  ASSERT_TRUE(archive.open());
  const uint32_t blocks = BlocksInUse();
  // Raise the free memory byte by byte until the load succeeds: every
  // allocation of the loader fails once on the way, and none may leak.
  int failures = 0;
  bool loaded = false;
  for (uint32_t budget = DecodeBlockSize; budget < DecodeBlockSize + 4000 && !loaded; ++budget) {
    SetMemoryBudget(budget);
    Object3D obj = nullptr;
    loaded = LoadObject(obj, "PAIR");
    if (loaded) {
      FreeObject(obj);
    } else {
      ++failures;
      EXPECT_EQ(obj, nullptr);
    }
    // Stops at the first leak, since a block left behind would also spoil the count in every later
    // round.
    ASSERT_EQ(BlocksInUse(), blocks) << budget;
  }
  EXPECT_TRUE(loaded);
  // Each failure is one byte of budget, so more than 200 of them means the load needs over 200
  // bytes beyond the decode block.
  EXPECT_GT(failures, 200);  // the mesh records and six arrays
}

TEST(CloneObject, OwnSettingsSharedGeometry) {
  TempArchive archive({{"ROCA.3DN", ObjectFileBytes({Quad(), Triangle()})}});
  ASSERT_TRUE(archive.open());
  const uint32_t blocks = BlocksInUse();
  Object3D src = nullptr, clone = nullptr;
  ASSERT_TRUE(LoadObject(src, "ROCA"));
  src->posX = 12.5;
  SetDrawMode(src, 1, ModeTextured);
  ASSERT_TRUE(CloneObject(src, clone));
  ASSERT_NE(clone, src);
  EXPECT_EQ(clone->meshCount, 2);
  EXPECT_EQ(clone->posX, 12.5);  // the settings are copied
  EXPECT_EQ(NthMesh(clone, 1)->drawMode, ModeTextured);
  EXPECT_EQ(NthMesh(clone, 2), nullptr);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(NthMesh(clone, k)->vertices, NthMesh(src, k)->vertices);
    EXPECT_EQ(NthMesh(clone, k)->faces, NthMesh(src, k)->faces);
    EXPECT_NE(NthMesh(clone, k)->screenVerts, NthMesh(src, k)->screenVerts);
  }

  clone->posZ = 77.0;
  // Index -1 addresses every mesh of the clone, yet both source meshes must keep the modes they
  // had.
  SetDrawMode(clone, -1, ModeGouraud);
  EXPECT_EQ(src->posZ, 3000.0);
  EXPECT_EQ(src->drawMode, ModeFlat);
  EXPECT_EQ(NthMesh(src, 1)->drawMode, ModeTextured);

  ScaleMesh(clone, 0, 2.0);  // the vertex array is shared
  EXPECT_EQ(int32_t{src->vertices[1].x}, 200);

  // The clone goes first because its vertices and faces belong to the source. Only FreeObject on
  // the source brings the block count back to the baseline.
  FreeClone(clone);
  EXPECT_EQ(int32_t{src->vertices[2].y}, 200);  // the shared arrays survive
  FreeObject(src);
  EXPECT_EQ(BlocksInUse(), blocks);
}

// The middle mesh has one vertex and no faces, so operations that walk the faces also meet an
// empty list.
class ThreeMeshes : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_ = std::make_unique<TempArchive>(std::vector<ArchiveInput>{
        {"TRIO.3DN", ObjectFileBytes({Triangle(), MeshData{{V(0, 0, 0)}, {}}, Quad()})}});
    ASSERT_TRUE(archive_->open());
    ASSERT_TRUE(LoadObject(obj_, "TRIO"));
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT in SetUp failed, and then the handle may still be null.
    if (obj_ != nullptr) FreeObject(obj_);
  }
  std::unique_ptr<TempArchive> archive_;
  Object3D obj_ = nullptr;
};

// Index -1 selects all meshes and 0 to 2 a single one. Anything else, including -2, must change
// nothing.
TEST_F(ThreeMeshes, SelectionByIndex) {
  struct Case {
    int16_t index;
    bool changed[3];
  } cases[] = {{-1, {true, true, true}}, {0, {true, false, false}}, {1, {false, true, false}},
               {2, {false, false, true}}, {3, {false, false, false}}, {5, {false, false, false}},
               {-2, {false, false, false}}};
  // Only the addresses matter: four different pointers reveal a setter that writes into another
  // one's field.
  static const uint8_t texel[4] = {};
  for (const Case& c : cases) {
    ResetMeshSettings(obj_, -1);
    SetTexture(obj_, -1, nullptr);
    SetDrawMode(obj_, c.index, ModeTexturedGouraud);
    SetColour(obj_, c.index, 42);
    SetShadeTable(obj_, c.index, texel);
    SetEnvMap(obj_, c.index, texel + 1);
    SetMixTable(obj_, c.index, texel + 2);
    SetTexture(obj_, c.index, texel + 3);
    for (int k = 0; k < 3; ++k) {
      const Mesh& m = *NthMesh(obj_, k);
      const bool on = c.changed[k];
      EXPECT_EQ(m.drawMode, on ? ModeTexturedGouraud : ModeFlat) << c.index << " mesh " << k;
      EXPECT_EQ(m.colour, on ? 42 : -1);
      EXPECT_EQ(m.shadeTable, on ? texel : nullptr);
      EXPECT_EQ(m.envMap, on ? texel + 1 : nullptr);
      EXPECT_EQ(m.mixTable, on ? texel + 2 : nullptr);
      for (uint32_t f = 0; f < m.faceCount; ++f) EXPECT_EQ(m.faces[f].texture, on ? texel + 3 : nullptr);
    }
    // Resetting with the same index must be enough, as no other mesh was changed. A reset that
    // reached too few meshes would leave the colour 42 behind.
    ResetMeshSettings(obj_, c.index);
    for (int k = 0; k < 3; ++k) ExpectDefaults(*NthMesh(obj_, k));
  }
}

// Results round to the nearest integer, with halves going to the even one: 3 * -1.5 = -4.5 gives
// -4, -5 * -1.5 = 7.5 gives 8, and 10 / 4 = 2.5 gives 2. Texture bytes round the same way, so 255
// / 2 = 127.5 gives 128 and 1 / 2 gives 0. Scaling and shrinking leave the fourth to sixth fields
// alone, and ShrinkTexCoords changes only the last two.
TEST_F(ThreeMeshes, GeometryAdjustments) {
  Mesh& tri = *obj_;
  struct Case {
    void (*op)(Object3D, int16_t, double);
    double by;
    MeshVertex before, after;
  } cases[] = {
      {ScaleMesh, 2.0, {1, -3, 7, 11, 12, 13, 0, 0}, {2, -6, 14, 11, 12, 13, 0, 0}},
      {ScaleMesh, -1.5, {1, 3, -5, 11, 12, 13, 9, 9}, {-2, -4, 8, 11, 12, 13, 9, 9}},
      {ShrinkMesh, 2.0, {3, 5, -3, 0, 0, 0, 0, 0}, {2, 2, -2, 0, 0, 0, 0, 0}},
      {ShrinkMesh, 4.0, {10, -10, 6, 0, 0, 0, 0, 0}, {2, -2, 2, 0, 0, 0, 0, 0}},
      {ShrinkTexCoords, 2.0, {5, 5, 5, 0, 0, 0, 255, 1}, {5, 5, 5, 0, 0, 0, 128, 0}},
      {ShrinkTexCoords, 2.0, {5, 5, 5, 0, 0, 0, 3, 5}, {5, 5, 5, 0, 0, 0, 2, 2}},
      {ShrinkTexCoords, 0.5, {5, 5, 5, 0, 0, 0, 200, 127}, {5, 5, 5, 0, 0, 0, 144, 254}},  // low byte of 400
  };
  for (const Case& c : cases) {
    // Each case overwrites the vertex, so no result builds on the one before.
    tri.vertices[0] = c.before;
    // This vertex has x 100, so a scale that spread past mesh 0 would show here.
    const MeshVertex untouched = NthMesh(obj_, 2)->vertices[1];
    c.op(obj_, 0, c.by);
    EXPECT_EQ(std::memcmp(&tri.vertices[0], &c.after, sizeof(MeshVertex)), 0)
        << c.by << ": " << tri.vertices[0].x << " " << tri.vertices[0].y << " " << tri.vertices[0].z << " "
        << int(tri.vertices[0].u) << " " << int(tri.vertices[0].v);
    EXPECT_EQ(std::memcmp(&NthMesh(obj_, 2)->vertices[1], &untouched, sizeof(MeshVertex)), 0);
  }
}

}  // namespace
