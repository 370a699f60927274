// The scene renderer: projection and lighting per vertex, the face tests, the
// full list, the sort and the dispatch of the drawing modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "data/memory.h"
#include "engine3d/face_sort.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object_writer.h"
#include "engine3d/scene.h"
#include "support/archive_fixture.h"
#include "support/box_mesh.h"
#include "video/screen.h"

namespace {

// A mesh whose arrays live in the test. Placed at the world origin, so with
// the default camera and focal 512 a vertex (X - 160, Y - 100, 512) lands
// on screen pixel (X, Y) at depth 512.
struct TestMesh {
  // The mesh points into these vectors, so they must not be resized after construction, and a copy
  // of the struct would still refer to the arrays of its source.
  std::vector<MeshVertex> verts;
  std::vector<MeshFace> faces;
  std::vector<ScreenVertex> screen;
  Mesh mesh{};

  TestMesh(std::vector<MeshVertex> v, std::vector<MeshFace> f) : verts(std::move(v)), faces(std::move(f)) {
    // One screen vertex per mesh vertex, since AddMesh writes its results there by vertex index.
    screen.resize(verts.size());
    mesh.vertexCount = static_cast<uint16_t>(verts.size());
    mesh.faceCount = static_cast<uint16_t>(faces.size());
    mesh.vertices = verts.data();
    mesh.faces = faces.data();
    mesh.screenVerts = screen.data();
    mesh.meshCount = 1;
    ResetMeshSettings(&mesh, 0);
    // Comes after ResetMeshSettings, so the zero stands whatever depth the reset chose.
    mesh.posZ = 0.0;
  }
  Object3D obj() { return &mesh; }
};

// Undoes the projection for z = 512. The point (160, 100) becomes x = 0, y = 0 and so stays at the
// screen centre at any positive depth, which lets a test move that vertex in z alone. The default
// normal is 65536, or 1.0, along z, and 3 and 4 are the texture coordinates that
// WhatEachModeStores looks for.
MeshVertex At(int x, int y, int32_t z = 512, int32_t nz = 65536) {
  return MeshVertex{x - 160, y - 100, z, 0, 0, nz, 3, 4};
}
// The order of the indices sets which way the face looks: swapping two of them turns a
// front-facing triangle into a dropped one.
MeshFace Face(uint16_t a, uint16_t b, uint16_t c) { return MeshFace{nullptr, a, b, c, 0}; }
TestMesh Triangle(MeshVertex a, MeshVertex b, MeshVertex c) { return TestMesh({a, b, c}, {Face(0, 1, 2)}); }

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int y = 0; y < ScreenHeight; ++y) RowOffset[y] = static_cast<uint16_t>(y * ScreenWidth);
    // DrawTarget is global, so the old pointer is kept for TearDown. Without that, later tests
    // would draw into a buffer that has been freed.
    savedTarget_ = DrawTarget;
    target_.assign(FullBufferSize, 0);
    DrawTarget = target_.data();
    ASSERT_TRUE(CreateScene(scene_, SceneCapacity));
  }
  void TearDown() override {
    FreeScene(scene_);
    DrawTarget = savedTarget_;
  }
  uint8_t Pixel(int x, int y) const { return target_[y * ScreenWidth + x]; }
  bool Blank() const { return std::all_of(target_.begin(), target_.end(), [](uint8_t b) { return b == 0; }); }

  Scene scene_;
  std::vector<uint8_t> target_;
  uint8_t* savedTarget_ = nullptr;
};

// A front-facing triangle well inside the screen, and a point inside it.
const int Big[3][2] = {{20, 20}, {20, 180}, {300, 20}};
// At column 60 the long edge from (20, 180) to (300, 20) is near row 157, so row 60 is well
// inside.
constexpr int ProbeX = 60, ProbeY = 60;
TestMesh BigTriangle() { return Triangle(At(20, 20), At(20, 180), At(300, 20)); }

TEST_F(SceneTest, FaceTests) {
  // A face is kept when it turns to the camera with a non-zero area, each depth lies strictly
  // between nearZ and farZ, at least one vertex has a column on the screen and at least one has a
  // row on it. The last case shows that these two may differ: column 50 belongs to the second
  // vertex and row 50 to the first.
  struct Case {
    const char* what;
    MeshVertex v[3];
    double nearZ, farZ;
    bool kept;
  } cases[] = {
      {"front-facing", {At(10, 10), At(10, 50), At(160, 100)}, 50, 100000, true},
      {"back-facing", {At(10, 10), At(160, 100), At(10, 50)}, 50, 100000, false},
      {"collinear", {At(10, 10), At(20, 20), At(30, 30)}, 50, 100000, false},
      {"one flat row", {At(10, 50), At(100, 50), At(200, 50)}, 50, 100000, false},
      {"vertex at nearZ", {At(10, 10), At(10, 50), At(160, 100, 50)}, 50, 100000, false},
      {"vertex just past nearZ", {At(10, 10), At(10, 50), At(160, 100, 51)}, 50, 100000, true},
      {"vertex behind the camera", {At(10, 10), At(10, 50), At(160, 100, -512)}, 50, 100000, false},
      {"vertex at farZ", {At(10, 10), At(10, 50), At(160, 100)}, 50, 512, false},
      {"all just inside farZ", {At(10, 10), At(10, 50), At(160, 100)}, 50, 512.001, true},
      {"columns all outside, rows not", {At(-10, -500), At(-10, 700), At(400, 100)}, 50, 100000, false},
      {"one column inside", {At(-10, -500), At(-10, 700), At(300, 100)}, 50, 100000, true},
      {"rows all outside", {At(10, -50), At(10, -20), At(50, -30)}, 50, 100000, false},
      {"rows all below", {At(10, 200), At(10, 260), At(50, 230)}, 50, 100000, false},
      {"row and column tests met by different vertices", {At(-5, 50), At(50, 250), At(400, -5)}, 50, 100000, true},
  };
  for (const Case& c : cases) {
    TestMesh t = Triangle(c.v[0], c.v[1], c.v[2]);
    t.mesh.nearZ = c.nearZ;
    t.mesh.farZ = c.farZ;
    // AddMesh returns true even when the face is dropped, because false stands for a refused mesh.
    // The list count tells whether the face passed.
    ASSERT_TRUE(AddMesh(scene_, t.obj(), 0)) << c.what;
    EXPECT_EQ(scene_.listCount, c.kept ? 1 : 0) << c.what;
    if (c.kept) {
      EXPECT_EQ(scene_.faceList[0].mesh, &t.mesh);
      EXPECT_EQ(scene_.faceList[0].faceIndex, 0);
    }
    // The list entry points at this round's mesh, which is about to be destroyed, and the next
    // case expects to count from 0.
    scene_.listCount = 0;
  }
}

TEST_F(SceneTest, KeyIsTheSumOfTheRoundedDepths) {
  // Depths 400.5, 401.5 and 500.5 round to 400, 402 and 500 one by one.
  TestMesh t = Triangle(MeshVertex{-100, -50, 400, 0, 0, 0, 0, 0}, MeshVertex{-100, 50, 401, 0, 0, 0, 0, 0},
                        MeshVertex{100, -50, 500, 0, 0, 0, 0, 0});
  // Puts each depth on a half, where rounding goes to the even neighbour. The key is then 1302,
  // while rounding halves up would give 401 + 402 + 501 = 1304.
  t.mesh.posZ = 0.5;
  ASSERT_TRUE(AddMesh(scene_, t.obj(), 0));
  ASSERT_EQ(scene_.listCount, 1);
  EXPECT_EQ(scene_.faceList[0].key, 400 + 402 + 500);
  EXPECT_EQ(t.screen[1].depth, 402);
}

TEST_F(SceneTest, ProjectionCameraAndMeshTransform) {
  struct Case {
    const char* what;
    MeshVertex v;
    double focal;
    // A mesh offset is scaled by focal / depth: moved right by 100 at depth 1024, the point lands
    // at 160 + 100 * 512 / 1024 = 210. In the first case 1 * 256 / 512 = 0.5 rounds to 0 and 1.5
    // rounds to 2, giving (160, 102).
    Vec3 meshPos, meshAngles, camPos, camAngles;  // angles: roll, pitch, yaw
    int16_t sx, sy;
    int32_t depth;
  } cases[] = {
      {"halves to even +", {1, 3, 512, 0, 0, 0, 0, 0}, 256, {}, {}, {}, {}, 160, 102, 512},
      {"halves to even -", {-1, -3, 512, 0, 0, 0, 0, 0}, 256, {}, {}, {}, {}, 160, 98, 512},
      {"focal scales", {10, -20, 512, 0, 0, 0, 0, 0}, 128, {}, {}, {}, {}, 162, 95, 512},
      {"camera moved back", {0, 0, 0, 0, 0, 0, 0, 0}, 512, {}, {}, {0, 0, -1000}, {}, 160, 100, 1000},
      {"mesh moved right", {0, 0, 0, 0, 0, 0, 0, 0}, 512, {100, 0, 1024}, {}, {}, {}, 210, 100, 1024},
      {"camera turned to +x", {0, 0, 0, 0, 0, 0, 0, 0}, 512, {1000, 0, 0}, {}, {}, {0, 0, 90}, 160, 100, 1000},
      {"mesh and camera turned", {0, 0, 1000, 0, 0, 0, 0, 0}, 512, {}, {0, 0, 90}, {}, {0, 0, 90}, 160, 100, 1000},
      {"mesh rolled", {100, 0, 512, 0, 0, 0, 0, 0}, 512, {}, {90, 0, 0}, {}, {}, 160, 200, 512},
  };
  for (const Case& c : cases) {
    // Three equal vertices make a face without area, so it never enters the list and the count
    // needs no reset. The vertices are still projected, which is what is checked here.
    TestMesh t = Triangle(c.v, c.v, c.v);
    scene_.focal = c.focal;
    t.mesh.posX = c.meshPos.x;
    t.mesh.posY = c.meshPos.y;
    t.mesh.posZ = c.meshPos.z;
    t.mesh.roll = c.meshAngles.x;
    t.mesh.pitch = c.meshAngles.y;
    t.mesh.yaw = c.meshAngles.z;
    // The scene is shared by the cases, so focal and camera are set anew each time, and before
    // AddMesh, which does the projection.
    SetCamera(scene_, Camera{c.camPos, c.camAngles});
    ASSERT_TRUE(AddMesh(scene_, t.obj(), 0));
    EXPECT_EQ(t.screen[0].sx, c.sx) << c.what;
    EXPECT_EQ(t.screen[0].sy, c.sy) << c.what;
    EXPECT_EQ(t.screen[0].depth, c.depth) << c.what;
    // The three vertices coincide, so this holds whichever of them the value is taken from.
    EXPECT_EQ(t.mesh.lastScreenX, c.sx) << c.what;
  }
}

// The rounded projection plus the centre keeps its low 16 bits, also when the
// sum passes the top of the 32-bit range (sanitizer build).
TEST_F(SceneTest, ScreenCoordinatesKeepTheirLow16Bits) {
  const struct {
    int32_t x, y, z;
    // Held in 64 bits so that adding the centre cannot overflow in the test itself. For the first
    // case 853333 + 160 = 853493, whose low 16 bits are 1525. For the second, 2147483600 + 160
    // passes the 32-bit maximum and leaves 112.
    int64_t px, py;  // the rounded projections
  } cases[] = {
      {100000, -100000, 60, 853333, -853333},  // 100000 * 512 / 60 = 853333.3
      {2147483600, 2147483600, 512, 2147483600, 2147483600},
      {2147483647, -2147483647, 512, 2147483647, -2147483647},
  };
  for (const auto& c : cases) {
    TestMesh t = Triangle(MeshVertex{c.x, c.y, c.z, 0, 0, 0, 0, 0}, At(10, 10), At(10, 50));
    ASSERT_TRUE(AddMesh(scene_, t.obj(), 0));
    EXPECT_EQ(t.screen[0].sx, static_cast<int16_t>((c.px + 160) & 0xFFFF)) << c.x;
    EXPECT_EQ(t.screen[0].sy, static_cast<int16_t>((c.py + 100) & 0xFFFF)) << c.y;
    scene_.listCount = 0;
  }
}

TEST_F(SceneTest, ShadeLightingAndClamping) {
  struct Light {
    bool on;
    Vec3 towards;  // AimLight from the origin to here
  };
  struct Case {
    double ambient;
    Light l0, l1;
    int32_t nx, ny, nz;
    double meshYaw, camYaw;
    // The shade is ambient plus 128 times the dot product of normal and light direction for each
    // light, rounded with halves to even and held within 1 to 253. With ambient 80, one light
    // straight along the normal gives 208, two give 336 and so 253, and one from behind gives -48
    // and so 1. The distance in towards has no effect, only its direction.
    int16_t shade;
  } cases[] = {
      {80, {}, {}, 0, 0, 65536, 0, 0, 80},
      {80, {}, {}, 65536, 0, 0, 0, 0, 80},
      {-128, {}, {}, 0, 0, 65536, 0, 0, 1},
      {80, {true, {0, 0, 5}}, {}, 0, 0, 65536, 0, 0, 208},
      {80, {true, {0, 0, 5}}, {true, {0, 0, 2}}, 0, 0, 65536, 0, 0, 253},
      {80, {true, {0, 0, -3}}, {}, 0, 0, 65536, 0, 0, 1},
      {0, {true, {0, 3, 4}}, {}, 0, 0, 65536, 0, 0, 102},  // 0.8 * 128 = 102.4
      {0, {true, {0, 0, 1}}, {}, 0, 0, 32768, 0, 0, 64},
      {80.5, {}, {}, 0, 0, 65536, 0, 0, 80},
      {81.5, {}, {}, 0, 0, 65536, 0, 0, 82},
      {253.4, {}, {}, 0, 0, 65536, 0, 0, 253},
      {253.6, {}, {}, 0, 0, 65536, 0, 0, 253},
      {0.6, {}, {}, 0, 0, 65536, 0, 0, 1},
      {80, {false, {0, 0, -1}}, {true, {0, 0, 1}}, 0, 0, 65536, 0, 0, 208},
      {200, {true, {0, 0, 1}}, {}, 65536, 0, 0, 90, 0, 72},   // the mesh turns the normal to -z
      {200, {true, {0, 0, 1}}, {}, 65536, 0, 0, 0, 90, 200},  // the camera does not
  };
  for (const Case& c : cases) {
    MeshVertex v = At(160, 100);
    v.nx = c.nx;
    v.ny = c.ny;
    v.nz = c.nz;
    TestMesh t = Triangle(v, v, v);
    t.mesh.yaw = c.meshYaw;
    Scene& s = scene_;
    s.ambient = c.ambient;
    SetCamera(s, Camera{{}, {0, 0, c.camYaw}});
    // Both slots are cleared so that AddLight hands out 0 and then 1 again in each case.
    s.lights[0] = SceneLight{};
    s.lights[1] = SceneLight{};
    const Light* ls[2] = {&c.l0, &c.l1};
    for (int16_t slot = 0; slot < 2; ++slot) {
      EXPECT_EQ(AddLight(s), slot);
      AimLight(s, slot, Vec3{}, ls[slot]->towards);
    }
    // With both slots taken there is no third light, and AddLight answers -1.
    EXPECT_EQ(AddLight(s), -1);
    // Lights are removed after both have been aimed, so a removed light has a direction stored
    // that must no longer count. In the case with the first light off, counting it would give 80 -
    // 128 + 128 = 80 in place of 208.
    for (int16_t slot = 0; slot < 2; ++slot)
      if (!ls[slot]->on) RemoveLight(s, slot);
    ASSERT_TRUE(AddMesh(s, t.obj(), 0));
    EXPECT_EQ(t.screen[0].shade, c.shade) << c.ambient << " " << c.nx << " " << c.nz;
  }
}

TEST_F(SceneTest, WhatEachModeStores) {
  // Light-map coordinates of the normal (1, 0, 0): row 254, column 127.
  constexpr int16_t Untouched = static_cast<int16_t>(0xEEEE);
  for (uint8_t mode = 0; mode < DrawingModeCount; ++mode) {
    MeshVertex v = At(160, 100);
    v.nx = 65536;
    v.nz = 0;
    TestMesh t = Triangle(v, v, v);
    // A known pattern shows which fields AddMesh leaves alone, since each mode fills just some of
    // them.
    std::memset(t.screen.data(), 0xEE, t.screen.size() * sizeof(ScreenVertex));
    SetDrawMode(t.obj(), -1, mode);
    ASSERT_TRUE(AddMesh(scene_, t.obj(), 0));
    const ScreenVertex& s = t.screen[0];
    // Modes 4, 5 and 8 store no shade. Where one is stored it is 80, the scene's default ambient,
    // as no light has been added.
    const bool lit = mode <= 3 || mode == 6 || mode == 7 || mode >= 9;
    EXPECT_EQ(s.shade, lit ? 80 : Untouched) << int(mode);
    EXPECT_EQ(s.sx, 160);
    EXPECT_EQ(s.depth, 512);
    // Mode 4 puts the light-map coordinates into tu and tv, while modes 5 to 8 put the vertex's
    // own 3 and 4 there. Mode 8 needs both pairs, so its light-map coordinates go to envU and
    // envV.
    const int16_t tu = mode == 4 ? 254 : (mode >= 5 && mode <= 8) ? 3 : Untouched;
    const int16_t tv = mode == 4 ? 127 : (mode >= 5 && mode <= 8) ? 4 : Untouched;
    EXPECT_EQ(s.tu, tu) << int(mode);
    EXPECT_EQ(s.tv, tv) << int(mode);
    // These fields are one byte wide, so an untouched one reads 0xEE and not 0xEEEE.
    EXPECT_EQ(s.envU, mode == 8 ? 254 : 0xEE) << int(mode);
    EXPECT_EQ(s.envV, mode == 8 ? 127 : 0xEE) << int(mode);
  }
}

TEST_F(SceneTest, FullListTakesAMeshWholeOrNotAtAll) {
  TestMesh two({At(10, 10), At(10, 50), At(160, 100)}, {Face(0, 1, 2), Face(0, 2, 1)});  // one drops
  TestMesh one = Triangle(At(10, 10), At(10, 50), At(160, 100));
  // The count is set by hand to make the list look nearly full. The entries below it were never
  // filled, so nothing may be drawn until the count is back at 0.
  scene_.listCount = SceneCapacity - 1;
  // Room is judged by the mesh's face count before the face tests: two faces do not fit in one
  // free place, even though one of them would be dropped.
  EXPECT_FALSE(AddMesh(scene_, two.obj(), 0));
  EXPECT_EQ(scene_.listCount, SceneCapacity - 1);
  EXPECT_TRUE(AddMesh(scene_, one.obj(), 0));
  EXPECT_EQ(scene_.listCount, SceneCapacity);
  EXPECT_FALSE(AddMesh(scene_, one.obj(), 0));
  EXPECT_FALSE(AddMesh(scene_, one.obj(), 1));  // no such mesh
  scene_.listCount = 0;

  // An object stops at its first refused mesh.
  TestMesh first = Triangle(At(10, 10), At(10, 50), At(160, 100));
  first.mesh.next = &two.mesh;
  two.mesh.next = &one.mesh;
  first.mesh.meshCount = 3;
  // The first mesh takes one of the two free places, and the second needs two and is refused. The
  // third would fit in the place that is left, so a count of SceneCapacity - 1 shows that it was
  // not tried.
  scene_.listCount = SceneCapacity - 2;
  EXPECT_FALSE(AddObject(scene_, first.obj()));
  EXPECT_EQ(scene_.listCount, SceneCapacity - 1);
  scene_.listCount = 0;
}

TEST_F(SceneTest, SceneWithoutAFaceListCollectsNothing) {
  Scene bare;
  const uint32_t blocks = BlocksInUse();
  // A budget of 10 makes the allocation of the face list fail. The normal budget has to return
  // right afterwards, because it is global and later tests allocate too.
  SetMemoryBudget(10);
  EXPECT_FALSE(CreateScene(bare, SceneCapacity));
  SetMemoryBudget(DefaultMemoryBudget);
  EXPECT_EQ(BlocksInUse(), blocks);
  EXPECT_EQ(bare.faceList, nullptr);
  // The defaults are set even when creation fails, and the null list then makes the calls below
  // refuse or do nothing.
  EXPECT_EQ(bare.focal, 512.0);
  EXPECT_EQ(bare.ambient, 80.0);
  TestMesh t = BigTriangle();
  EXPECT_FALSE(AddMesh(bare, t.obj(), 0));
  EXPECT_FALSE(AddObject(bare, t.obj()));
  EXPECT_EQ(bare.listCount, 0);
  EXPECT_EQ(DrawScene(bare, true), -1);
  FreeScene(bare);
  EXPECT_TRUE(Blank());
}

TEST_F(SceneTest, ObjectTakesTheFirstMeshTransform) {
  TestMesh a = Triangle(At(10, 10), At(10, 50), At(160, 100));
  TestMesh b = Triangle(MeshVertex{0, 0, 0, 0, 0, 0, 0, 0}, At(10, 10), At(10, 50));
  a.mesh.next = &b.mesh;
  a.mesh.meshCount = 2;
  a.mesh.posZ = 1000;
  a.mesh.yaw = 3;
  b.mesh.posZ = 5000;
  // Lies between the two depths that b's first vertex takes: 5000 with its own position passes,
  // and 1000 with the position of the first mesh does not.
  b.mesh.nearZ = 1200;  // not copied from the first mesh
  ASSERT_TRUE(AddMesh(scene_, a.obj(), 1));  // a mesh alone keeps its own transform
  EXPECT_EQ(b.screen[0].depth, 5000);
  EXPECT_EQ(scene_.listCount, 1);
  scene_.listCount = 0;
  ASSERT_TRUE(AddObject(scene_, a.obj()));
  // AddObject writes the position and angles into the later mesh itself, so b's own values are
  // gone after the call.
  EXPECT_EQ(b.mesh.posZ, 1000);
  EXPECT_EQ(b.mesh.yaw, 3);
  EXPECT_EQ(b.mesh.nearZ, 1200);
  EXPECT_EQ(b.screen[0].depth, 1000);
  EXPECT_EQ(scene_.listCount, 1);  // b's face now has a vertex too near
  EXPECT_EQ(scene_.faceList[0].mesh, &a.mesh);
  scene_.listCount = 0;
}

TEST(SortFaces, LargestKeyFirstAndNothingLost) {
  std::mt19937 rng(5);
  // The extreme keys would expose a comparison made by subtraction, which overflows for INT32_MAX
  // and a negative key. The lists also cover a single entry, equal keys and input that is already
  // in order or reversed.
  std::vector<std::vector<int32_t>> lists = {
      {7}, {1, 2}, {2, 1}, {5, 5, 5, 5}, {-3, 4, -10, 0, INT32_MIN, INT32_MAX}, {1, 2, 3, 4, 5, 6, 7, 8},
      {9, 8, 7, 6, 5, 4, 3, 2, 1}};
  for (int n : {100, 6550}) {
    std::vector<int32_t> keys(n);
    // 6550 keys drawn from 3000 values, -200 to 2799, are certain to contain duplicates.
    for (auto& k : keys) k = static_cast<int32_t>(rng() % 3000) - 200;
    lists.push_back(keys);
  }
  for (const auto& keys : lists) {
    std::vector<FaceRef> list;
    // faceIndex holds the entry's starting position, which ties each sorted entry to its original
    // key. The upper bound given to SortFaces is the last index, not the count.
    for (std::size_t i = 0; i < keys.size(); ++i) list.push_back(FaceRef{keys[i], uint16_t(i), nullptr});
    SortFaces(list.data(), 0, static_cast<int>(list.size()) - 1);
    for (std::size_t i = 1; i < list.size(); ++i) ASSERT_GE(list[i - 1].key, list[i].key) << keys.size();
    std::vector<bool> seen(keys.size());
    for (const FaceRef& f : list) {
      ASSERT_EQ(f.key, keys[f.faceIndex]);
      seen[f.faceIndex] = true;
    }
    // As the length is unchanged, seeing each index once also rules out duplicates.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
  }
}

// The quicksort as the draw order is defined, one entry at a time: the
// order of equal keys, which decides which of two faces at one depth is
// drawn last, must come out of SortFaces exactly as from this.
void ReferenceQuicksort(FaceRef* list, int lo, int hi) {
  int i = lo, j = hi;
  // Taken as a value, because the entry it comes from may be swapped away during the pass.
  const int32_t pivot = list[(lo + hi) / 2].key;
  do {
    while (list[i].key > pivot) ++i;
    while (list[j].key < pivot) --j;
    if (i <= j) {
      // Entries with equal keys stay where they are, and this affects the final order of ties.
      if (list[i].key != list[j].key) std::swap(list[i], list[j]);
      // Both indices move even after no swap. Without this, two entries equal to the pivot would
      // hold the loop forever.
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) ReferenceQuicksort(list, lo, j);
  if (i < hi) ReferenceQuicksort(list, i, hi);
}

TEST(SortFaces, EqualKeysEndInTheQuicksortsOrder) {
  std::mt19937 rng(8);
  struct Case {
    // Few distinct values give many ties, which is where a different algorithm would show itself.
    int n, distinct, lo;  // entries, key values, first entry sorted
  } cases[] = {{2, 1, 0}, {9, 2, 0}, {100, 5, 0}, {1000, 40, 0}, {6550, 600, 0}, {6550, 6550, 0}, {300, 7, 17}};
  for (const Case& c : cases) {
    std::vector<FaceRef> list;
    for (int i = 0; i < c.n; ++i)
      list.push_back(FaceRef{static_cast<int32_t>(rng() % static_cast<uint32_t>(c.distinct)) * 3 - 50, uint16_t(i), nullptr});
    std::vector<FaceRef> want = list;
    // The case that starts at 17 also stops 5 entries before the end, at 294. The comparison below
    // covers the whole list, so it also proves that the entries outside the range are not moved.
    const int hi = c.n - 1 - (c.lo > 0 ? 5 : 0);
    ReferenceQuicksort(want.data(), c.lo, hi);
    SortFaces(list.data(), c.lo, hi);
    for (int i = 0; i < c.n; ++i) {
      ASSERT_EQ(list[i].faceIndex, want[i].faceIndex) << c.n << " entries, " << c.distinct << " keys, at " << i;
      ASSERT_EQ(list[i].key, want[i].key);
    }
  }
}

TEST_F(SceneTest, DrawOrderIsFarToNearWhenSorted) {
  // Each shape is a triangle, and both cover pixel (140, 95), so the one drawn last decides its
  // colour.
  auto Square = [](int32_t z) {
    return Triangle(MeshVertex{-100, -50, z, 0, 0, 65536, 0, 0}, MeshVertex{-100, 50, z, 0, 0, 65536, 0, 0},
                    MeshVertex{100, -50, z, 0, 0, 65536, 0, 0});
  };
  TestMesh nearMesh = Square(400), farMesh = Square(600);
  SetColour(nearMesh.obj(), -1, 200);
  SetColour(farMesh.obj(), -1, 100);
  struct Case {
    bool nearFirst, sort;
    // Sorting draws key 1800 before key 1200, so the near mesh shows whatever the order of adding.
    // Without sorting the mesh added last wins.
    uint8_t seen;
  } cases[] = {{true, true, 200}, {false, true, 200}, {true, false, 100}, {false, false, 200}};
  for (const Case& c : cases) {
    std::fill(target_.begin(), target_.end(), 0);
    AddObject(scene_, c.nearFirst ? nearMesh.obj() : farMesh.obj());
    AddObject(scene_, c.nearFirst ? farMesh.obj() : nearMesh.obj());
    ASSERT_EQ(scene_.listCount, 2);
    EXPECT_EQ(DrawScene(scene_, c.sort), 2);
    // Drawing empties the list, so the next case starts clean without a reset. An empty list
    // answers -1, as checked after the loop.
    EXPECT_EQ(scene_.listCount, 0);
    EXPECT_EQ(Pixel(140, 95), c.seen) << c.nearFirst << c.sort;
  }
  EXPECT_EQ(DrawScene(scene_, true), -1);
}

// The two formulas weight their arguments differently, so swapped indices or a confusion of the
// two tables would give another colour.
uint8_t LitEntry(int c, int s) { return static_cast<uint8_t>(c * 5 + s + 1); }
uint8_t MixEntry(int p, int s) { return static_cast<uint8_t>(p * 3 + s * 7 + 2); }

TEST_F(SceneTest, DispatchOfEveryDrawingMode) {
  constexpr uint8_t Texel = 77, Level = 40;
  constexpr int Shade = 100;
  std::vector<uint8_t> texture(65536, Texel), envMap(65536, Level), lit(65536), mix(65536);
  for (int i = 0; i < 65536; ++i) {
    lit[i] = LitEntry(i >> 8, i & 255);
    mix[i] = MixEntry(i >> 8, i & 255);
  }
  const uint8_t under = 9;  // what the screen holds before the mixing modes
  // The screen byte and the shade pick an entry of the mix table, and the result is then shaded:
  // mix gives 27 + 700 + 2 = 729, or 217 as a byte, and lit gives 1085 + 100 + 1 = 1186, or 162.
  const uint8_t mixed = lit[mix[under * 256 + Shade] * 256 + Shade];
  struct Case {
    uint8_t mode;
    int16_t colour;
    bool tex, shadeTable, env, mixTable;
    // A face whose mode lacks a table it needs is skipped and counts as 0. The answer is not -1,
    // since the list was not empty.
    int drawn;
    // A colour of -1 lets the shade show, and a larger one keeps its low byte: 300 becomes 44. The
    // Gouraud case ignores its colour 42.
    uint8_t probe, corner;  // inside the face; on its vertices and edges (dots, wire)
  } cases[] = {
      {ModeDots, -1, false, false, false, false, 1, under, Shade},
      {ModeDots, 300, false, false, false, false, 1, under, 300 & 255},
      {ModeWire, -1, false, false, false, false, 1, under, Shade},
      {ModeFlat, -1, false, false, false, false, 1, Shade, Shade},
      {ModeFlat, 42, false, false, false, false, 1, 42, 42},
      {ModeGouraud, 42, false, false, false, false, 1, Shade, Shade},
      {ModeEnvMapped, -1, true, false, false, false, 1, Texel, Texel},
      {ModeTextured, -1, true, false, false, false, 1, Texel, Texel},
      {ModeTextured, -1, false, false, false, false, 0, under, under},
      {ModeTexturedFlat, -1, true, true, false, false, 1, lit[Texel * 256 + Shade], lit[Texel * 256 + Shade]},
      {ModeTexturedFlat, -1, true, false, false, false, 0, under, under},
      {ModeTexturedGouraud, -1, true, true, false, false, 1, lit[Texel * 256 + Shade], lit[Texel * 256 + Shade]},
      {ModeTexturedEnvLit, -1, true, true, true, false, 1, lit[Texel * 256 + Level], lit[Texel * 256 + Level]},
      {ModeTexturedEnvLit, -1, true, true, false, false, 0, under, under},
      {ModeFlatMix, -1, false, true, false, true, 1, mixed, mixed},
      {ModeFlatMix, -1, false, true, false, false, 0, under, under},
      {ModeGouraudMix, -1, false, true, false, true, 1, mixed, mixed},
      {11, -1, true, true, true, true, 0, under, under},
  };
  scene_.ambient = Shade;
  for (const Case& c : cases) {
    std::fill(target_.begin(), target_.end(), under);
    TestMesh t = BigTriangle();
    SetDrawMode(t.obj(), -1, c.mode);
    SetColour(t.obj(), -1, c.colour);
    SetTexture(t.obj(), -1, c.tex ? texture.data() : nullptr);
    SetShadeTable(t.obj(), -1, c.shadeTable ? lit.data() : nullptr);
    SetEnvMap(t.obj(), -1, c.env ? envMap.data() : nullptr);
    SetMixTable(t.obj(), -1, c.mixTable ? mix.data() : nullptr);
    if (c.mode == 11) {  // what an earlier frame left in the screen vertices
      SetDrawMode(t.obj(), -1, ModeFlat);
      AddMesh(scene_, t.obj(), 0);
      // Takes the face added in flat mode off the list again, so that the draw below meets just
      // the face in mode 11.
      scene_.listCount = 0;
      SetDrawMode(t.obj(), -1, c.mode);
    }
    ASSERT_TRUE(AddMesh(scene_, t.obj(), 0));
    const int16_t drawn = DrawScene(scene_, true);
    EXPECT_EQ(drawn, c.drawn) << int(c.mode);
    EXPECT_EQ(Pixel(ProbeX, ProbeY), c.probe) << int(c.mode);
    if (c.mode == ModeDots) {
      for (const auto& v : Big) EXPECT_EQ(Pixel(v[0], v[1]), c.corner);
    }
    if (c.mode == ModeWire) {
      EXPECT_EQ(Pixel(20, 100), c.corner);  // on the edge from the first vertex to the second
      // Column 160 of row 20 is the middle of the edge that closes the triangle, from the third
      // vertex back to the first.
      EXPECT_EQ(Pixel(20 + 140, 20), c.corner);
    }
    if (c.drawn == 0) {
      // A skipped face must leave the whole buffer alone, not just the probed pixel.
      EXPECT_TRUE(std::all_of(target_.begin(), target_.end(), [](uint8_t b) { return b == under; }));
    }
  }
}

TEST_F(SceneTest, FlatFaceAveragesTheVertexShades) {
  // One light along +z and normals of z 10, 11 and 13 / 128 give shades 10, 11, 13.
  TestMesh t = Triangle(At(20, 20, 512, 5120), At(20, 180, 512, 5632), At(300, 20, 512, 6656));
  // With no ambient part the shade comes from the light alone: 5120 / 65536 * 128 = 10.
  scene_.ambient = 0;
  AimLight(scene_, AddLight(scene_), Vec3{}, Vec3{0, 0, 1});
  ASSERT_TRUE(AddMesh(scene_, t.obj(), 0));
  ASSERT_EQ(t.screen[0].shade, 10);
  ASSERT_EQ(t.screen[1].shade, 11);
  ASSERT_EQ(t.screen[2].shade, 13);
  EXPECT_EQ(DrawScene(scene_, false), 1);
  // (10 + 11 + 13) / 3 = 11.33, which gives 11.
  EXPECT_EQ(Pixel(ProbeX, ProbeY), 11);
}

TEST_F(SceneTest, DamagedObjectFilesLoadSafelyOrNotAtAll) {
  // Random bytes changed in a valid two-mesh file: whatever loads must draw in
  // every mode without reading outside its arrays (the sanitizer build checks).
  const std::vector<MeshVertex> quad{At(20, 20), At(20, 180), At(300, 20), At(300, 180)};
  const auto good = ObjectFileBytes({MeshData{quad, {{0, 1, 2}, {2, 1, 3}}}, MeshData{quad, {{0, 1, 2}}}});
  std::vector<uint8_t> table(65536, 5);
  // The fixed seed damages the same bytes in each run, so a failure can be repeated.
  std::mt19937 rng(11);
  const uint32_t blocks = BlocksInUse();
  int loaded = 0;
  for (int round = 0; round < 300; ++round) {
    auto bytes = good;
    const int changes = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < changes; ++k) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
    // Every seventh file is also cut short, to anything from 0 bytes to one less than its full
    // length.
    if (round % 7 == 0) bytes.resize(rng() % bytes.size());
    TempArchive archive({{"HURT.3DN", bytes}});
    ASSERT_TRUE(archive.open());
    Object3D obj = nullptr;
    // A refused file is not an error here. The block count at the end shows that failed loads
    // leave no memory behind either.
    if (!LoadObject(obj, "HURT")) continue;
    ++loaded;
    SetTexture(obj, -1, table.data());
    SetShadeTable(obj, -1, table.data());
    SetEnvMap(obj, -1, table.data());
    SetMixTable(obj, -1, table.data());
    // Runs one past the last mode on purpose, so the drawing code also meets a mode it does not
    // know.
    for (uint8_t mode = 0; mode <= DrawingModeCount; ++mode) {
      SetDrawMode(obj, -1, mode);
      // The results are not checked, as a damaged object may be refused or have no visible face.
      // DrawScene empties the list before FreeObject, so no entry is left pointing at freed
      // meshes.
      AddObject(scene_, obj);
      DrawScene(scene_, true);
    }
    FreeObject(obj);
  }
  // Guards against a test that passes because hardly any damaged file was loaded and drawn.
  EXPECT_GT(loaded, 100);
  EXPECT_EQ(BlocksInUse(), blocks);
}

TEST_F(SceneTest, LeavingOutHiddenFacesChangesNoPixelAndNoAnswer) {
  // Boxes in every drawing mode, tumbling through one another at many
  // depths: each frame drawn with every face and with the hidden ones left
  // out must give the same screen and the same count. The mixing modes read
  // what lies under them, so their frames show any face wrongly left out.
  const std::vector<uint8_t> box = ObjectFileBytes({BoxMesh(60, 3)});
  TempArchive archive({{"BOX.3DN", box}});
  ASSERT_TRUE(archive.open());
  std::vector<uint8_t> texture(65536), envMap(65536), lit(65536), mix(65536);
  std::mt19937 rng(21);
  // Random tables make neighbouring entries differ, so a wrong face or texel is likely to change a
  // pixel.
  for (auto* t : {&texture, &envMap, &lit, &mix})
    for (auto& b : *t) b = static_cast<uint8_t>(rng());
  constexpr int Boxes = 7;
  Object3D objects[Boxes] = {};
  for (Object3D& o : objects) {
    ASSERT_TRUE(LoadObject(o, "BOX"));
    SetTexture(o, -1, texture.data());
    SetShadeTable(o, -1, lit.data());
    SetEnvMap(o, -1, envMap.data());
    SetMixTable(o, -1, mix.data());
  }
  struct Scenario {
    const char* name;
    std::vector<uint8_t> modes;  // drawing mode of box i is modes[i % size]
  } scenarios[] = {
      {"textured env", {ModeTexturedEnvLit}},
      {"opaque modes", {ModeFlat, ModeGouraud, ModeTextured, ModeTexturedFlat, ModeTexturedGouraud,
                        ModeTexturedEnvLit, ModeEnvMapped}},
      {"with mixing, dots and lines", {ModeTexturedGouraud, ModeGouraudMix, ModeFlat, ModeFlatMix, ModeWire,
                                       ModeTexturedEnvLit, ModeDots}},
  };
  std::vector<uint8_t> every(FullBufferSize);
  // The switch is global, so its value is put back after the scenarios.
  const bool saved = LeaveOutHiddenFaces;
  for (const Scenario& sc : scenarios) {
    int passesThatPaid = 0;
    for (int frame = 0; frame < 40; ++frame) {
      for (int i = 0; i < Boxes; ++i) {
        Mesh* m = NthMesh(objects[i], 0);
        SetDrawMode(objects[i], -1, sc.modes[i % sc.modes.size()]);
        // The remainder is unsigned and has to become an int before the subtraction, or it would
        // wrap. The boxes get x from -120 to 119, y from -80 to 79 and z from 250 to 749, close
        // enough to overlap often.
        m->posX = static_cast<double>(static_cast<int>(rng() % 240) - 120);
        m->posY = static_cast<double>(static_cast<int>(rng() % 160) - 80);
        m->posZ = static_cast<double>(250 + static_cast<int>(rng() % 500));
        m->roll = static_cast<double>(rng() % 360);
        m->pitch = static_cast<double>(rng() % 360);
        m->yaw = static_cast<double>(rng() % 360);
      }
      int16_t answers[2];
      for (int leaveOut = 0; leaveOut < 2; ++leaveOut) {
        LeaveOutHiddenFaces = leaveOut == 1;
        // A pause left by an earlier frame would skip the pass, and the comparison would then test
        // nothing.
        scene_.hiddenPassPause = 0;
        std::fill(target_.begin(), target_.end(), 3);
        // The objects are added for both draws, because DrawScene empties the list.
        for (Object3D o : objects) ASSERT_TRUE(AddObject(scene_, o));
        ASSERT_GE(scene_.listCount, 64) << "too few faces for the pass to run";
        answers[leaveOut] = DrawScene(scene_, true);
        if (leaveOut == 0) every = target_;
      }
      // A pass that left out a third of the faces or more does not pause.
      passesThatPaid += scene_.hiddenPassPause == 0;
      // Faces that were left out still count in the answer, so callers cannot tell the difference.
      ASSERT_EQ(answers[1], answers[0]) << sc.name << " frame " << frame;
      ASSERT_TRUE(target_ == every) << sc.name << " frame " << frame;
    }
    EXPECT_GT(passesThatPaid, 0) << sc.name << ": no frame had enough hidden faces to test";
  }
  LeaveOutHiddenFaces = saved;
  for (Object3D o : objects) FreeObject(o);
}

TEST_F(SceneTest, HiddenFacePassPausesWhenItLeavesOutTooFew) {
  // Side by side, nothing hides anything: after one pass the scene draws the
  // next lists plainly, then tries again.
  std::vector<MeshVertex> verts;
  std::vector<MeshFace> faces;
  for (int i = 0; i < 80; ++i) {
    // Triangles 12 wide and 30 high stand 15 columns and 40 rows apart, so none overlap. The grid
    // ends at column 301 and row 154, which keeps the faces on the screen.
    const int x = 4 + (i % 20) * 15, y = 4 + (i / 20) * 40;
    // The index of this triangle's first vertex, taken before its three vertices are added.
    const uint16_t b = static_cast<uint16_t>(verts.size());
    verts.push_back(At(x, y));
    verts.push_back(At(x, y + 30));
    verts.push_back(At(x + 12, y));
    faces.push_back(Face(b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2)));
  }
  TestMesh grid(verts, faces);
  const bool saved = LeaveOutHiddenFaces;
  LeaveOutHiddenFaces = true;
  scene_.hiddenPassPause = 0;
  ASSERT_TRUE(AddObject(scene_, grid.obj()));
  EXPECT_EQ(DrawScene(scene_, true), 80);
  // The pass ran and found nothing to leave out, so it sets the pause to 15.
  EXPECT_EQ(scene_.hiddenPassPause, 15);
  ASSERT_TRUE(AddObject(scene_, grid.obj()));
  EXPECT_EQ(DrawScene(scene_, true), 80);
  // The second list is drawn without the pass and uses up one step of the pause.
  EXPECT_EQ(scene_.hiddenPassPause, 14);
  LeaveOutHiddenFaces = saved;
}

}  // namespace
