// The cave part: its palette, the change-over at the first frame that ends
// with fewer than 500 ticks left (white flash, the cave no longer drawn, the
// darkening trails), Escape in both phases, the missing files and what it
// frees. The test cave and rocks are boxes whose textures are one colour
// each, drawn through a light set that keeps the texel, so every pixel tells
// which object drew it. The probes give the camera, the light and the
// objects of every frame, checked against the part's rules of motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "support/angle_steps.h"
#include "support/box_mesh.h"
#include "support/mesh_tap.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/palette.h"

namespace {

constexpr int Row = 5;
constexpr uint32_t Length = 2100;
constexpr uint32_t TrailTicks = 500;
constexpr uint8_t CaveColour = 50;
constexpr uint8_t RockColour = 100;

// A grey ramp with the two object colours made unique, so that no colour is
// darkened into them.
Palette RockPalette() {
  Palette p = GreyRamp();
  const Colour red{63, 0, 0}, green{0, 63, 0};
  p[3 * CaveColour] = red.r, p[3 * CaveColour + 1] = red.g, p[3 * CaveColour + 2] = red.b;
  p[3 * RockColour] = green.r, p[3 * RockColour + 1] = green.g, p[3 * RockColour + 2] = green.b;
  return p;
}

// A palette the part must not show: its own is overwritten by the rock's.
Palette CavePalette() {
  Palette p;
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((i * 7) % 64);
  return p;
}

std::vector<uint8_t> OneColour(uint8_t c) { return std::vector<uint8_t>(65536, c); }

std::vector<ArchiveInput> Entries() {
  return WithStartupEntries({
      {"PLATEOX2.TEX", TextureBytes(OneColour(CaveColour), CavePalette())},
      {"TUNEL4.TEX", TextureBytes(OneColour(RockColour), RockPalette())},
      {"MIX2.LGT", LightSetBytes(KeepTexelTable())},
      {"CUEVA.3DN", ObjectFileBytes({BoxMesh(2000, 8)})},
      {"ROCA2.3DN", ObjectFileBytes({BoxMesh(60, 2)})},
  });
}

bool AllWhite(const uint8_t* palette) {
  return std::all_of(palette, palette + 768, [](uint8_t c) { return c == 63; });
}

// What each ShowFrame frame showed (the last picture of its number).
struct Shown {
  uint32_t ticks = 0;
  uint32_t cave = 0, rock = 0;  // pixel counts
  bool palettePart = false;                      // the rock texture's palette
};

struct Observed {
  PartRun run;
  std::vector<Shown> frames;            // index = frame number
  std::vector<uint32_t> presentTicks;   // per picture, in order
  int firstWhite = -1;                  // picture index
  uint32_t whiteFrame = 0;              // the frame drawn when it showed
  bool endsWhite = false;               // the last picture
};

Observed RunWhole() {
  Observed o;
  const Palette part = RockPalette();
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.onFrame = [&](const FrameView& v) {
    if (o.frames.size() <= v.frame) o.frames.resize(v.frame + 1);
    Shown f;
    f.ticks = v.ticks;
    for (int i = 0; i < 64000; ++i) {
      f.cave += v.pixels[i] == CaveColour;
      f.rock += v.pixels[i] == RockColour;
    }
    f.palettePart = std::memcmp(v.palette, part.bytes, 768) == 0;
    o.frames[v.frame] = f;
    if (o.firstWhite < 0 && AllWhite(v.palette)) {
      o.firstWhite = static_cast<int>(o.presentTicks.size());
      o.whiteFrame = v.frame;
    }
    o.presentTicks.push_back(v.ticks);
    o.endsWhite = AllWhite(v.palette);
  };
  o.run = RunPart(s);
  return o;
}

struct Probed {
  PartRun run;
  uint32_t trails = 0;  // the first frame of the trails
  std::map<uint32_t, std::vector<MeshAddedRecord>> meshes;
  std::map<uint32_t, std::vector<SceneDrawnRecord>> scenes;
  MeshTap geometry;     // each mesh's geometry
};

Probed RunProbed() {
  Probed p;
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.onMeshAdded = [&](const MeshAddedRecord& m) { p.geometry.Keep(m); };
  p.run = RunPart(s);
  for (const MeshDrawn& m : p.run.meshes) p.meshes[m.frame].push_back(m.r);
  for (const SceneDrawn& d : p.run.scenes) p.scenes[d.frame].push_back(d.r);
  for (const Drawn2D& d : p.run.DrawsOf(Draw2D::OutputMode))
    if (d.r.value == 9) p.trails = d.frame;
  return p;
}

double Sin(int a) { return std::sin(a * 0.01745329252); }
double Cos(int a) { return std::cos(a * 0.01745329252); }
// One step towards the target from both sides.
double Approach(double v, double target, double step) {
  if (v > target) v -= step;
  if (v < target) v += step;
  return v;
}

// The motion as the part's rules give it.
struct Motion {
  int a = 0, b = 90;
  double ambient = -128.0;
  Vec3 camPos{0.0, 0.0, 6000.0}, camAngles{0.0, 0.0, 0.0};  // roll, pitch, yaw
  Vec3 light{0.0, 0.0, 0.0};                                // the second light point
  double rock[2][6] = {{0, 0, 6500, 0, 0, 0}, {0, 0, 6250, 0, 0, 0}};  // x, y, z, roll, pitch, yaw

  void Tumble(double* r, double pitch, double roll, double yaw) {
    r[4] = TurnUp(r[4], pitch), r[3] = TurnUp(r[3], roll), r[5] = TurnUp(r[5], yaw);
  }
  void CaveStep() {
    if (ambient < 80.0) ambient += 8.25;
    camAngles.z = TurnDown(camAngles.z, 1.95);
    camAngles.x = TurnUp(camAngles.x, 0.85);
    camAngles.y = TurnUp(camAngles.y, 0.4);
    camPos.x = Sin(a) * 1024.0;
    a = TurnUp(a, 2);
    camPos.y = Cos(a) * 256.0;
    light = Vec3{Sin(a) * 256.0, Cos(a) * 512.0, Sin(b) * 1024.0};
    b = TurnUp(b, 2);
    Tumble(rock[0], 1, 2, 3);
    rock[0][0] = light.z, rock[0][1] = light.z / 2.0;
    Tumble(rock[1], 3, 2, 1);
    rock[1][0] = -(light.z / 2.0), rock[1][1] = -light.z;
  }
  void TrailStep() {
    for (double* angle : {&camAngles.y, &camAngles.x, &camAngles.z})
      if (*angle > 0.0) *angle -= 5.0;
    camPos.x = Approach(camPos.x, 0.0, 10.0);
    camPos.y = Approach(camPos.y, 0.0, 10.0);
    Tumble(rock[0], 2, 4, 6);
    rock[0][0] = Approach(rock[0][0], 250.0, 50.0), rock[0][1] = Approach(rock[0][1], 100.0, 50.0);
    Tumble(rock[1], 6, 4, 2);
    rock[1][0] = Approach(rock[1][0], -100.0, 50.0), rock[1][1] = Approach(rock[1][1], -50.0, 50.0);
    light = Vec3{Sin(a) * 256.0, Cos(a) * 512.0, Sin(b) * 1024.0};
    b = TurnUp(b, 2);
    a = TurnUp(a, 2);
  }
};

void ExpectVec(const Vec3& v, const Vec3& expected, const char* what) {
  EXPECT_NEAR(v.x, expected.x, 1e-6) << what;
  EXPECT_NEAR(v.y, expected.y, 1e-6) << what;
  EXPECT_NEAR(v.z, expected.z, 1e-6) << what;
}

// Every frame: the camera, the one light aimed from (50, -50, -100) at the
// moving point, the lens and the light level, and the cave (in the cave
// phase only) and the two rocks with their places and angles.
TEST(CaveRocks, CameraLightAndRocksInEveryFrameMoveByTheirRules) {
  const Probed p = RunProbed();
  ASSERT_TRUE(p.run.returned) << p.run.text;
  ASSERT_GT(p.trails, 30u);
  ASSERT_GT(p.run.frames, p.trails + 40) << "long enough to settle";
  const std::vector<Drawn2D> modes = p.run.DrawsOf(Draw2D::OutputMode);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].r.value, 1) << "the plain output first";

  const std::vector<MeshAddedRecord>& firstFrame = p.meshes.at(1);
  ASSERT_EQ(firstFrame.size(), 3u);
  const Mesh *cave = firstFrame[0].mesh, *rockA = firstFrame[1].mesh, *rockB = firstFrame[2].mesh;
  Motion m;
  for (uint32_t f = 1; f <= p.run.frames; ++f) {
    const bool inCave = f < p.trails;
    SCOPED_TRACE(testing::Message() << "frame " << f << (inCave ? " (cave)" : " (trails)"));
    if (inCave) m.CaveStep();
    else m.TrailStep();

    const auto scenes = p.scenes.find(f);
    ASSERT_NE(scenes, p.scenes.end());
    ASSERT_EQ(scenes->second.size(), 1u);
    const SceneDrawnRecord& d = scenes->second[0];
    EXPECT_TRUE(d.sort);
    EXPECT_EQ(d.focal, 128.0);
    EXPECT_DOUBLE_EQ(d.ambient, m.ambient);
    ExpectVec(d.cameraPos, m.camPos, "camera position");
    ExpectVec(d.cameraAngles, m.camAngles, "camera roll, pitch, yaw");
    ASSERT_TRUE(d.lights[0].active);
    EXPECT_FALSE(d.lights[1].active);
    const Vec3 towards{m.light.x - 50.0, m.light.y + 50.0, m.light.z + 100.0};
    const double length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
    ExpectVec(d.lights[0].direction, Vec3{towards.x / length, towards.y / length, towards.z / length}, "light");

    const auto list = p.meshes.find(f);
    ASSERT_NE(list, p.meshes.end());
    ASSERT_EQ(list->second.size(), inCave ? 3u : 2u);
    std::size_t k = 0;
    if (inCave) {
      const MeshAddedRecord& c = list->second[k++];
      ASSERT_EQ(c.mesh, cave);
      EXPECT_EQ(c.posZ, 6500.0);
      EXPECT_EQ(c.posX, 0.0);
      EXPECT_EQ(c.posY, 0.0);
    }
    for (int i = 0; i < 2; ++i, ++k) {
      SCOPED_TRACE(i == 0 ? "rock A" : "rock B");
      const MeshAddedRecord& r = list->second[k];
      ASSERT_EQ(r.mesh, i == 0 ? rockA : rockB);
      EXPECT_NEAR(r.posX, m.rock[i][0], 1e-6);
      EXPECT_NEAR(r.posY, m.rock[i][1], 1e-6);
      EXPECT_EQ(r.posZ, m.rock[i][2]);
      EXPECT_NEAR(r.roll, m.rock[i][3], 1e-9);
      EXPECT_NEAR(r.pitch, m.rock[i][4], 1e-9);
      EXPECT_NEAR(r.yaw, m.rock[i][5], 1e-9);
    }
    if (testing::Test::HasFailure()) break;
  }
  // The rocks settle near their places, the camera back at rest.
  EXPECT_GE(m.rock[0][0], 250.0);
  EXPECT_LT(m.rock[0][0], 300.0);
  EXPECT_NEAR(p.scenes.at(p.run.frames).at(0).cameraPos.x, 0.0, 10.0);
}

// The cave is drawn with its texture and the rocks with the other, all
// three textured and shaded through the one light set; rock B is rock A's
// clone; the rocks are twice the file's size with half its texture
// coordinates, and come nearer than the cave before they are cut.
TEST(CaveRocks, CaveAndRocksTheirMaterialsAndSizes) {
  const Probed p = RunProbed();
  ASSERT_TRUE(p.run.returned) << p.run.text;
  const std::vector<MeshAddedRecord>& list = p.meshes.at(5);
  ASSERT_EQ(list.size(), 3u);
  const MeshAddedRecord &cave = list[0], &a = list[1], &b = list[2];
  for (const MeshAddedRecord* r : {&cave, &a, &b}) {
    EXPECT_EQ(r->drawMode, ModeTexturedGouraud);
    EXPECT_NE(r->shadeTable, nullptr);
    EXPECT_EQ(r->shadeTable, cave.shadeTable);
    EXPECT_NE(r->texture, nullptr);
  }
  EXPECT_NE(a.texture, cave.texture);
  EXPECT_EQ(b.texture, a.texture);
  EXPECT_NE(a.mesh, b.mesh);

  const MeshSeen &caveMesh = p.geometry.mesh(cave.mesh), &rockA = p.geometry.mesh(a.mesh),
                 &rockB = p.geometry.mesh(b.mesh);
  EXPECT_EQ(rockB.array, rockA.array) << "the clone shares the rock's geometry";
  EXPECT_EQ(caveMesh.nearZ, 50.0);
  EXPECT_EQ(rockA.nearZ, 25.0);
  EXPECT_EQ(rockB.nearZ, 25.0);
  // The file's rock: a box of half size 60, texture coordinates 0 and 8 at
  // its two cells a side.
  const MeshData file = BoxMesh(60, 2);
  ASSERT_EQ(rockA.vertices.size(), file.vertices.size());
  for (std::size_t v = 0; v < file.vertices.size(); ++v) {
    SCOPED_TRACE(v);
    ASSERT_EQ(rockA.vertices[v].x, 2 * file.vertices[v].x);
    ASSERT_EQ(rockA.vertices[v].y, 2 * file.vertices[v].y);
    ASSERT_EQ(rockA.vertices[v].z, 2 * file.vertices[v].z);
    ASSERT_EQ(rockA.vertices[v].u, file.vertices[v].u / 2);
    ASSERT_EQ(rockA.vertices[v].v, file.vertices[v].v / 2);
  }
  const MeshData caveFile = BoxMesh(2000, 8);
  ASSERT_EQ(caveMesh.vertices.size(), caveFile.vertices.size());
  EXPECT_EQ(caveMesh.vertices[0].x, caveFile.vertices[0].x) << "the cave keeps its size";
  EXPECT_EQ(caveMesh.vertices[5].u, caveFile.vertices[5].u);
}

TEST(CaveRocks, ChangeOverAtTheFirstFrameEndingWithFewerThan500TicksLeft) {
  const Observed o = RunWhole();
  ASSERT_TRUE(o.run.returned) << o.run.text;
  EXPECT_GE(o.run.ticks, Length);
  EXPECT_EQ(o.run.blocksAfter, o.run.blocksBefore);

  // The white picture comes right after the first one shown past the mark,
  // and no earlier picture is white.
  const auto past = std::find_if(o.presentTicks.begin(), o.presentTicks.end(),
                                 [](uint32_t t) { return t > Length - TrailTicks; });
  ASSERT_NE(past, o.presentTicks.end());
  ASSERT_GE(o.firstWhite, 1);
  EXPECT_EQ(o.firstWhite - 1, past - o.presentTicks.begin());
  EXPECT_LE(o.presentTicks[o.firstWhite - 1] - (Length - TrailTicks), 2u) << "one frame at most";

  const uint32_t change = o.whiteFrame;  // the first frame of the trails
  ASSERT_GT(change, 30u);
  ASSERT_LT(change + 10, o.run.frames);
  EXPECT_TRUE(o.endsWhite) << "the part ends on white";
  for (uint32_t f = 1; f <= o.run.frames; ++f) {
    SCOPED_TRACE(f);
    const Shown& s = o.frames[f];
    EXPECT_TRUE(s.palettePart) << "the rock texture's palette, also after the white flash";
    if (f < change) {
      EXPECT_GT(s.cave, 0u) << "the cave is drawn every frame";
    } else if (f == change) {
      EXPECT_GT(s.cave, 0u) << "the last cave frame is still on the screen, drawn over";
    } else {
      EXPECT_EQ(s.cave, 0u) << "the cave is gone and its last frame darkened";
    }
  }
  // The rocks settle in front of the camera and stay in view.
  uint32_t rockFrames = 0;
  for (uint32_t f = change; f <= o.run.frames; ++f) rockFrames += o.frames[f].rock > 0;
  EXPECT_GT(rockFrames, (o.run.frames - change) / 2);
}

TEST(CaveRocks, TrailsDarkenTheLastCaveFrame) {
  // The frame after the first trail frame shows the cave's pixels darkened
  // once through the dim table of the part's palette.
  BuildDimTable(0.9, RockPalette());
  const uint8_t dimmed = DimTable[CaveColour];
  ASSERT_NE(dimmed, CaveColour);
  uint32_t change = 0;
  std::vector<uint8_t> lastCave, trail;
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.onFrame = [&](const FrameView& v) {
    if (change == 0 && AllWhite(v.palette)) change = v.frame;
    if (change != 0 && v.frame == change) lastCave.assign(v.pixels, v.pixels + 64000);
    if (change != 0 && v.frame == change + 1) trail.assign(v.pixels, v.pixels + 64000);
  };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  ASSERT_EQ(trail.size(), 64000u);
  uint32_t kept = 0, darkened = 0;
  for (int i = 0; i < 64000; ++i) {
    if (lastCave[i] != CaveColour || trail[i] == RockColour) continue;
    ++kept;
    darkened += trail[i] == dimmed;
  }
  ASSERT_GT(kept, 1000u);
  EXPECT_EQ(darkened, kept) << "every cave pixel not drawn over is darkened once";
}

TEST(CaveRocks, EscapeEndsTheDemoInEitherPhase) {
  const struct {
    const char* name;
    int64_t ms;
  } cases[] = {{"in the cave", 3000}, {"in the trails", 18500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.escapeAtMs = c.ms;
    const PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, CreditText());
    EXPECT_NEAR(static_cast<double>(run.micros) / 1000.0, static_cast<double>(c.ms), 30.0);
  }
}

TEST(CaveRocks, MissingFileEndsTheDemoNamingIt) {
  ExpectEachMissingFileEndsTheDemo(Row, Entries(), {"PLATEOX2.TEX", "TUNEL4.TEX", "MIX2.LGT", "CUEVA.3DN", "ROCA2.3DN"});
}

// The picture of a cave frame and of a trail frame: each rock shows its own
// texel where the camera puts it, over the cave's walls behind it, and the
// cave shows its texel around them.
TEST(CaveRocks, EachObjectShowsItsOwnTexelWhereTheCameraPutsIt) {
  FootprintTap feet;
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.captureFrames = {60};
  // A trail frame well after the change-over: the frame whose pictures reach
  // 150 ticks into the trails, as its ShowFrame showed it (its last picture).
  CapturedFrame trail;
  s.onFrame = [&](const FrameView& v) {
    if (trail.frame == 0 && v.ticks >= Length - TrailTicks + 150) trail.frame = v.frame;
    if (trail.frame != 0 && v.frame == trail.frame) {
      trail.pixels.assign(v.pixels, v.pixels + 64000);
      std::memcpy(trail.palette.bytes, v.palette, 768);
    }
  };
  s.onMeshAdded = [&](const MeshAddedRecord& m) { feet.Keep(m); };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  ASSERT_NE(run.Frame(60), nullptr);
  ASSERT_FALSE(trail.pixels.empty());
  const CapturedFrame* frames[] = {run.Frame(60), &trail};
  for (const CapturedFrame* f : frames) {
    SCOPED_TRACE(f->frame);
    const std::vector<Footprint> objects = feet.Of(run, f->frame);
    const bool cave = f != &trail;
    ASSERT_EQ(objects.size(), cave ? 3u : 2u) << "the cave (in its phase), then the two rocks";
    const std::size_t firstRock = objects.size() - 2;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      const uint8_t texel = i < firstRock ? CaveColour : RockColour;
      ExpectShowsItsMaterial(*f, objects[i], Within(texel, texel), i < firstRock ? "the cave" : "a rock",
                             i < firstRock ? 0.5 : 0.8);
    }
  }
}

}  // namespace
