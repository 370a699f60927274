// The ring-and-rock part: the tint flash every 64 frames and its fade back,
// the speed-ups every 32 frames, the ring sinking from frame 351 until it is
// at -200, the view's roll, the rock on the light's loop, the shapes and
// materials handed to the scene, the thumbnail's circle, the white end,
// Escape, the missing files and what it frees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "engine3d/object_writer.h"
#include "engine3d/scene_probe.h"
#include "engine3d/vecmath.h"
#include "parts/ring_rock.h"
#include "support/angle_steps.h"
#include "support/box_mesh.h"
#include "support/mesh_tap.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

constexpr int Row = 10;
// The fewest ticks a full run has to report. The tests compare with "at least", since the last
// frame can finish after the limit.
constexpr uint32_t Length = 1350;
// Each texture is filled with one of these values, so a single sampled texel tells whose texture a
// mesh was given.
constexpr uint8_t RingColour = 100, RockColour = 150;

Palette RingPalette() {
  // Only entry 1 (bytes 3 to 5) leaves the grey ramp, which is enough for a 768-byte comparison to
  // tell this palette from RockPalette.
  Palette p = GreyRamp();
  p[3] = 40, p[4] = 5, p[5] = 20;  // told apart from every other palette
  return p;
}
Palette RockPalette() {  // overwritten by the ring texture's palette
  Palette p = GreyRamp();
  p[3] = 1, p[4] = 50, p[5] = 2;
  return p;
}

// A light set that darkens every colour a little more at every level.
std::vector<uint8_t> ShadingTable() {
  // Laid out as 256 rows of 256 colours, the row being the light level. Level 0 turns everything
  // into 0 and level 255 keeps the colour; the division truncates, so colour 100 at level 128
  // gives 12800 / 255 = 50.
  std::vector<uint8_t> t(65536);
  for (int level = 0; level < 256; ++level)
    for (int c = 0; c < 256; ++c) t[level * 256 + c] = static_cast<uint8_t>(c * level / 255);
  return t;
}

// The same five names are listed again in the missing-file test, so a file added here has to be
// added there too.
std::vector<ArchiveInput> Entries() {
  return WithStartupEntries({
      {"BURGN812.TEX", TextureBytes(std::vector<uint8_t>(65536, RockColour), RockPalette())},
      {"AZUL351.TEX", TextureBytes(std::vector<uint8_t>(65536, RingColour), RingPalette())},
      {"MIX.LGT", LightSetBytes(ShadingTable())},
      {"DONUT.3DN", ObjectFileBytes({SquareMesh(40)})},
      {"ROCA2.3DN", ObjectFileBytes({SquareMesh(30)})},
  });
}

struct Shown {
  Palette palette;
  double ringY = 0, ringYaw = 0, spin = 0, rollSpeed = 0, roll = 0;
  bool box = false;  // the thumbnail frame where the circle puts it
};

// Filled by callbacks while the part runs and compared afterwards. The tap is asked later with the
// pointers found in the mesh records, so what they point at has to be kept at the moment a mesh is
// added.
struct RingRun {
  PartRun run;
  MeshTap tap;
  std::vector<Shown> frames;  // index = frame number (0 unused)
  Palette lastPalette;
};

// The top-left corner of the thumbnail in frame f: on a circle of radius 64
// round (128, 80), three degrees further every frame from the bottom.
void ThumbnailCorner(uint32_t f, int& x, int& y) {
  // Frame f has taken f - 1 steps. Frame 1 is at angle 0, which gives (128, 144); frame 31 is at
  // 90 degrees, which gives (192, 80). An angle of exactly 360 is kept, and the next step makes it
  // 3.
  int t = 0;
  for (uint32_t i = 1; i < f; ++i) t = t + 3 > 360 ? t + 3 - 360 : t + 3;
  x = 128 + RoundToInt(std::sin(t * DegToRad) * 64.0);
  y = 80 + RoundToInt(std::cos(t * DegToRad) * 64.0);
}

// Checks just the outline, 65 pixels wide and 41 high with both ends included. The lowest corner
// on the circle is at y = 144, so the bottom edge reaches row 184 and the reads stay inside the
// 320 x 200 picture.
bool FrameAt(const uint8_t* pixels, int x, int y) {
  static const uint8_t White = NearestColour(Colour{63, 63, 63}, RingPalette());
  for (int i = 0; i <= 64; ++i)
    if (pixels[y * 320 + x + i] != White || pixels[(y + 40) * 320 + x + i] != White) return false;
  for (int j = 0; j <= 40; ++j)
    if (pixels[(y + j) * 320 + x] != White || pixels[(y + j) * 320 + x + 64] != White) return false;
  return true;
}

const RingRun& Standard() {
  // Run once, on first use, and shared as a constant by the tests that follow, which therefore
  // must not depend on each other's order. The callbacks capture o by reference, which is sound
  // because RunPart finishes before o is returned.
  static RingRun r = [] {
    RingRun o;
    // A dummy at index 0 makes the first push_back land at index 1, so that an index equals a
    // frame number.
    o.frames.resize(1);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.cues = [](const CueRead&) -> int16_t { return 1; };  // never read
    s.onMeshAdded = [&](const MeshAddedRecord& m) { o.tap.Keep(m); };
    s.onFrame = [&](const FrameView& v) {
      // Copied before the early return below, so that after the run it holds the last palette
      // shown, the white one included.
      std::memcpy(o.lastPalette.bytes, v.palette, 768);
      const RingRockView now = RingRockNow();
      // Keeps only pictures shown by the part's own loop, and guards the reads through now.ring. A
      // loop frame skipped here would shift every later index by one against its frame number.
      if (now.ring == nullptr || FrameCounter != v.frame + 1) return;  // the white end
      Shown f;
      std::memcpy(f.palette.bytes, v.palette, 768);
      f.ringY = now.ring->posY;
      f.ringYaw = now.ring->yaw;
      f.spin = now.spin;
      f.rollSpeed = now.rollSpeed;
      f.roll = now.camera->angles.x;
      int x, y;
      ThumbnailCorner(v.frame, x, y);
      f.box = FrameAt(v.pixels, x, y);
      o.frames.push_back(f);
    };
    o.run = RunPart(s);
    return o;
  }();
  return r;
}

TEST(RingRock, TintFlashEvery64FramesFadesBackOverSixteen) {
  const RingRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  ASSERT_GT(r.frames.size(), 400u);
  const Palette p = RingPalette();
  Palette tints[3];
  TintRed(0, 255, p, tints[0]);
  TintYellow(0, 255, p, tints[1]);
  TintBlue(0, 255, p, tints[2]);
  std::set<int> chosen;
  int tint = -1;
  // The first 15 frames are left unchecked. From there up to frame 64 the plain palette must show.
  for (uint32_t f = 16; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    const Palette& shown = r.frames[f].palette;
    const uint32_t j = f % 64;  // the fade step, when f follows a flash frame
    // Frame 64 itself still shows the plain palette; the tint appears in frame 65 with j = 1. At j
    // = 16, frame 80, the formula below gives the palette back exactly.
    if (f < 64 || j == 0 || j > 16) {
      EXPECT_EQ(std::memcmp(shown.bytes, p.bytes, 768), 0) << "the ring texture's palette";
      continue;
    }
    // The part's choice of tint is not known beforehand, so it is recognised from the first fade
    // step by comparing all 768 bytes with each candidate. The result then serves steps 2 to 16;
    // the assertion keeps -1 from being used as an index.
    if (j == 1) {
      tint = -1;
      for (int t = 0; t < 3 && tint < 0; ++t) {
        bool same = true;
        for (int i = 0; i < 768; ++i) same = same && shown[i] == ((p[i] * 1 + tints[t][i] * 15) >> 4);
        if (same) tint = t;
      }
      ASSERT_GE(tint, 0) << "one step from a tint towards the palette";
      chosen.insert(tint);
    }
    // A weighted mean in sixteenths, rounded down: at j = 4 a palette byte of 40 under a tint byte
    // of 63 gives (160 + 756) >> 4 = 57.
    for (int i = 0; i < 768; ++i)
      ASSERT_EQ(shown[i], (p[i] * j + tints[tint][i] * (16 - j)) >> 4) << "step " << j << ", byte " << i;
  }
  // More than 400 frames contain at least six flashes, so a single tint throughout would mean the
  // choice was not repeated.
  EXPECT_GE(chosen.size(), 2u) << "a fresh choice at every flash";
}

// What each frame drew: the ring and the rock as added, and the scene.
struct FrameDrawn {
  MeshAddedRecord ring, rock;
  SceneDrawnRecord scene;
};
// Sorts the run's records by frame number. Order decides the role: the first mesh of a frame is
// the ring and a later one the rock. A third would overwrite the rock, which the count check below
// reports.
std::vector<FrameDrawn> DrawnPerFrame(const PartRun& run) {
  std::vector<FrameDrawn> out(run.frames + 1);
  std::vector<int> meshes(run.frames + 1, 0), scenes(run.frames + 1, 0);
  for (const MeshDrawn& m : run.meshes) {
    // Records from beyond the last counted frame are dropped, as the vectors have no place for
    // them.
    if (m.frame > run.frames) continue;
    (meshes[m.frame]++ == 0 ? out[m.frame].ring : out[m.frame].rock) = m.r;
  }
  for (const SceneDrawn& d : run.scenes) {
    if (d.frame > run.frames) continue;
    ++scenes[d.frame];
    out[d.frame].scene = d.r;
  }
  for (uint32_t f = 1; f <= run.frames; ++f) {
    EXPECT_EQ(meshes[f], 2) << "the ring, then the rock, in frame " << f;
    EXPECT_EQ(scenes[f], 1) << "one scene drawn in frame " << f;
  }
  return out;
}

// Takes whole degrees; the factor is pi / 180 rounded to eleven decimals.
double Sin(int a) { return std::sin(a * 0.01745329252); }
double Cos(int a) { return std::cos(a * 0.01745329252); }

TEST(RingRock, RingSpinsFasterSinksFromFrame351AndTheViewRolls) {
  const RingRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  // Also makes the fixed indices 549 and 550 below valid.
  ASSERT_GT(r.frames.size(), 600u) << "long enough for the whole sinking";
  const std::vector<FrameDrawn> drawn = DrawnPerFrame(r.run);
  double yaw = 0.0, roll = 0.0;
  for (uint32_t f = 1; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    const Shown& s = r.frames[f];
    const MeshAddedRecord& ring = drawn[f].ring;
    // Frame 350 gives 200, frame 351 gives 198 and frame 550 reaches the floor of -200. The cast
    // to int comes before the subtraction because f is unsigned and would wrap round in the early
    // frames.
    const double sunk = std::max(-200.0, 200.0 - 2.0 * std::max<int>(0, static_cast<int>(f) - 350));
    EXPECT_EQ(ring.posY, sunk);
    // Whole-number division makes the steps: frames 1 to 31 have spin 0.1 and no roll, frame 32
    // has 0.35 and 0.075.
    const double spin = 0.1 + 0.25 * (f / 32), rollSpeed = 0.075 * (f / 32);
    EXPECT_NEAR(s.spin, spin, 1e-9);
    EXPECT_NEAR(s.rollSpeed, rollSpeed, 1e-9);
    // Summed from the spin the part reported, not from the formula, so that rounding matches and
    // the yaw can be compared exactly.
    yaw -= s.spin;
    // The remainder is dropped, not carried over: frame 1 goes from 0 to -0.1 and so to 360, frame
    // 2 to 359.9.
    if (yaw < 0.0) yaw = 360.0;  // below 0 it becomes 360
    EXPECT_EQ(ring.yaw, yaw);
    roll = TurnUp(roll, s.rollSpeed);
    EXPECT_EQ(drawn[f].scene.cameraAngles.x, roll) << "the view rolls";
    EXPECT_EQ(drawn[f].scene.cameraAngles.y, 0.0);
    EXPECT_EQ(drawn[f].scene.cameraAngles.z, 0.0);
    EXPECT_EQ(drawn[f].scene.cameraPos.x, 0.0);
    EXPECT_EQ(drawn[f].scene.cameraPos.y, 0.0);
    EXPECT_EQ(drawn[f].scene.cameraPos.z, 0.0);
    EXPECT_EQ(std::make_tuple(ring.posX, ring.posZ, ring.roll, ring.pitch), std::make_tuple(0.0, 410.0, 90.0, 0.0));
  }
  EXPECT_EQ(r.frames[32].spin, 0.35);
  EXPECT_EQ(drawn[550].ring.posY, -200.0);
  EXPECT_EQ(drawn[549].ring.posY, -198.0);
  EXPECT_GT(drawn[r.frames.size() - 1].scene.cameraAngles.x, 0.0);
}

TEST(RingRock, RockFollowsTheLightOnItsLoopAndTumbles) {
  const RingRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const std::vector<FrameDrawn> drawn = DrawnPerFrame(r.run);
  int a = 180, b = 90, c = 240;
  double pitch = 0, roll = 0, yaw = 0;
  for (uint32_t f = 1; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    // The position uses the phases before they advance, while the tumbling angles below advance
    // before they are compared. Frame 1 thus has the rock at about (0, 0), with pitch 2, roll 4
    // and yaw 6.
    const double lx = Sin(a) * 256.0, ly = Cos(b) * 512.0, lz = Sin(c) * 1024.0;
    a = TurnUp(a, 1), b = TurnUp(b, 2), c = TurnUp(c, 3);
    const MeshAddedRecord& rock = drawn[f].rock;
    EXPECT_NEAR(rock.posX, lx / 16.0, 1e-9);
    EXPECT_NEAR(rock.posY, ly / 16.0, 1e-9);
    // The loop's depth moves only the light's target; the rock stays at one distance.
    EXPECT_EQ(rock.posZ, 550.0);
    pitch = TurnUp(pitch, 2.0), roll = TurnUp(roll, 4.0), yaw = TurnUp(yaw, 6.0);
    EXPECT_EQ(rock.pitch, pitch);
    EXPECT_EQ(rock.roll, roll);
    EXPECT_EQ(rock.yaw, yaw);
    // The light shines from (-50, 50, -100) towards the point on the loop.
    const SceneDrawnRecord& sc = drawn[f].scene;
    EXPECT_TRUE(sc.sort);
    ASSERT_TRUE(sc.lights[0].active);
    EXPECT_FALSE(sc.lights[1].active);
    // Target minus origin, scaled to length 1. In frame 1 the target is about (0, 0, -886.8), so
    // the unscaled direction is (50, -50, -786.8).
    const double dx = lx + 50.0, dy = ly - 50.0, dz = lz + 100.0, len = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(sc.lights[0].direction.x, dx / len, 1e-9);
    EXPECT_NEAR(sc.lights[0].direction.y, dy / len, 1e-9);
    EXPECT_NEAR(sc.lights[0].direction.z, dz / len, 1e-9);
  }
}

TEST(RingRock, RingIsTheDonutMirroredAndGrownRockShrunkBothTexturedAndLit) {
  const RingRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const std::vector<FrameDrawn> drawn = DrawnPerFrame(r.run);
  const std::vector<uint8_t> lights = MeshTap::Sample(ShadingTable());
  uint32_t ringListed = 0, rockListed = 0;
  for (uint32_t f = 1; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    for (const MeshAddedRecord* m : {&drawn[f].ring, &drawn[f].rock}) {
      EXPECT_EQ(m->drawMode, ModeTexturedGouraud);
      EXPECT_EQ(r.tap.of(m->shadeTable), lights);
    }
    EXPECT_EQ(r.tap.of(drawn[f].ring.texture), std::vector<uint8_t>(MeshTap::SampleBytes, RingColour));
    EXPECT_EQ(r.tap.of(drawn[f].rock.texture), std::vector<uint8_t>(MeshTap::SampleBytes, RockColour));
    // Counts the frames in which at least one face was listed. The limits below are shares of the
    // run, since a turning shape need not list a face in every frame.
    ringListed += drawn[f].ring.facesListed > 0;
    rockListed += drawn[f].rock.facesListed > 0;
  }
  EXPECT_GT(ringListed, r.frames.size() / 2) << "the ring in view";
  EXPECT_GT(rockListed, r.frames.size() * 9 / 10) << "the rock in view";
  const MeshData donut = SquareMesh(40), rock = SquareMesh(30);
  const std::vector<MeshVertex>& ringShape = r.tap.mesh(drawn[1].ring.mesh).vertices;
  const std::vector<MeshVertex>& rockShape = r.tap.mesh(drawn[1].rock.mesh).vertices;
  ASSERT_EQ(ringShape.size(), donut.vertices.size());
  ASSERT_EQ(rockShape.size(), rock.vertices.size());
  // One loop serves both shapes, relying on the two squares having equally many vertices. A
  // coordinate of 40 becomes -140 in the ring, and 30 becomes 13 in the rock.
  for (std::size_t i = 0; i < ringShape.size(); ++i) {
    EXPECT_EQ(ringShape[i].x, RoundToInt(donut.vertices[i].x * -3.5));
    EXPECT_EQ(ringShape[i].y, RoundToInt(donut.vertices[i].y * -3.5));
    EXPECT_EQ(rockShape[i].x, RoundToInt(rock.vertices[i].x / 2.25));
    EXPECT_EQ(rockShape[i].y, RoundToInt(rock.vertices[i].y / 2.25));
  }
}

TEST(RingRock, ThumbnailCirclesTheCentreAndThePartEndsWhite) {
  const RingRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  EXPECT_GE(r.run.ticks, Length);
  EXPECT_EQ(r.run.blocksAfter, r.run.blocksBefore);
  const uint8_t white = NearestColour(Colour{63, 63, 63}, RingPalette());
  std::vector<std::vector<Draw2DRecord>> thumbnails(r.frames.size());
  // Grouped by frame so that a missing or doubled thumbnail shows up as a wrong count; later draws
  // are left out to keep the index in range.
  for (const Drawn2D& d : r.run.DrawsOf(Draw2D::Thumbnail))
    if (d.frame < thumbnails.size()) thumbnails[d.frame].push_back(d.r);
  for (uint32_t f = 1; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(r.frames[f].box);
    int x, y;
    ThumbnailCorner(f, x, y);
    ASSERT_EQ(thumbnails[f].size(), 1u);
    EXPECT_EQ(std::make_tuple(thumbnails[f][0].x1, thumbnails[f][0].y1, thumbnails[f][0].value),
              std::make_tuple(x, y, white));
  }
  // Plain output all through, and no cue is read.
  const std::vector<Drawn2D> modes = r.run.DrawsOf(Draw2D::OutputMode);
  // A single setting in the whole run, with the value checked next, proves that the mode never
  // changes.
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0].r.value, 1);
  EXPECT_EQ(r.run.cueReads, 0u);
  EXPECT_TRUE(std::all_of(r.lastPalette.bytes, r.lastPalette.bytes + 768, [](uint8_t c) { return c == 63; }));
  EXPECT_EQ(RingRockNow().ring, nullptr) << "nothing to look at once the part is over";
}

TEST(RingRock, EscapeEndsTheDemo) {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  // Late enough for the ring to be sinking already, so the exit is tried in the middle of the
  // movement.
  s.escapeAfterFrame = 400;
  const PartRun run = RunPart(s);
  EXPECT_FALSE(run.returned);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.text, CreditText());
  EXPECT_EQ(run.frames, 400u);
  // An early exit must also withdraw the view, just as the normal end does.
  EXPECT_EQ(RingRockNow().ring, nullptr);
}

TEST(RingRock, MissingFileEndsTheDemoNamingIt) {
  ExpectEachMissingFileEndsTheDemo(Row, Entries(), {"BURGN812.TEX", "AZUL351.TEX", "MIX.LGT", "DONUT.3DN", "ROCA2.3DN"});
}

TEST(RingRock, GeneratedDataRunsItsLengthAndGivesBackItsMemory) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  EXPECT_GE(run.ticks, Length);
  EXPECT_GT(run.frames, 500u);
}

// The picture of one frame, through a light set that keeps every texel: the
// ring and the rock each show their own texture's colour where the camera
// puts them, and the circling thumbnail, drawn after them, is the frame
// shrunk by five.
TEST(RingRock, RingAndRockShowTheirTexturesWhereTheCameraPutsThemUnderTheThumbnail) {
  // The thumbnail's angle is then 39 x 3 = 117 degrees, which puts its corner at (185, 51). The
  // first flash, at frame 64, is still to come.
  constexpr uint32_t Frame = 40;
  PartRunSettings s;
  s.row = Row;
  // Boxes, seen from every side.
  s.entries = Replaced(Replaced(Replaced(Entries(), "MIX.LGT", LightSetBytes(KeepTexelTable())), "DONUT.3DN",
                                ObjectFileBytes({BoxMesh(40, 1)})),
                       "ROCA2.3DN", ObjectFileBytes({BoxMesh(30, 1)}));
  s.captureFrames = {Frame};
  // Ending at the captured frame makes it the last one, so the last thumbnail drawn belongs to it.
  s.escapeAfterFrame = Frame;
  FootprintTap feet;
  s.onMeshAdded = [&](const MeshAddedRecord& m) { feet.Keep(m); };
  const PartRun run = RunPart(s);
  ASSERT_EQ(run.frames, Frame) << run.text;
  const CapturedFrame* f = run.Frame(Frame);
  ASSERT_NE(f, nullptr);
  const std::vector<Drawn2D> thumbs = run.DrawsOf(Draw2D::Thumbnail);
  ASSERT_EQ(thumbs.size(), Frame);
  const ScreenBox thumb = BoxOf(thumbs.back().r);
  const std::vector<Footprint> objects = feet.Of(run, Frame);
  ASSERT_EQ(objects.size(), 2u) << "the ring, then the rock";
  const uint8_t texel[2] = {RingColour, RockColour};
  const char* what[2] = {"the ring", "the rock"};
  for (int i = 0; i < 2; ++i) {
    Footprint outside = objects[i];
    // The thumbnail is drawn over the objects, so points beneath it cannot show the object's own
    // colour and are taken out of a copy of the footprint.
    std::erase_if(outside.centres, [&](const ScreenPoint& p) { return thumb.Holds(p.x, p.y); });
    // Equal bounds admit just one value, which works because the light set in this test leaves
    // texels unchanged.
    ExpectShowsItsMaterial(*f, outside, Within(texel[i], texel[i]), what[i]);
  }
  ExpectThumbnailIsReducedPicture(*f, thumbs.back().r.x1, thumbs.back().r.y1);
}

}  // namespace
