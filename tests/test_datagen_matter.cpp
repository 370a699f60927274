// The generated textures, tables, palettes, objects, maps and sample: the
// generator is run twice and must give the same bytes; every entry is read
// back through the demo's own loaders and checked against what the parts
// need (ramps, seamless tiling, holes, shade and mix tables, winding, scene
// limits, the tunnel maps, the bounce).
#include <gtest/gtest.h>

#include "support/generated_data.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/archive.h"
#include "data/memory.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "engine3d/scene.h"
#include "engine3d/texture.h"
#include "engine3d/vecmath.h"
#include "support/archive_fixture.h"
#include "support/graphics_fixture.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/screen.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The generator's output, made twice in temporary folders.
struct Generated {
  TempDir dirA, dirB;
  std::string archiveA, archiveB;
  std::map<std::string, Bytes> a, b;
  bool ok = false;
};

Generated& Gen() {
  static Generated g;
  static bool done = false;
  if (!done) {
    done = true;
    // The build's own archive; the generator runs again only for the
    // determinism check.
    g.archiveA = std::string(TARVE_BINARY_DIR) + "/TARVE.DAT";
    g.ok = LoadArchiveEntries(g.archiveA, g.a);
  }
  return g;
}

// A second, independent run, for the determinism check only.
Generated& GenSecond() {
  Generated& g = Gen();
  static bool done = false;
  if (!done && g.ok) {
    done = true;
    g.ok = RunGeneratorAgain(g.dirB.path(), g.archiveB, g.b);
  }
  return g;
}

const Bytes& Entry(const std::string& name) {
  static const Bytes empty;
  auto it = Gen().a.find(name);
  return it == Gen().a.end() ? empty : it->second;
}

const char* const kTextures[] = {"ORO",   "ALTAQUA", "TUNEL1",   "TUNEL2",  "TUNEL3",   "TUNEL4",  "PLATEOX2",
                                 "1KZ04", "PARANOIA", "HUECO",   "4KZ04",   "7KZ04",    "8KZ04",   "GRANIROS",
                                 "TILED3", "BURGN812", "AZUL351", "BEIGE031", "PATRN575"};
const char* const kObjects[] = {"BOLA", "DISCO3", "CUEVA", "ROCA2", "DONUT", "PINCHO2"};

// The ramps of each texture palette: [first, last] pairs.
std::vector<std::pair<int, int>> Ramps(const std::string& tex) {
  if (tex == "1KZ04" || tex == "AZUL351" || tex == "BURGN812" || tex == "BEIGE031" || tex == "PATRN575")
    return {{0, 127}, {128, 255}};
  return {{0, 255}};
}

double Luma(const uint8_t* pal, int i) { return 0.299 * pal[3 * i] + 0.587 * pal[3 * i + 1] + 0.114 * pal[3 * i + 2]; }

// Checks that pal[first..last] is a ramp: black at the start, near white at
// the end, brightness growing evenly with the index.
void ExpectRamp(const std::string& what, const uint8_t* pal, int first, int last, bool fromBlack = true) {
  SCOPED_TRACE(what + " ramp " + std::to_string(first) + ".." + std::to_string(last));
  if (fromBlack) {
    EXPECT_LT(Luma(pal, first), 1.0);
  }
  EXPECT_GT(Luma(pal, last), 58.0);
  double top = Luma(pal, last), bottom = Luma(pal, first);
  for (int i = first + 1; i <= last; ++i) {
    EXPECT_GE(Luma(pal, i), Luma(pal, i - 1) - 0.6) << "entry " << i;
    double expected = bottom + (top - bottom) * (i - first) / (last - first);
    EXPECT_NEAR(Luma(pal, i), expected, 1.5) << "entry " << i;
  }
}

class MatterData : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Gen().ok) << "the generator did not run"; }
};

TEST_F(MatterData, SameBytesOnEveryRun) {
  const Generated& g = GenSecond();
  ASSERT_TRUE(g.ok) << "the second generator run failed";
  EXPECT_EQ(ReadFileBytes(g.archiveA), ReadFileBytes(g.archiveB));
  ASSERT_EQ(g.a.size(), g.b.size());
  for (const auto& [name, bytes] : g.a) {
    auto it = g.b.find(name);
    ASSERT_NE(it, g.b.end()) << name;
    EXPECT_EQ(bytes, it->second) << name;
  }
}

TEST_F(MatterData, EveryEntryHasItsMagicAndSize) {
  struct Case {
    std::string name;
    std::string magic;
    std::size_t size;
  };
  std::vector<Case> cases;
  for (const char* t : kTextures) cases.push_back({std::string(t) + ".TEX", "TEX", 3 + 65536 + 768});
  for (const char* l : {"ALTAQUA", "MIX2", "PARANOIA", "MIX", "MIX3"})
    cases.push_back({std::string(l) + ".LGT", "LIGHT", 5 + 65535});
  cases.push_back({"PARANOIA.TRN", "TRANSPARENCY", 12 + 65535});
  for (const char* p : {"COLORES", "MORE", "PRUEBA"}) cases.push_back({std::string(p) + ".RGB", "PAL", 3 + 768});
  cases.push_back({"RAIZ.BIN", "", 65535});
  cases.push_back({"TUNEL.BIN", "", 32000});
  for (const Case& c : cases) {
    const Bytes& e = Entry(c.name);
    EXPECT_EQ(e.size(), c.size) << c.name;
    ASSERT_GE(e.size(), c.magic.size()) << c.name;
    EXPECT_EQ(std::string(e.begin(), e.begin() + c.magic.size()), c.magic) << c.name;
  }
  for (const char* o : kObjects) {
    const Bytes& e = Entry(std::string(o) + ".3DN");
    ASSERT_GE(e.size(), 5u) << o;
    EXPECT_EQ(std::string(e.begin(), e.begin() + 3), "3DN") << o;
  }
}

TEST_F(MatterData, PalettesAreRampsWithinSixBits) {
  for (const char* t : kTextures) {
    const Bytes& e = Entry(std::string(t) + ".TEX");
    ASSERT_EQ(e.size(), 66307u) << t;
    const uint8_t* pal = e.data() + 3 + 65536;
    for (int i = 0; i < 768; ++i) ASSERT_LE(pal[i], 63) << t << " byte " << i;
    for (auto [first, last] : Ramps(t)) ExpectRamp(t, pal, first, last);
  }
  const uint8_t* colores = Entry("COLORES.RGB").data() + 3;
  const uint8_t* more = Entry("MORE.RGB").data() + 3;
  const uint8_t* prueba = Entry("PRUEBA.RGB").data() + 3;
  for (const uint8_t* pal : {colores, more, prueba}) {
    for (int i = 0; i < 768; ++i) ASSERT_LE(pal[i], 63);
    Palette p;
    std::memcpy(p.bytes, pal, 768);
    uint8_t w = NearestColour(Colour{63, 63, 63}, p);
    EXPECT_GT(Luma(pal, w), 58.0);
  }
  ExpectRamp("COLORES", colores, 0, 255);
  ExpectRamp("MORE", more, 1, 100, false);  // the shards' colours 1..100 (entry 1 is dim, not black)
  for (int i = 1; i < 256; ++i) EXPECT_GT(Luma(prueba, i), 8.0) << "PRUEBA entry " << i << " must show";
}

// The step from the last row (column) to the first must look like any other
// step between neighbouring rows (columns): a texture that does not wrap
// shows its worst step there.
TEST_F(MatterData, TexturesTileSeamlessly) {
  for (const char* t : kTextures) {
    const uint8_t* tex = Entry(std::string(t) + ".TEX").data() + 3;
    const uint8_t* pal = tex + 65536;
    auto L = [&](int x, int y) { return Luma(pal, tex[(y & 255) * 256 + (x & 255)]); };
    for (int axis = 0; axis < 2; ++axis) {
      double worstInner = 0, wrap = 0;
      for (int k = 0; k < 256; ++k) {
        double step = 0;
        for (int i = 0; i < 256; ++i)
          step += axis == 0 ? std::fabs(L(i, k) - L(i, k + 1)) : std::fabs(L(k, i) - L(k + 1, i));
        step /= 256;
        if (k == 255) wrap = step;
        else worstInner = std::max(worstInner, step);
      }
      EXPECT_LE(wrap, 1.1 * worstInner + 0.2) << t << (axis == 0 ? ": rows" : ": columns") << " do not wrap";
    }
  }
}

// The mirrored ball of the donut part wears BEIGE031 as its texture and as
// its light map (indexed by the normal, centre 128): the map is bright in
// the middle and dark towards the rim of that disc, so the ball shades from
// a bright middle to a dark outline instead of reading as a flat disc.
TEST_F(MatterData, MirrorBallLightMapIsBrightInTheMiddle) {
  const uint8_t* tex = Entry("BEIGE031.TEX").data() + 3;
  double middle = 0, rim = 0;
  int nm = 0, nr = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const double r = std::hypot(x + 0.5 - 128.0, y + 0.5 - 128.0);
      if (r < 40) middle += tex[y * 256 + x], ++nm;
      if (r > 104 && r < 124) rim += tex[y * 256 + x], ++nr;
    }
  middle /= nm;
  rim /= nr;
  EXPECT_GT(middle, 90.0) << "bright mirrors in the middle (level 128 keeps the colour)";
  EXPECT_GT(middle, 1.6 * rim);
}

TEST_F(MatterData, HolesTransparencyAndRampRanges) {
  struct Case {
    const char* name;
    int lo, hi;          // non-zero texels lie in lo..hi
    double minZero, maxZero;  // share of texel 0
  };
  const Case cases[] = {
      {"TUNEL1", 1, 255, 0.1, 0.7}, {"TUNEL2", 1, 255, 0.1, 0.7}, {"TUNEL3", 1, 255, 0.1, 0.7},
      {"TUNEL4", 1, 255, 0.05, 0.5}, {"1KZ04", 128, 255, 0.2, 0.9}, {"BURGN812", 129, 255, 0, 0},
      {"PATRN575", 129, 255, 0, 0},  {"AZUL351", 1, 127, 0, 0},    {"BEIGE031", 1, 127, 0, 0},
      {"ALTAQUA", 1, 255, 0, 0},     {"PLATEOX2", 1, 255, 0, 0},   {"ORO", 1, 255, 0, 0},
  };
  for (const Case& c : cases) {
    const uint8_t* tex = Entry(std::string(c.name) + ".TEX").data() + 3;
    int zeros = 0, outside = 0;
    for (int i = 0; i < 65536; ++i) {
      if (tex[i] == 0) ++zeros;
      else if (tex[i] < c.lo || tex[i] > c.hi) ++outside;
    }
    EXPECT_EQ(outside, 0) << c.name;
    EXPECT_GE(zeros / 65536.0, c.minZero) << c.name;
    EXPECT_LE(zeros / 65536.0, c.maxZero) << c.name;
  }
}

class MatterLoaded : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_TRUE(Gen().ok);
    SetMemoryBudget(DefaultMemoryBudget * 4);
    ASSERT_TRUE(OpenArchive(Gen().archiveA));
  }
  void TearDown() override {
    CloseArchive();
    GraphicsTest::TearDown();
  }
};

// Each light set with the palettes it is shown under: level 128 keeps the
// colour, lower levels darken it in proportion down to the set's floor (the
// part of the colour that level 0 keeps), higher ones brighten it towards
// white, never leaving the colour's ramp. The sets of the cave and of the
// ring part keep a floor: their objects turn right away from their one
// light and must not go black.
TEST_F(MatterLoaded, LightSetsShadeWithinTheRampsOnScreen) {
  struct Case {
    const char* light;
    std::vector<const char*> palettes;
    double floor;
  };
  const Case cases[] = {
      {"ALTAQUA", {"ALTAQUA"}, 0.0},
      {"MIX2", {"TUNEL4"}, 0.375},
      {"PARANOIA", {"PARANOIA", "ORO", "HUECO", "4KZ04", "7KZ04", "8KZ04"}, 0.0},
      {"MIX", {"AZUL351"}, 0.375},
      {"MIX3", {"PATRN575"}, 0.0},
  };
  for (const Case& c : cases) {
    LightSet ls = nullptr;
    ASSERT_TRUE(LoadLightSet(ls, c.light)) << c.light;
    for (const char* texName : c.palettes) {
      Texture tex = nullptr;
      Palette pal;
      ASSERT_TRUE(LoadTexture(texName, tex, pal)) << texName;
      for (auto [first, last] : Ramps(texName)) {
        double top = Luma(pal.bytes, last);
        for (int col = first + 1; col <= last; ++col) {
          ASSERT_EQ(ls[col * 256 + 128], col) << c.light << " colour " << col;
          for (int s = 0; s < 256; ++s) {
            if (col == 255 && s == 255) continue;  // the byte a light set does not store
            int out = ls[col * 256 + s];
            ASSERT_TRUE(out >= first && out <= last) << c.light << " leaves the ramp at " << col << "," << s;
            if (s > 0) {
              ASSERT_GE(out, ls[col * 256 + s - 1]) << c.light << " " << col << "," << s;
            }
            double base = Luma(pal.bytes, col);
            double want = s <= 128 ? base * (c.floor + (1.0 - c.floor) * s / 128.0)
                                   : base + (top - base) * (s - 128) / 127.0;
            ASSERT_NEAR(Luma(pal.bytes, out), want, 2.5) << c.light << " under " << texName << " " << col << "," << s;
          }
        }
      }
      FreeTexture(tex);
    }
    FreeLightSet(ls);
  }
}

// The mix table through the shade table: the background shows through and
// light adds to it.
TEST_F(MatterLoaded, TransparencyTableIsSeeThroughGlass) {
  TranspTable mix = nullptr;
  LightSet ls = nullptr;
  ASSERT_TRUE(LoadTranspTable(mix, "PARANOIA"));
  ASSERT_TRUE(LoadLightSet(ls, "PARANOIA"));
  for (int c = 0; c < 256; ++c) EXPECT_EQ(mix[c], c);
  for (int s : {40, 80, 128, 180, 230}) {
    int prev = 0;
    int distinct = 0;
    for (int screen = 1; screen < 256; ++screen) {
      int out = ls[mix[screen * 256 + s] * 256 + s];
      EXPECT_GE(out, prev - 2) << "shade " << s << " screen " << screen;
      if (out != prev) ++distinct;
      prev = out;
    }
    EXPECT_GT(distinct, 20) << "the background must show through at shade " << s;
  }
  for (int screen : {30, 100, 200}) {
    int dim = ls[mix[screen * 256 + 60] * 256 + 60], lit = ls[mix[screen * 256 + 220] * 256 + 220];
    EXPECT_GT(lit, dim + 20) << "light must add at screen " << screen;
    EXPECT_GE(lit, screen * 7 / 10) << "a lit glass keeps the background at screen " << screen;
  }
  FreeLightSet(ls);
  FreeTranspTable(mix);
}

struct ObjectFacts {
  int vertices = 0, faces = 0;
  double minRadius = 1e30, maxRadius = 0;
};

ObjectFacts Facts(Object3D o) {
  ObjectFacts f;
  for (Mesh* m = o; m; m = m->next) {
    f.vertices += m->vertexCount;
    f.faces += m->faceCount;
    for (int i = 0; i < m->vertexCount; ++i) {
      const MeshVertex& v = m->vertices[i];
      double r = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
      f.minRadius = std::min(f.minRadius, r);
      f.maxRadius = std::max(f.maxRadius, r);
    }
  }
  return f;
}

TEST_F(MatterLoaded, ObjectsLoadClosedUnitNormalsNoSeamFaces) {
  for (const char* name : kObjects) {
    SCOPED_TRACE(name);
    Object3D o = nullptr;
    ASSERT_TRUE(LoadObject(o, name));
    bool inward = std::string(name) == "CUEVA";
    for (Mesh* m = o; m; m = m->next) {
      ASSERT_LE(m->vertexCount, MaxMeshVertices);
      ASSERT_LE(m->faceCount, MaxMeshFaces);
      for (int i = 0; i < m->vertexCount; ++i) {
        const MeshVertex& v = m->vertices[i];
        double l = std::sqrt(double(v.nx) * v.nx + double(v.ny) * v.ny + double(v.nz) * v.nz);
        ASSERT_NEAR(l, 65536.0, 2.0) << "vertex " << i;
      }
      double volume = 0;
      int disagree = 0;
      for (int f = 0; f < m->faceCount; ++f) {
        const MeshFace& fc = m->faces[f];
        ASSERT_TRUE(fc.a < m->vertexCount && fc.b < m->vertexCount && fc.c < m->vertexCount);
        const MeshVertex &a = m->vertices[fc.a], &b = m->vertices[fc.b], &c = m->vertices[fc.c];
        double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
        double gx = uy * wz - uz * wy, gy = uz * wx - ux * wz, gz = ux * wy - uy * wx;
        volume += a.x * gx + a.y * gy + a.z * gz;
        double nx = double(a.nx) + b.nx + c.nx, ny = double(a.ny) + b.ny + c.ny, nz = double(a.nz) + b.nz + c.nz;
        if (gx * nx + gy * ny + gz * nz <= 0) ++disagree;
        int umin = std::min({a.u, b.u, c.u}), umax = std::max({a.u, b.u, c.u});
        int vmin = std::min({a.v, b.v, c.v}), vmax = std::max({a.v, b.v, c.v});
        ASSERT_LT(umax - umin, 128) << "face " << f << " runs across the u seam";
        ASSERT_LT(vmax - vmin, 128) << "face " << f << " runs across the v seam";
      }
      EXPECT_EQ(disagree, 0) << "faces wound against their normals";
      if (inward) {
        EXPECT_LT(volume, 0) << "the cave must face inwards";
      } else {
        EXPECT_GT(volume, 0) << "a closed object must face outwards";
      }
    }
    FreeObject(o);
  }
}

// The limits the parts put on the objects' sizes and counts.
TEST_F(MatterLoaded, ObjectsFitTheirScenes) {
  std::map<std::string, ObjectFacts> f;
  for (const char* name : kObjects) {
    Object3D o = nullptr;
    ASSERT_TRUE(LoadObject(o, name)) << name;
    f[name] = Facts(o);
    FreeObject(o);
  }
  EXPECT_LE(9 * f["BOLA"].faces, SceneCapacity);  // eight balls and the sphere
  EXPECT_LE(f["CUEVA"].faces + 2 * f["ROCA2"].faces, SceneCapacity);
  EXPECT_LE(8 * f["DONUT"].faces + f["BOLA"].faces, SceneCapacity);
  EXPECT_LE(2 * f["PINCHO2"].faces + f["BOLA"].faces, SceneCapacity);
  // Part 7: the sphere, 15 times the ball at depth 10000, stays behind the
  // farthest ball (depth 6100 and its own radius).
  EXPECT_GT(10000 - 15 * f["BOLA"].maxRadius, 6100 + f["BOLA"].maxRadius);
  // The cave's walls stay clear of the camera (500 from the centre, x up to
  // 1024, y up to 256) by more than the near distance.
  EXPECT_GT(f["CUEVA"].minRadius, std::sqrt(500.0 * 500 + 1024.0 * 1024 + 256.0 * 256) + 300);
  // The ring of part 11 (scaled 3.5, centre 456 from the viewer) surrounds
  // the viewer: its inner edge lies beyond the viewer by the near distance.
  EXPECT_GT(3.5 * f["DONUT"].minRadius, 456 + 50);
  // The shared wire ball reads as a small ball: at its resting depth 650
  // well under half the screen's height across, and on the cue jump to 400
  // under three quarters of it, yet never a speck.
  EXPECT_LT(2 * f["BOLA"].maxRadius * 512 / 650, 100);
  EXPECT_LT(2 * f["BOLA"].maxRadius * 512 / 400, 150);
  EXPECT_GT(2 * f["BOLA"].maxRadius * 512 / 650, 50);
}

// The renderer keeps the faces turned to the viewer and drops the others:
// about half of a closed object, and every kept face has its normal
// towards the camera.
TEST_F(MatterLoaded, RendererKeepsTheFacesTurnedToTheViewer) {
  struct Pose {
    double roll, pitch, yaw;
  };
  const Pose poses[] = {{0, 0, 0}, {30, 60, 10}, {200, 140, 300}, {90, 270, 45}};
  int poseIndex = 0;
  // Each object drawn the way its part draws it, for looking at the saved frames.
  struct Look {
    const char* name;
    uint8_t mode;
    const char *texture, *envMap, *light;
  };
  const Look looks[] = {{"BOLA", ModeTexturedEnvLit, "PARANOIA", "ORO", "PARANOIA"},
                        {"DISCO3", ModeTexturedEnvLit, "ALTAQUA", "ORO", "ALTAQUA"},
                        {"CUEVA", ModeTexturedGouraud, "PLATEOX2", nullptr, "MIX2"},
                        {"ROCA2", ModeTexturedGouraud, "TUNEL4", nullptr, "MIX2"},
                        {"DONUT", ModeTexturedEnvLit, "PATRN575", "ORO", "MIX3"},
                        {"PINCHO2", ModeTexturedEnvLit, "PARANOIA", "ORO", "PARANOIA"}};
  for (const Look& look : looks) {
    const char* name = look.name;
    SCOPED_TRACE(name);
    Object3D o = nullptr;
    ASSERT_TRUE(LoadObject(o, name));
    Texture tex = nullptr, env = nullptr;
    LightSet ls = nullptr;
    Palette pal, scratch;
    ASSERT_TRUE(LoadLightSet(ls, look.light));
    if (look.envMap) {
      ASSERT_TRUE(LoadTexture(look.envMap, env, scratch));
    }
    ASSERT_TRUE(LoadTexture(look.texture, tex, pal));
    SetTexture(o, -1, tex);
    SetShadeTable(o, -1, ls);
    if (env) SetEnvMap(o, -1, env);
    bool cave = std::string(name) == "CUEVA";
    ObjectFacts f = Facts(o);
    for (const Pose& p : poses) {
      Scene scene;
      ASSERT_TRUE(CreateScene(scene, SceneCapacity));
      o->roll = p.roll;
      o->pitch = p.pitch;
      o->yaw = p.yaw;
      o->posZ = cave ? 0.0 : f.maxRadius * 8.0;  // whole on screen
      if (cave) scene.focal = 128.0;
      int16_t light = AddLight(scene);
      AimLight(scene, light, Vec3{50, -50, -100}, Vec3{-200, -300, 400});
      SetDrawMode(o, -1, look.mode);
      ASSERT_TRUE(AddObject(scene, o));
      int kept = scene.listCount;
      Mat3 m = RotationMatrix(p.roll * DegToRad, p.pitch * DegToRad, p.yaw * DegToRad);
      int wrong = 0;
      for (int k = 0; k < kept; ++k) {
        const MeshFace& fc = o->faces[scene.faceList[k].faceIndex];
        const MeshVertex* vs[3] = {&o->vertices[fc.a], &o->vertices[fc.b], &o->vertices[fc.c]};
        Vec3 w[3];
        for (int q = 0; q < 3; ++q) {
          w[q] = MatTimesVec(m, Vec3{double(vs[q]->x), double(vs[q]->y), double(vs[q]->z)});
          w[q].z += o->posZ;
        }
        Vec3 e1{w[1].x - w[0].x, w[1].y - w[0].y, w[1].z - w[0].z};
        Vec3 e2{w[2].x - w[0].x, w[2].y - w[0].y, w[2].z - w[0].z};
        double nx = e1.y * e2.z - e1.z * e2.y, ny = e1.z * e2.x - e1.x * e2.z, nz = e1.x * e2.y - e1.y * e2.x;
        double cx = w[0].x, cy = w[0].y, cz = w[0].z;
        // Faces seen almost edge-on (slivers under two pixels wide) or only
        // a pixel or two in size may go either way by the rounding of the
        // screen positions; a face clearly turned away must not be kept.
        double nl = std::sqrt(nx * nx + ny * ny + nz * nz), cl = std::sqrt(cx * cx + cy * cy + cz * cz);
        double sx[3], sy[3];
        for (int q = 0; q < 3; ++q) {
          sx[q] = w[q].x * scene.focal / w[q].z;
          sy[q] = w[q].y * scene.focal / w[q].z;
        }
        double area = std::fabs((sx[1] - sx[0]) * (sy[2] - sy[0]) - (sy[1] - sy[0]) * (sx[2] - sx[0])) / 2;
        double longest = 0;
        for (int q = 0; q < 3; ++q)
          longest = std::max(longest, std::hypot(sx[(q + 1) % 3] - sx[q], sy[(q + 1) % 3] - sy[q]));
        const double height = longest > 0 ? 2 * area / longest : 0;  // a sliver's width
        if (nl > 0 && area > 6.0 && height > 1.5 && (cx * nx + cy * ny + cz * nz) / (nl * cl) > 0.1) ++wrong;
      }
      EXPECT_EQ(wrong, 0) << "kept faces turned away, pose " << p.roll;
      if (cave) {
        EXPECT_GT(kept, o->faceCount / 10) << "the cave is seen from inside";
      } else {
        // The disc has more faces on its grooved side than on its plain one.
        bool disc = std::string(name) == "DISCO3";
        EXPECT_GT(kept, o->faceCount * (disc ? 15 : 30) / 100) << "pose " << p.roll;
        EXPECT_LT(kept, o->faceCount * (disc ? 75 : 60) / 100) << "pose " << p.roll;
      }
      std::memset(DrawTarget, 0, BufferSize);
      EXPECT_GT(DrawScene(scene, true), 0);
      int lit = 0;
      for (int px = 0; px < 64000; ++px) lit += DrawTarget[px] != 0;
      EXPECT_GT(lit, 500) << "the object must cover part of the screen";
      SaveFrame(std::string("matter_") + name + "_" + std::to_string(poseIndex++ % 4), DrawTarget, pal.bytes);
      FreeScene(scene);
    }
    FreeTexture(tex);
    if (env) FreeTexture(env);
    FreeLightSet(ls);
    FreeObject(o);
  }
}

TEST_F(MatterData, DistanceTableIsTheRoot) {
  const Bytes& raiz = Entry("RAIZ.BIN");
  ASSERT_EQ(raiz.size(), 65535u);
  for (uint32_t i = 0; i < raiz.size(); ++i) {
    if (i <= 35401) {
      ASSERT_NEAR(raiz[i], std::sqrt(double(i)), 0.5 + 1e-9) << i;
    }
    if (i > 0) {
      ASSERT_GE(raiz[i], raiz[i - 1]) << i;
    }
  }
}

// The part shows map line j, column i at block row 99 - j, column 159 - i:
// seen on screen, the column map is the angle around the centre (one turn
// is 256) and the row map falls with the distance.
TEST_F(MatterData, TunnelMapsLookRightTurned) {
  const Bytes& t = Entry("TUNEL.BIN");
  ASSERT_EQ(t.size(), 32000u);
  int jumps = 0;
  for (int r = 0; r < 99; ++r) {
    for (int c = 0; c < 159; ++c) {
      int j = 99 - r, i = 159 - c;
      double x = 2 * c + 1 - 160.0, y = 2 * r + 1 - 100.0;
      double turn = std::atan2(y, x) / (2 * M_PI);
      if (turn < 0) turn += 1;
      int col = t[16000 + j * 160 + i];
      double diff = std::fabs(col - turn * 256);
      diff = std::min(diff, 256 - diff);
      ASSERT_LE(diff, 1.5) << "block " << r << "," << c;
      double rho = std::sqrt(x * x + y * y);
      if (rho > 24 && c + 1 < 159) {  // the neighbour to the right
        double x2 = x + 2, rho2 = std::sqrt(x2 * x2 + y * y);
        int row = t[j * 160 + i], row2 = t[j * 160 + i - 1];
        if (rho2 > rho) {
          EXPECT_LE(row2, row) << "depth must fall outwards at " << r << "," << c;
        }
      }
    }
  }
  // Around a ring the angle runs through every value and wraps once.
  int prev = -1;
  for (int k = 0; k <= 720; ++k) {
    double a = k * 2 * M_PI / 720;
    int c = static_cast<int>((160 + 60 * std::cos(a) - 1) / 2), r = static_cast<int>((100 + 60 * std::sin(a) - 1) / 2);
    int col = t[16000 + (99 - r) * 160 + (159 - c)];
    if (prev >= 0 && col < prev - 128) ++jumps;
    if (prev >= 0 && col > prev + 128) jumps += 100;  // running backwards
    prev = col;
  }
  EXPECT_EQ(jumps, 1);
}

TEST_F(MatterData, BounceIsShortAndPunchy) {
  const Bytes& w = Entry("REBOTE.WAV");
  ASSERT_GT(w.size(), 44u);
  EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
  int rate = w[24] | (w[25] << 8);
  EXPECT_GE(rate, 8000);
  EXPECT_EQ(w[22] | (w[23] << 8), 1);  // mono
  EXPECT_EQ(w[34] | (w[35] << 8), 8);  // 8 bits
  std::size_t n = w.size() - 44;
  EXPECT_LT(n, static_cast<std::size_t>(rate) / 2) << "short";
  int peak = 0;
  for (std::size_t i = 44; i < 44 + static_cast<std::size_t>(rate / 30) && i < w.size(); ++i) peak = std::max(peak, std::abs(w[i] - 128));
  EXPECT_GT(peak, 90) << "a strong attack";
  double tail = 0;
  std::size_t from = 44 + n * 8 / 10;
  for (std::size_t i = from; i < w.size(); ++i) tail += std::abs(w[i] - 128);
  EXPECT_LT(tail / (w.size() - from), 6.0) << "it dies away";
  EXPECT_EQ(w.back(), 128);
}

}  // namespace
