// The donut swarm part: the opening that sharpens out of coarse blocks, the
// cross of thumbnails laid out row by row with a white flash each in the
// last 400 ticks, the centre thumbnail growing once the cross is complete,
// the donuts' drift and bounces, the part's own ball, the shapes and
// materials handed to the scene, the palette's fades, the fade to black,
// Escape, the missing files and what it frees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "control/shared_objects.h"
#include "engine3d/object_writer.h"
#include "engine3d/scene_probe.h"
#include "engine3d/vecmath.h"
#include "support/angle_steps.h"
#include "support/box_mesh.h"
#include "support/graphics_fixture.h"
#include "support/mesh_tap.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/effects.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

constexpr int Row = 11;
constexpr uint32_t Length = 1050;
constexpr uint32_t CrossTicks = 400;
constexpr int CrossCells[] = {1, 5, 7, 9, 13, 17, 19, 21, 25};

// PATRN575's, the last loaded; its only white is entry 77 (the other
// palettes' white is 252).
constexpr uint8_t SwarmWhite = 77;
Palette SwarmPalette() {
  Palette p = GreyRamp();
  p[3] = 33, p[4] = 0, p[5] = 9;
  for (int i = 244 * 3; i < 768; ++i) p[i] = 60;
  for (int c = 0; c < 3; ++c) p[SwarmWhite * 3 + c] = 63;
  return p;
}

std::vector<uint8_t> Noise(uint32_t seed) {
  std::vector<uint8_t> b(65280);
  FillNoise(b.data(), seed, 1);
  b.resize(65536, 0);
  return b;
}

// A light set that darkens every colour a little more at every level.
std::vector<uint8_t> ShadingTable() {
  std::vector<uint8_t> t(65536);
  for (int level = 0; level < 256; ++level)
    for (int c = 0; c < 256; ++c) t[level * 256 + c] = static_cast<uint8_t>(c * level / 255);
  return t;
}
const MeshData BallShape = SquareMesh(50);
const MeshData DonutShape = SquareMesh(60);

std::vector<ArchiveInput> Entries() {
  return Replaced(WithStartupEntries({
                      {"MIX3.LGT", LightSetBytes(ShadingTable())},
                      {"ORO.TEX", TextureBytes(Noise(1), GreyRamp())},
                      {"BEIGE031.TEX", TextureBytes(Noise(2), GreyRamp())},
                      {"PATRN575.TEX", TextureBytes(Noise(3), SwarmPalette())},
                      {"DONUT.3DN", ObjectFileBytes({DonutShape})},
                  }),
                  "BOLA.3DN", ObjectFileBytes({BallShape}));
}

bool AllOf(const uint8_t* palette, uint8_t value) {
  return std::all_of(palette, palette + 768, [=](uint8_t c) { return c == value; });
}

// Cell n of the 5 x 5 grid (n = 5 r + k + 1) holds the top-left block.
bool CellHoldsCorner(const uint8_t* pixels, int n) {
  const int x = 64 * ((n - 1) % 5), y = 40 * ((n - 1) / 5);
  for (int r = 0; r < 40; ++r)
    if (std::memcmp(pixels + (y + r) * 320 + x, pixels + r * 320, 64) != 0) return false;
  return true;
}

struct Shown {
  uint32_t ticks = 0;
  uint8_t mode = 0;
  uint16_t columns = 0, rows = 0;  // the block grid
  std::vector<uint8_t> pixels;
  Palette palette;
};

struct SwarmRun {
  PartRun run;
  MeshTap tap;
  const Mesh* sharedBall = nullptr;
  std::vector<Shown> frames;       // index = frame number (0 unused)
  std::vector<uint32_t> whiteAt;   // the frames drawn when the display went white
  bool endsBlack = false;
};

const SwarmRun& Standard() {
  static SwarmRun r = [] {
    SwarmRun o;
    o.frames.resize(1);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    bool ended = false;
    s.onMeshAdded = [&](const MeshAddedRecord& m) { o.tap.Keep(m); };
    s.onFrame = [&](const FrameView& v) {
      o.sharedBall = BallObject;
      o.endsBlack = AllOf(v.palette, 0);
      if (ended) return;
      if (FrameCounter != o.frames.size() + 1) {  // not shown by ShowFrame
        if (AllOf(v.palette, 63)) {
          o.whiteAt.push_back(FrameCounter);  // the frame being drawn
        } else {
          ended = true;  // the fade at the end
        }
        return;
      }
      Shown f;
      f.ticks = v.ticks;
      f.mode = OutputMode;
      f.columns = PixelColumns;
      f.rows = PixelRows;
      f.pixels.assign(v.pixels, v.pixels + 64000);
      std::memcpy(f.palette.bytes, v.palette, 768);
      o.frames.push_back(std::move(f));
    };
    o.run = RunPart(s);
    return o;
  }();
  return r;
}

TEST(DonutSwarm, OpeningSharpensFromFiveBlockColumnsToPlainOutputAtFrame12) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  ASSERT_GT(r.frames.size(), 20u);
  const uint16_t columns[12] = {0, 5, 10, 10, 20, 20, 40, 40, 80, 80, 160, 160};
  for (uint32_t f = 1; f < 20; ++f) {
    SCOPED_TRACE(f);
    const Shown& s = r.frames[f];
    if (f >= 12) {
      EXPECT_EQ(s.mode, 1);
      continue;
    }
    ASSERT_EQ(s.mode, 12);
    ASSERT_EQ(s.columns, columns[f]);
    // Every block of the grid shows its top-left pixel.
    const int w = 320 / s.columns, h = 200 / s.rows;
    int mismatched = 0;
    for (int by = 0; by < s.rows; ++by)
      for (int bx = 0; bx < s.columns; ++bx) {
        const uint8_t c = s.pixels[(by * h) * 320 + bx * w];
        for (int y = by * h; y < by * h + h; ++y)
          for (int x = bx * w; x < bx * w + w; ++x) mismatched += s.pixels[y * 320 + x] != c;
      }
    EXPECT_EQ(mismatched, 0);
  }
}

// The meshes added in each frame: donuts 0 to 7, then the ball.
struct FrameDrawn {
  MeshAddedRecord donut[8];
  MeshAddedRecord ball;
};
std::vector<FrameDrawn> DrawnPerFrame(const PartRun& run) {
  std::vector<FrameDrawn> out(run.frames + 1);
  std::vector<int> count(run.frames + 1, 0);
  for (const MeshDrawn& m : run.meshes) {
    if (m.frame > run.frames) continue;
    const int i = count[m.frame]++;
    if (i < 8) out[m.frame].donut[i] = m.r;
    if (i == 8) out[m.frame].ball = m.r;
  }
  for (uint32_t f = 1; f <= run.frames; ++f) EXPECT_EQ(count[f], 9) << "eight donuts and the ball in frame " << f;
  return out;
}

TEST(DonutSwarm, DonutsDriftAndBounceInsideTheBoxTurningEachAtItsOwnRate) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const std::vector<FrameDrawn> drawn = DrawnPerFrame(r.run);
  const uint32_t last = r.run.frames;
  ASSERT_GT(last, 500u);
  std::set<int> velocities;
  std::set<const Mesh*> donuts;
  uint32_t bounces = 0;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    donuts.insert(drawn[1].donut[i].mesh);
    double pitch = 0, roll = 0, yaw = 0;
    // Per axis: the position in the frame before, the velocity of the step
    // into this frame; the box's half sizes and depth limits.
    const double low[3] = {-150.0, -100.0, 200.0}, high[3] = {150.0, 100.0, 800.0};
    double pos[3] = {0, 0, 0};
    int v[3] = {0, 0, 0};
    for (uint32_t f = 1; f <= last; ++f) {
      SCOPED_TRACE(f);
      const MeshAddedRecord& d = drawn[f].donut[i];
      ASSERT_EQ(d.mesh, drawn[1].donut[i].mesh);
      pitch = TurnUp(pitch, i / 1.5), roll = TurnUp(roll, i + 1), yaw = TurnUp(yaw, i * 1.25);
      EXPECT_EQ(d.pitch, pitch);
      EXPECT_EQ(d.roll, roll);
      EXPECT_EQ(d.yaw, yaw);
      const double now[3] = {d.posX, d.posY, d.posZ};
      for (int a = 0; a < 3; ++a) {
        if (f == 2) {
          v[a] = static_cast<int>(now[a] - pos[a]);
          velocities.insert(std::abs(v[a]));
          ASSERT_LE(std::abs(v[a]), 4);
          // The start, one step before frame 1: whole numbers from the
          // ranges (the step into frame 1 had the other sign if frame 1 was
          // past a wall).
          const bool out = a < 2 ? std::fabs(pos[a]) > high[a] : pos[a] < low[a] || pos[a] > high[a];
          const double start = pos[a] - (out ? -v[a] : v[a]);
          const double lo[3] = {-150, -100, 300}, hi[3] = {149, 99, 699};
          EXPECT_EQ(start, std::floor(start));
          EXPECT_GE(start, lo[a]) << "axis " << a;
          EXPECT_LE(start, hi[a]) << "axis " << a;
        } else if (f > 2) {
          // Past a wall after a step, the velocity turns round for the next.
          const bool out = a < 2 ? std::fabs(pos[a]) > high[a] : pos[a] < low[a] || pos[a] > high[a];
          if (out) v[a] = -v[a];
          bounces += out && v[a] != 0;
          EXPECT_EQ(now[a], pos[a] + v[a]) << "axis " << a;
        }
        pos[a] = now[a];
      }
    }
  }
  EXPECT_EQ(donuts.size(), 8u) << "eight donuts of their own";
  EXPECT_EQ(velocities, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_GT(bounces, 20u);
}

TEST(DonutSwarm, VelocitiesAreDrawnFromMinus4To4) {
  std::set<int> seen;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    PartRunSettings s;
    s.row = Row;
    s.seed = seed;
    s.entries = Entries();
    s.escapeAfterFrame = 2;
    const PartRun run = RunPart(s);
    ASSERT_EQ(run.frames, 2u) << run.text;
    const std::vector<FrameDrawn> drawn = DrawnPerFrame(run);
    for (int i = 0; i < 8; ++i) {
      const MeshAddedRecord &a = drawn[1].donut[i], &b = drawn[2].donut[i];
      for (double v : {b.posX - a.posX, b.posY - a.posY, b.posZ - a.posZ}) seen.insert(static_cast<int>(v));
    }
  }
  EXPECT_EQ(seen, (std::set<int>{-4, -3, -2, -1, 0, 1, 2, 3, 4}));
}

TEST(DonutSwarm, DonutsAreShrunkClonesAndTheBallIsItsOwnMirroredAndTurning) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const std::vector<FrameDrawn> drawn = DrawnPerFrame(r.run);
  const std::vector<uint8_t> oro = MeshTap::Sample(Noise(1)), beige = MeshTap::Sample(Noise(2)),
                             pattern = MeshTap::Sample(Noise(3)), lights = MeshTap::Sample(ShadingTable());
  double pitch = 0, roll = 0, yaw = 0;
  ASSERT_EQ(r.run.scenes.size(), r.run.frames);
  for (uint32_t f = 1; f <= r.run.frames; ++f) {
    SCOPED_TRACE(f);
    const MeshAddedRecord& b = drawn[f].ball;
    pitch = TurnUp(pitch, 1.0), roll -= 1.0, yaw = TurnUp(yaw, 0.5);
    EXPECT_EQ(b.pitch, pitch);
    EXPECT_EQ(b.roll, roll) << "never wrapped";
    EXPECT_EQ(b.yaw, yaw);
    EXPECT_EQ(std::make_tuple(b.posX, b.posY, b.posZ), std::make_tuple(0.0, 0.0, 1300.0));
    EXPECT_NE(b.mesh, r.sharedBall) << "its own ball, not the shared one";
    const SceneDrawn& sc = r.run.scenes[f - 1];
    EXPECT_EQ(sc.frame, f);
    EXPECT_EQ(sc.r.focal, 512.0);
    EXPECT_TRUE(sc.r.sort);
    EXPECT_EQ(b.drawMode, ModeTexturedEnvLit);
    EXPECT_EQ(r.tap.of(b.texture), beige);
    EXPECT_EQ(r.tap.of(b.envMap), beige);
    EXPECT_EQ(r.tap.of(b.shadeTable), lights);
    for (const MeshAddedRecord& d : drawn[f].donut) {
      EXPECT_EQ(d.drawMode, ModeTexturedEnvLit);
      EXPECT_EQ(r.tap.of(d.texture), pattern);
      EXPECT_EQ(r.tap.of(d.envMap), oro);
      EXPECT_EQ(r.tap.of(d.shadeTable), lights);
    }
  }
  EXPECT_EQ(drawn[1].ball.roll, -1.0);
  EXPECT_EQ(drawn[400].ball.roll, -400.0);
  // Shapes: the ball mirrored and six times the object, the donuts a third of the donut,
  // all eight on one vertex array.
  const MeshSeen& ball = r.tap.mesh(drawn[1].ball.mesh);
  ASSERT_EQ(ball.vertices.size(), BallShape.vertices.size());
  for (std::size_t v = 0; v < ball.vertices.size(); ++v) {
    EXPECT_EQ(ball.vertices[v].x, RoundToInt(BallShape.vertices[v].x * -6.0));
    EXPECT_EQ(ball.vertices[v].y, RoundToInt(BallShape.vertices[v].y * -6.0));
  }
  const MeshSeen& first = r.tap.mesh(drawn[1].donut[0].mesh);
  ASSERT_EQ(first.vertices.size(), DonutShape.vertices.size());
  for (std::size_t v = 0; v < first.vertices.size(); ++v) {
    EXPECT_EQ(first.vertices[v].x, RoundToInt(DonutShape.vertices[v].x / 3.0));
    EXPECT_EQ(first.vertices[v].y, RoundToInt(DonutShape.vertices[v].y / 3.0));
  }
  for (const MeshAddedRecord& d : drawn[1].donut) {
    EXPECT_EQ(r.tap.mesh(d.mesh).array, first.array) << "a clone of donut 0";
    EXPECT_EQ(r.tap.mesh(d.mesh).nearZ, 50.0);
  }
}

TEST(DonutSwarm, CrossComesRowByRowWithAWhiteFlashEachInTheLast400Ticks) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  // The first frame that is a multiple of 8 and drawn with fewer than 400
  // ticks left (the ticks while it is drawn are those of the frame before).
  uint32_t first = 0;
  for (uint32_t f = 8; f < r.frames.size() && first == 0; f += 8)
    if (r.frames[f - 1].ticks > Length - CrossTicks) first = f;
  ASSERT_NE(first, 0u);
  ASSERT_EQ(r.whiteAt.size(), 5u);
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(r.whiteAt[k], first + 8 * k);

  // The thumbnail in the top-left cell and its copies to the cross cells of
  // the rows shown, from the frame after each flash.
  std::vector<std::vector<Draw2DRecord>> thumbnails(r.frames.size()), copies(r.frames.size());
  for (const Drawn2D& d : r.run.draws) {
    if (d.frame >= r.frames.size()) continue;
    if (d.r.call == Draw2D::Thumbnail) thumbnails[d.frame].push_back(d.r);
    if (d.r.call == Draw2D::CopyCorner) copies[d.frame].push_back(d.r);
  }
  uint32_t rows = 0;
  for (uint32_t f = 1; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    ASSERT_EQ(thumbnails[f].size(), rows > 0 ? 1u : 0u);
    if (rows > 0) {
      EXPECT_EQ(std::make_tuple(thumbnails[f][0].x1, thumbnails[f][0].y1, thumbnails[f][0].value),
                std::make_tuple(0, 0, SwarmWhite));
    }
    std::vector<std::pair<int, int>> expected, got;
    for (int n : CrossCells)
      if (n <= static_cast<int>(5 * rows)) expected.push_back({64 * ((n - 1) % 5), 40 * ((n - 1) / 5)});
    for (const Draw2DRecord& c : copies[f]) got.push_back({c.x1, c.y1});
    EXPECT_EQ(got, expected);
    if (rows < 5 && f == r.whiteAt[rows]) ++rows;
  }
  // The palette: faded in by the sixteenth frame; after each white flash it
  // fades back in sixteen steps (cut short by the next flash).
  const Palette p = SwarmPalette();
  for (uint32_t f = 16; f < r.whiteAt[0]; ++f)
    ASSERT_EQ(std::memcmp(r.frames[f].palette.bytes, p.bytes, 768), 0) << f;
  for (uint32_t k = 0; k < 5; ++k) {
    EXPECT_TRUE(AllOf(r.frames[r.whiteAt[k]].palette.bytes, 63)) << "the flash frame shows white";
    for (uint32_t j = 1; j <= 16 && r.whiteAt[k] + j < r.frames.size(); ++j) {
      const uint32_t f = r.whiteAt[k] + j;
      if (k < 4 && f >= r.whiteAt[k + 1]) break;
      for (int i = 0; i < 768; ++i)
        ASSERT_EQ(r.frames[f].palette[i], (p[i] * j + 63 * (16 - j)) / 16) << "flash " << k << ", step " << j << ", byte " << i;
    }
  }

  for (uint32_t k = 1; k <= 4; ++k) {
    for (uint32_t f = r.whiteAt[k - 1] + 1; f < r.whiteAt[k]; ++f) {
      SCOPED_TRACE(f);
      const uint8_t* px = r.frames[f].pixels.data();
      for (int n = 2; n <= 25; ++n) {
        const bool onCross = std::find(std::begin(CrossCells), std::end(CrossCells), n) != std::end(CrossCells);
        EXPECT_EQ(CellHoldsCorner(px, n), onCross && n <= static_cast<int>(5 * k)) << "cell " << n << ", rows " << k;
      }
    }
  }
  // The last row shows with the frame after the fifth flash, below the
  // centre thumbnail that starts to grow.
  const uint8_t* px = r.frames[r.whiteAt[4] + 1].pixels.data();
  for (int n = 21; n <= 25; ++n) EXPECT_EQ(CellHoldsCorner(px, n), n == 21 || n == 25) << "cell " << n;
  // Before, no cell repeats the top-left block (once it shows more than the
  // black of the start).
  uint32_t compared = 0;
  for (uint32_t f = 1; f <= r.whiteAt[0]; ++f) {
    const uint8_t* px = r.frames[f].pixels.data();
    bool plain = true;
    for (int y = 0; y < 40 && plain; ++y)
      for (int x = 0; x < 64 && plain; ++x) plain = px[y * 320 + x] == px[0];
    if (plain) continue;
    ++compared;
    for (int n = 2; n <= 25; ++n) ASSERT_FALSE(CellHoldsCorner(px, n)) << f;
  }
  EXPECT_GT(compared, r.whiteAt[0] / 2);
}

TEST(DonutSwarm, CentreThumbnailGrowsThreePixelsAFrameUntil87) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  ASSERT_EQ(r.whiteAt.size(), 5u);
  const uint8_t frameColour = NearestColour(Colour{63, 63, 63}, SwarmPalette());
  const uint32_t start = r.whiteAt[4];  // the zoom is drawn in that frame already
  ASSERT_GT(r.frames.size(), start + 40) << "long enough to reach the full size";
  for (uint32_t f = start; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    const int z = static_cast<int>(std::min<uint32_t>(3 * (f - start), 87));
    const int x1 = 128 - z, x2 = 192 + z;
    const int y1 = RoundToInt(-0.8 * z) + 80, y2 = RoundToInt(0.8 * z) + 120;
    const uint8_t* px = r.frames[f].pixels.data();
    int off = 0;
    for (int x = x1; x <= x2; ++x) off += px[y1 * 320 + x] != frameColour;
    for (int y = y1; y <= y2; ++y) off += px[y * 320 + x1] != frameColour;
    EXPECT_EQ(off, 0) << "the framed thumbnail's top and left edges at z = " << z;
  }
  // Drawn as a transparent stretch of sprite slot 0, and only once the
  // cross is complete.
  std::vector<std::vector<Draw2DRecord>> zooms(r.frames.size());
  for (const Drawn2D& d : r.run.draws) {
    if (d.frame >= r.frames.size()) continue;
    ASSERT_NE(d.r.call, Draw2D::SpriteStretched) << d.frame;
    if (d.r.call == Draw2D::SpriteStretchedTransparent) zooms[d.frame].push_back(d.r);
  }
  for (uint32_t f = 1; f < r.frames.size(); ++f) {
    SCOPED_TRACE(f);
    ASSERT_EQ(zooms[f].size(), f >= start ? 1u : 0u);
    if (f < start) continue;
    const int z = static_cast<int>(std::min<uint32_t>(3 * (f - start), 87));
    const Draw2DRecord& d = zooms[f][0];
    EXPECT_EQ(d.slot, 0);
    EXPECT_EQ(std::make_tuple(d.x1, d.y1, d.x2, d.y2),
              std::make_tuple(128 - z, RoundToInt(-0.8 * z) + 80, 192 + z, RoundToInt(0.8 * z) + 120));
  }
}

TEST(DonutSwarm, EndsOnBlackAndGivesBackItsMemory) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  EXPECT_GE(r.run.ticks, Length);
  EXPECT_EQ(r.run.blocksAfter, r.run.blocksBefore);
  EXPECT_TRUE(r.endsBlack);
}

TEST(DonutSwarm, EscapeEndsTheDemo) {
  for (uint32_t frame : {5u, 700u}) {
    SCOPED_TRACE(frame);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.escapeAfterFrame = frame;
    const PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, CreditText());
    EXPECT_EQ(run.frames, frame);
  }
}

TEST(DonutSwarm, MissingFileEndsTheDemoNamingIt) {
  ExpectEachMissingFileEndsTheDemo(Row, Entries(), {"MIX3.LGT", "ORO.TEX", "BEIGE031.TEX", "PATRN575.TEX", "DONUT.3DN"});
}

TEST(DonutSwarm, GeneratedDataRunsItsLengthAndGivesBackItsMemory) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  EXPECT_GE(run.ticks, Length);
  EXPECT_GT(run.frames, 500u);
}

// The picture of a frame with three rows of the cross: the thumbnail in the
// top-left cell is the frame shrunk by five, wherever the cross cells copied
// over the frame after it leave its source as it was.
TEST(DonutSwarm, ThumbnailIsTheFrameShrunkByFiveUnderTheCrossCells) {
  const SwarmRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  ASSERT_EQ(r.whiteAt.size(), 5u);
  const uint32_t n = r.whiteAt[2] + 4;
  ASSERT_LT(n, r.frames.size());
  CapturedFrame f;
  f.frame = n;
  f.pixels = r.frames[n].pixels;
  f.palette = r.frames[n].palette;
  std::vector<ScreenBox> cells;
  for (const Drawn2D& d : r.run.DrawsOf(Draw2D::CopyCorner))
    if (d.frame == n && (d.r.x1 != 0 || d.r.y1 != 0)) cells.push_back({d.r.x1, d.r.y1, d.r.x1 + 63, d.r.y1 + 40});
  ASSERT_EQ(cells.size(), 4u) << "cells 5, 7, 9 and 13 (cell 1 is the thumbnail's own)";
  ExpectThumbnailIsReducedPicture(f, 0, 0, cells);
}

}  // namespace
