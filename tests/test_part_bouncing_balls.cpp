// The bouncing balls part: the balls one every 64 frames, the bounce sound at
// every second touch of the bottom panned to the ball's place, the white
// flash and the fade to the gold palette 600 ticks before the end, the eight
// tiles of the last 100 ticks, the cleared top and bottom rows, Escape and
// the missing files. The test ball is a small box; the sphere's light map
// texels are 100 and the balls' 200, drawn through a light set that keeps the
// light map's value, so the smoothed picture still tells sphere, ball and
// tile apart. The bounce is a short constant sample and the music is silent,
// so every burst of sound is one bounce and its two sides give its panning.
// The probes give what each frame adds to the scene: the sphere and the
// balls, their motion by the part's rules, and the tiles' boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine3d/object.h"
#include "platform/host.h"
#include "support/angle_steps.h"
#include "support/box_mesh.h"
#include "support/mesh_tap.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/palette.h"

namespace {

constexpr int Row = 6;
constexpr uint32_t Length = 900;
constexpr uint32_t GoldTicks = 600;
constexpr uint32_t TileTicks = 100;
constexpr uint32_t BallPeriod = 64;
constexpr uint8_t SphereLight = 100;
constexpr uint8_t BallLight = 200;
constexpr uint8_t TileColour = 255;
constexpr int32_t BallHalfSize = 13;  // in the object file; the part shows its balls three times as large

Palette SpherePalette() {  // the palette of texture P
  Palette p = GreyRamp();
  p[0] = 0, p[1] = 0, p[2] = 30;
  return p;
}

Palette GoldPalette() {  // the palette of texture O
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(i / 4);
    p[3 * i + 1] = static_cast<uint8_t>(i / 5);
    p[3 * i + 2] = static_cast<uint8_t>(i / 16);
  }
  return p;
}

std::vector<uint8_t> OneColour(uint8_t c) { return std::vector<uint8_t>(65536, c); }

// Entry (colour c, level s) = s: the pixel is the light map's value.
std::vector<uint8_t> KeepLight() {
  std::vector<uint8_t> t(65536);
  for (int i = 0; i < 65536; ++i) t[i] = static_cast<uint8_t>(i % 256);
  return t;
}

// A RIFF header of 40 bytes, the rate at byte 24, then constant full-scale data.
std::vector<uint8_t> Bounce() {
  std::vector<uint8_t> w(40, 0);
  std::memcpy(w.data(), "RIFF", 4);
  const uint16_t rate = 11025;
  w[24] = static_cast<uint8_t>(rate & 0xFF);
  w[25] = static_cast<uint8_t>(rate >> 8);
  w.insert(w.end(), 60, 255);  // about 5 ms, well under a frame
  return w;
}

std::vector<ArchiveInput> Entries() {
  return Replaced(WithStartupEntries({{"PARANOIA.LGT", LightSetBytes(KeepLight())},
                                      {"ORO.TEX", TextureBytes(OneColour(BallLight), GoldPalette())},
                                      {"PARANOIA.TEX", TextureBytes(OneColour(SphereLight), SpherePalette())},
                                      {"REBOTE.WAV", Bounce()}}),
                  "BOLA.3DN", ObjectFileBytes({BoxMesh(BallHalfSize, 1)}));
}

bool Same(const Palette& a, const uint8_t* b) { return std::memcmp(a.bytes, b, 768) == 0; }
bool AllWhite(const uint8_t* palette) {
  return std::all_of(palette, palette + 768, [](uint8_t c) { return c == 63; });
}

// Smoothing darkens a drawn colour by about two in the inside of an area; an
// area drawn in an earlier frame has gone darker still.
bool FreshBall(uint8_t c) { return c >= BallLight - 3 && c <= BallLight; }
bool Tile(uint8_t c) { return c >= TileColour - 4; }

// Tile t (1..4 top row, 5..8 bottom row) covers its inside in every pixel
// (the smoothing takes a few pixels to reach the tile's colour from its
// edges).
bool TileShown(const uint8_t* px, int t) {
  const int x0 = ((t - 1) % 4) * 80, y0 = t <= 4 ? 0 : 100;
  for (int y = y0 + 8; y <= y0 + 92; ++y)
    for (int x = x0 + 8; x <= x0 + 72; ++x)
      if (!Tile(px[y * 320 + x])) return false;
  return true;
}

struct Shown {
  uint32_t ticks = 0;         // at its ShowFrame picture
  uint64_t micros = 0;
  int tiles = 0;
  uint32_t freshBall = 0;     // pixel count
  double ballX = 0, ballY = 0;  // their centre
  bool ballInside = false;    // none on the screen's outer rows and columns
  bool rowsClear = false;     // rows 0 and 199 hold colour 0
  Palette palette;
};

struct Burst {
  uint64_t micros;
  double panning;  // from the two sides
  uint32_t frame = 0;
};

struct Observed {
  PartRun run;
  std::map<uint32_t, Shown> frames;
  std::vector<std::pair<uint64_t, uint32_t>> pictures;  // part time, frame number
  std::vector<uint32_t> pictureTicks;
  int firstWhite = -1;
  uint32_t whiteFrame = 0;
  std::vector<Burst> bursts;
};

// The palette an earlier part left on display, which the part fades from.
Palette LeftOnDisplay() {
  Palette p;
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>(10 * (1 + i % 3));
  return p;
}

Observed RunBalls(uint32_t seed, uint32_t escapeAfterFrame = 0) {
  Observed o;
  DisplayPalette = LeftOnDisplay();
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.seed = seed;
  s.escapeAfterFrame = escapeAfterFrame;
  s.onFrame = [&](const FrameView& v) {
    Shown f;
    f.ticks = v.ticks;
    f.micros = v.micros;
    for (int t = 1; t <= 8; ++t) f.tiles += TileShown(v.pixels, t);
    double sx = 0, sy = 0;
    f.ballInside = true;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (FreshBall(v.pixels[y * 320 + x])) {
          ++f.freshBall;
          sx += x, sy += y;
          if (x < 3 || x > 316 || y < 3 || y > 196) f.ballInside = false;
        }
    if (f.freshBall) f.ballX = sx / f.freshBall, f.ballY = sy / f.freshBall;
    f.rowsClear = std::all_of(v.pixels, v.pixels + 320, [](uint8_t c) { return c == 0; }) &&
                  std::all_of(v.pixels + 199 * 320, v.pixels + 64000, [](uint8_t c) { return c == 0; });
    std::memcpy(f.palette.bytes, v.palette, 768);
    o.frames[v.frame] = f;
    if (o.firstWhite < 0 && AllWhite(v.palette)) {
      o.firstWhite = static_cast<int>(o.pictures.size());
      o.whiteFrame = v.frame;
    }
    o.pictures.push_back({v.micros, v.frame});
    o.pictureTicks.push_back(v.ticks);
  };
  bool sounding = false;
  s.onAudio = [&](const int16_t* stereo, int n, uint64_t micros) {
    for (int i = 0; i < n; ++i) {
      const int l = stereo[2 * i], r = stereo[2 * i + 1];
      const bool on = l != 0 || r != 0;
      if (on && !sounding)
        o.bursts.push_back({micros + static_cast<uint64_t>(i) * 1000000u / AudioRate, 64.0 * (r - l) / (r + l)});
      sounding = on;
    }
  };
  o.run = RunPart(s);
  // A sound started while a frame is drawn begins at the part time of the
  // picture before it, so it belongs to the frame of the next picture.
  for (Burst& b : o.bursts) {
    const auto next = std::upper_bound(o.pictures.begin(), o.pictures.end(), std::make_pair(b.micros, UINT32_MAX));
    b.frame = next == o.pictures.end() ? 0 : next->second;
  }
  return o;
}

// What the probes saw of one run: per frame, the meshes in the order they
// were added, the boxes and the scenes drawn, and each mesh's geometry.
struct Probed {
  PartRun run;
  std::map<uint32_t, std::vector<MeshAddedRecord>> meshes;
  std::map<uint32_t, std::vector<Draw2DRecord>> boxes;
  std::map<uint32_t, std::vector<SceneDrawnRecord>> scenes;
  MeshTap geometry;
};

Probed RunProbed(uint32_t seed) {
  Probed p;
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.seed = seed;
  s.onMeshAdded = [&](const MeshAddedRecord& m) { p.geometry.Keep(m); };
  p.run = RunPart(s);
  for (const MeshDrawn& m : p.run.meshes) p.meshes[m.frame].push_back(m.r);
  for (const Drawn2D& d : p.run.DrawsOf(Draw2D::Box)) p.boxes[d.frame].push_back(d.r);
  for (const SceneDrawn& d : p.run.scenes) p.scenes[d.frame].push_back(d.r);
  return p;
}

// The balls in frame f: one more after every 64th frame, up to eight.
int BallsIn(uint32_t f) { return std::min<int>(8, static_cast<int>((f - 1) / BallPeriod)); }

// One ball's depths as the frames added it, from its first frame on.
struct BallTrack {
  uint32_t first = 0;
  std::vector<MeshAddedRecord> r;
  std::vector<uint32_t> bounces;  // frames whose step took the height below -30
};

// The height phase h that gives every posY of the track as h * h - 800,
// starting from some h0 in -30..29 and a step of 2 either way, turning when
// h leaves -30..30: answers whether one start fits, and its bounce frames.
bool FitHeight(BallTrack& t) {
  for (int h0 = -30; h0 < 30; ++h0) {
    for (int dh0 : {-2, 2}) {
      int h = h0, dh = dh0;
      std::vector<uint32_t> bounces;
      bool fits = true;
      for (std::size_t k = 0; k < t.r.size() && fits; ++k) {
        h += dh;
        if (h < -30 || h > 30) {
          dh = -dh;
          if (h < -30) bounces.push_back(t.first + static_cast<uint32_t>(k));
        }
        fits = t.r[k].posY == h * h - 800;
      }
      if (fits) {
        t.bounces = bounces;
        return true;
      }
    }
  }
  return false;
}

// Per ball, every frame that added it (the frames add the sphere first, then
// balls 0 to the last shown, so position k + 1 of a frame is ball k).
std::vector<BallTrack> Tracks(const Probed& p) {
  std::vector<BallTrack> balls(8);
  for (const auto& [f, list] : p.meshes)
    for (std::size_t k = 1; k < list.size() && k <= 8; ++k) {
      BallTrack& b = balls[k - 1];
      if (b.r.empty()) b.first = f;
      b.r.push_back(list[k]);
    }
  return balls;
}

TEST(BouncingBalls, SphereAndBallsInEveryFrameMoveByTheirRules) {
  const Probed p = RunProbed(1);
  ASSERT_TRUE(p.run.returned) << p.run.text;
  const uint32_t frames = p.run.frames;
  ASSERT_GT(frames, 8 * BallPeriod + 20);

  const MeshAddedRecord& first = p.meshes.at(1).at(0);
  const Mesh* sphere = first.mesh;
  double pitch = 0.0, roll = 0.0, yaw = 0.0;
  for (uint32_t f = 1; f <= frames; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f);
    // The sphere, then the balls shown so far, in one sorted scene.
    const auto list = p.meshes.find(f);
    ASSERT_NE(list, p.meshes.end());
    ASSERT_EQ(list->second.size(), static_cast<std::size_t>(1 + BallsIn(f)));
    const auto scene = p.scenes.find(f);
    ASSERT_NE(scene, p.scenes.end());
    ASSERT_EQ(scene->second.size(), 1u);
    ASSERT_TRUE(scene->second[0].sort);

    // The sphere turns by 1, 2 and -1 degrees a frame far behind the balls,
    // 45 times the object file's ball, texture P as its texture and its light map.
    const MeshAddedRecord& s = list->second[0];
    ASSERT_EQ(s.mesh, sphere);
    pitch = TurnUp(pitch, 1.0), roll = TurnUp(roll, 2.0), yaw = TurnDown(yaw, 1.0);
    ASSERT_DOUBLE_EQ(s.pitch, pitch);
    ASSERT_DOUBLE_EQ(s.roll, roll);
    ASSERT_DOUBLE_EQ(s.yaw, yaw);
    ASSERT_EQ(s.posZ, 10000.0);
    ASSERT_EQ(s.drawMode, ModeTexturedEnvLit);
    ASSERT_EQ(s.envMap, s.texture);
    ASSERT_NE(s.shadeTable, nullptr);

    // Each ball: its own record on the shared geometry, texture P with
    // texture O as its light map, the sphere's light set.
    for (std::size_t k = 1; k < list->second.size(); ++k) {
      const MeshAddedRecord& b = list->second[k];
      ASSERT_EQ(b.drawMode, ModeTexturedEnvLit);
      ASSERT_EQ(b.texture, s.texture);
      ASSERT_NE(b.envMap, s.texture);
      ASSERT_NE(b.envMap, nullptr);
      ASSERT_EQ(b.shadeTable, s.shadeTable);
      ASSERT_EQ(p.geometry.mesh(b.mesh).array, p.geometry.mesh(list->second[1].mesh).array)
          << "the clones share ball 0's geometry";
      for (std::size_t j = 1; j < k; ++j) ASSERT_NE(b.mesh, list->second[j].mesh);
    }
  }
  // The balls are the object file's ball enlarged 3 times, the sphere 45
  // times.
  const std::vector<MeshVertex>& big = p.geometry.mesh(sphere).vertices;
  const std::vector<MeshVertex>& ball = p.geometry.mesh(p.meshes.at(frames).at(1).mesh).vertices;
  ASSERT_EQ(big.size(), ball.size());
  for (std::size_t v = 0; v < ball.size(); ++v) {
    SCOPED_TRACE(v);
    ASSERT_EQ(std::max({std::abs(ball[v].x), std::abs(ball[v].y), std::abs(ball[v].z)}), 3 * BallHalfSize);
    ASSERT_EQ(big[v].x, 15 * ball[v].x);
    ASSERT_EQ(big[v].y, 15 * ball[v].y);
    ASSERT_EQ(big[v].z, 15 * ball[v].z);
  }
}

TEST(BouncingBalls, EachBallOnItsParabolaAndBackAndForthInWidthAndDepth) {
  int turnsX = 0, turnsZ = 0;
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const Probed p = RunProbed(seed);
    ASSERT_TRUE(p.run.returned) << p.run.text;
    std::vector<BallTrack> balls = Tracks(p);
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(testing::Message() << "ball " << i);
      BallTrack& b = balls[i];
      ASSERT_EQ(b.first, BallPeriod * (i + 1) + 1) << "ball i comes after frame 64 (i + 1)";
      ASSERT_GT(b.r.size(), 50u);
      // The height: one h0 and one sign of the step give every frame.
      EXPECT_TRUE(FitHeight(b)) << "posY is not h * h - 800 for h stepping by 2 and turning past 30";

      // The start: a random whole place and whole angles, moved once.
      const MeshAddedRecord& r0 = b.r[0];
      EXPECT_GE(r0.posX, -1350.0);
      EXPECT_LT(r0.posX, 1350.0);
      EXPECT_GE(r0.posZ, 900.0);
      EXPECT_LT(r0.posZ, 6100.0);
      for (double start : {r0.pitch - 2.0, r0.roll + 1.0, r0.yaw - 2.5}) {
        const double a = std::fmod(start + 360.0, 360.0);
        EXPECT_EQ(a, std::floor(a)) << "a whole start angle";
      }
      for (std::size_t k = 1; k < b.r.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "frame " << b.first + k);
        const MeshAddedRecord &was = b.r[k - 1], &now = b.r[k];
        // Width by 50 and depth by 100 a frame, turning after a step that
        // went past -1300 or 1300, and past 1000 or 6000.
        const double dx = now.posX - was.posX, dz = now.posZ - was.posZ;
        ASSERT_EQ(std::fabs(dx), 50.0);
        ASSERT_EQ(std::fabs(dz), 100.0);
        if (k >= 2) {
          const double dxWas = was.posX - b.r[k - 2].posX, dzWas = was.posZ - b.r[k - 2].posZ;
          const bool outX = was.posX < -1300.0 || was.posX > 1300.0;
          const bool outZ = was.posZ < 1000.0 || was.posZ > 6000.0;
          ASSERT_EQ(dx == -dxWas, outX) << "x " << was.posX;
          ASSERT_EQ(dz == -dzWas, outZ) << "z " << was.posZ;
          turnsX += outX, turnsZ += outZ;
        }
        ASSERT_DOUBLE_EQ(now.pitch, TurnUp(was.pitch, 2.0));
        ASSERT_DOUBLE_EQ(now.roll, TurnDown(was.roll, 1.0));
        ASSERT_DOUBLE_EQ(now.yaw, TurnUp(was.yaw, 2.5));
      }
    }
  }
  EXPECT_GT(turnsX, 5);
  EXPECT_GT(turnsZ, 5);
}

// The palette k sixteenths of the way from white to the target.
Palette FromWhite(const Palette& target, uint32_t k) {
  Palette p;
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((target[i] * k + 63 * (16 - k)) / 16);
  return p;
}

// A new ball arrives with a white flash: the frame that first shows it shows
// the first of sixteen steps from white back to the palette, one a frame,
// also after the change to the gold palette, whose own step then takes the
// flash. A ball that comes when a bounce has just marked a fade comes
// without one (those arrivals are left out here, and the ones near the gold
// change); after the gold change a bounce during the flash adds a step.
TEST(BouncingBalls, EveryBallArrivesWithAWhiteFlash) {
  int checked = 0, afterGold = 0;
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const Observed o = RunBalls(seed);
    ASSERT_TRUE(o.run.returned) << o.run.text;
    ASSERT_GT(o.whiteFrame, 100u);
    const uint32_t gold = o.whiteFrame;  // the frame that started the gold fade

    // The frames whose step took a ball below -30, read from its heights.
    Probed p;
    for (const MeshDrawn& m : o.run.meshes) p.meshes[m.frame].push_back(m.r);
    std::vector<BallTrack> balls = Tracks(p);
    std::vector<uint32_t> bounces;
    for (BallTrack& b : balls) {
      ASSERT_TRUE(FitHeight(b));
      bounces.insert(bounces.end(), b.bounces.begin(), b.bounces.end());
    }
    const auto quiet = [&](uint32_t from, uint32_t to) {
      return std::none_of(bounces.begin(), bounces.end(), [&](uint32_t f) { return f >= from && f <= to; });
    };

    for (uint32_t k = 1; k <= 8; ++k) {
      const uint32_t arrives = k * BallPeriod + 1;
      SCOPED_TRACE(testing::Message() << "ball " << k - 1 << " in frame " << arrives);
      if (!quiet(arrives - 1, arrives - 1) || (gold + 16 >= arrives && gold <= arrives + 16)) continue;
      const bool late = gold < arrives;
      const Palette target = late ? GoldPalette() : SpherePalette();
      const uint32_t steps = !late || quiet(arrives, arrives + 14) ? 16 : 1;
      for (uint32_t j = 1; j <= steps; ++j)
        ASSERT_TRUE(Same(FromWhite(target, j), o.frames.at(arrives + j - 1).palette.bytes)) << "step " << j;
      EXPECT_TRUE(Same(target, o.frames.at(arrives + 15).palette.bytes)) << "the flash is over";
      ++checked;
      afterGold += late;
    }
  }
  EXPECT_GE(checked, 16);
  EXPECT_GE(afterGold, 8);
}

TEST(BouncingBalls, GoldFlash600TicksBeforeTheEndAndTilesInTheLast100) {
  const Observed o = RunBalls(1);
  ASSERT_TRUE(o.run.returned) << o.run.text;
  EXPECT_GE(o.run.ticks, Length);
  EXPECT_EQ(o.run.blocksAfter, o.run.blocksBefore);
  const uint32_t frames = o.run.frames;

  // The flash right after the first picture shown past the mark, then the
  // fade into the gold palette within sixteen frames.
  const auto past = std::find_if(o.pictureTicks.begin(), o.pictureTicks.end(),
                                 [](uint32_t t) { return t > Length - GoldTicks; });
  ASSERT_NE(past, o.pictureTicks.end());
  ASSERT_GE(o.firstWhite, 1);
  EXPECT_EQ(o.firstWhite - 1, past - o.pictureTicks.begin());
  ASSERT_GT(o.whiteFrame, 100u);
  for (uint32_t k = 1; k <= 16; ++k) {
    Palette step;
    for (int i = 0; i < 768; ++i)
      step[i] = static_cast<uint8_t>((SpherePalette()[i] * k + LeftOnDisplay()[i] * (16 - k)) / 16);
    EXPECT_TRUE(Same(step, o.frames.at(k).palette.bytes)) << "the fade in from the palette on display, step " << k;
  }
  EXPECT_TRUE(Same(SpherePalette(), o.frames.at(40).palette.bytes)) << "texture P's palette before";
  EXPECT_TRUE(Same(GoldPalette(), o.frames.at(o.whiteFrame + 16).palette.bytes));

  // Tiles: one more in frame f when, as it is drawn, more than 800 ticks
  // have passed, fewer than eight are shown and the frame counter (f - 1)
  // is a multiple of four. They cover the screen to the end.
  // Each tile is a box in colour 255, tiles 1 to 4 the top row's quarters
  // and 5 to 8 the bottom row's, drawn in their order in every frame.
  std::map<uint32_t, std::vector<Draw2DRecord>> boxes;
  for (const Drawn2D& d : o.run.DrawsOf(Draw2D::Box)) boxes[d.frame].push_back(d.r);
  std::vector<int> set;  // tile numbers, in order
  int tiles = 0;
  for (uint32_t f = 2; f <= frames; ++f) {
    SCOPED_TRACE(f);
    const Shown& before = o.frames.at(f - 1);
    if (before.ticks > Length - TileTicks && (f - 1) % 4 == 0 && tiles < 8) ++tiles;
    ASSERT_EQ(o.frames.at(f).tiles, tiles);
    std::vector<int> now;
    for (const Draw2DRecord& b : boxes[f]) {
      ASSERT_EQ(b.value, TileColour);
      const int t = b.y1 == 0 ? 1 + b.x1 / 80 : 5 + b.x1 / 80;
      ASSERT_EQ(b.x1, ((t - 1) % 4) * 80);
      ASSERT_EQ(b.x2, b.x1 + 80);
      ASSERT_EQ(b.y1, t <= 4 ? 0 : 100);
      ASSERT_EQ(b.y2, t <= 4 ? 100 : 199);
      now.push_back(t);
    }
    ASSERT_EQ(now.size(), static_cast<std::size_t>(tiles));
    ASSERT_TRUE(std::is_sorted(now.begin(), now.end()));
    ASSERT_TRUE(std::includes(now.begin(), now.end(), set.begin(), set.end())) << "a tile stays";
    set = now;
    if (tiles == 0) {
      ASSERT_TRUE(o.frames.at(f).rowsClear) << "the top and bottom rows are cleared";
    }
  }
  EXPECT_EQ(tiles, 8);
}

TEST(BouncingBalls, BallEvery64FramesBounceSoundEverySecondTouchPanned) {
  int checkedPlaces = 0;
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    const Observed o = RunBalls(seed);
    ASSERT_TRUE(o.run.returned) << o.run.text;

    // No ball and no sound before the first ball moves in frame 65.
    for (uint32_t f = 1; f <= BallPeriod; ++f) ASSERT_EQ(o.frames.at(f).freshBall, 0u) << f;
    ASSERT_FALSE(o.bursts.empty());
    EXPECT_GT(o.bursts.front().frame, BallPeriod);

    // Ball 0 alone until frame 128: its first bottom touch comes within one
    // swing of its height (at most 64 frames), the next one a full swing
    // (62 or 64 frames) later.
    std::vector<uint32_t> alone;
    for (const Burst& b : o.bursts)
      if (b.frame <= 2 * BallPeriod) alone.push_back(b.frame);
    ASSERT_FALSE(alone.empty());
    EXPECT_LE(alone.front(), 2 * BallPeriod);
    if (alone.size() > 1) {
      ASSERT_EQ(alone.size(), 2u);
      EXPECT_TRUE(alone[1] - alone[0] == 62 || alone[1] - alone[0] == 64) << alone[1] - alone[0];
    }

    // Every panning is posX / 32 with posX within -1350..1350.
    uint32_t later = 0;
    for (const Burst& b : o.bursts) {
      EXPECT_LE(std::fabs(b.panning), 42.0 + 0.05);
      EXPECT_NEAR(b.panning, std::nearbyint(b.panning), 0.05) << "a whole panning";
      later += b.frame > 8 * BallPeriod;
    }
    EXPECT_GE(later, 4u) << "all eight balls bounce after frame 512";

    // Where ball 0 is seen whole at its bottom touch: its height there is
    // 161 or 224 (the turning points of odd and even phases), so the screen
    // place gives its depth and width, and the panning follows.
    for (const Burst& b : o.bursts) {
      if (b.frame > 2 * BallPeriod) break;
      const Shown& f = o.frames.at(b.frame);
      if (f.freshBall < 6 || !f.ballInside || f.ballY < 104.0) continue;
      const double dx = f.ballX - 160.0, dy = f.ballY - 100.0;
      const double low = dx * 161.0 / dy / 32.0, high = dx * 224.0 / dy / 32.0;
      const double lo = std::min(low, high), hi = std::max(low, high);
      EXPECT_GE(b.panning, lo - 0.15 * std::fabs(lo) - 2.0) << "x " << f.ballX << " y " << f.ballY;
      EXPECT_LE(b.panning, hi + 0.15 * std::fabs(hi) + 2.0) << "x " << f.ballX << " y " << f.ballY;
      ++checkedPlaces;
    }
  }
  EXPECT_GE(checkedPlaces, 2) << "too few bounces seen on the screen to check their panning";
}

TEST(BouncingBalls, EscapeEndsTheDemoBeforeTheFrameIsShown) {
  for (uint32_t frame : {3u, 300u}) {
    SCOPED_TRACE(frame);
    const Observed o = RunBalls(1, frame);
    EXPECT_FALSE(o.run.returned);
    EXPECT_EQ(o.run.status, 0);
    EXPECT_EQ(o.run.text, CreditText());
    EXPECT_EQ(o.run.frames, frame);
  }
}

TEST(BouncingBalls, MissingFileEndsTheDemoNamingIt) {
  ExpectEachMissingFileEndsTheDemo(Row, Entries(), {"PARANOIA.LGT", "ORO.TEX", "PARANOIA.TEX", "REBOTE.WAV"});
}

// The picture of two frames: with three balls in flight, each ball shows its
// light map's value where the camera puts it, in front of the sphere, which
// shows its own around them (the smoothing leaves a ball's centres lighter
// than the sphere); once four tiles are up, they cover whatever
// faces fall under them, while the faces elsewhere still show their objects.
TEST(BouncingBalls, BallsShowOverTheSphereAndTheTilesOverBoth) {
  constexpr uint32_t Flight = 200;
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.captureFrames = {Flight};
  CapturedFrame tiled;  // the last picture with four tiles up
  s.onFrame = [&](const FrameView& v) {
    int tiles = 0;
    for (int t = 1; t <= 8; ++t) tiles += TileShown(v.pixels, t);
    if (tiles != 4) return;
    tiled.frame = v.frame;
    tiled.pixels.assign(v.pixels, v.pixels + 64000);
  };
  FootprintTap feet;
  s.onMeshAdded = [&](const MeshAddedRecord& m) { feet.Keep(m); };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  const PixelTest sphere = [](uint8_t c) { return c >= SphereLight - 3 && c <= SphereLight; };

  const CapturedFrame* f = run.Frame(Flight);
  ASSERT_NE(f, nullptr);
  // A ball's small faces are smoothed with what lies round them: lighter
  // than the sphere is the ball's.
  const PixelTest ball = [](uint8_t c) { return c > SphereLight + 3 && c <= BallLight; };
  // Rows 0 and 199 are cleared after the scene, and the smoothing darkens
  // the rows next to them.
  std::vector<Footprint> flight = feet.Of(run, Flight);
  for (Footprint& m : flight) std::erase_if(m.centres, [](const ScreenPoint& p) { return p.y < 3 || p.y > 196; });
  ASSERT_EQ(flight.size(), 4u) << "the sphere, then three balls";
  for (std::size_t i = 1; i < flight.size(); ++i) ExpectShowsItsMaterial(*f, flight[i], ball, "a ball", 0.8);
  Footprint around = flight[0];
  std::erase_if(around.centres, [&](const ScreenPoint& p) {
    return std::any_of(flight.begin() + 1, flight.end(), [&](const Footprint& b) { return b.bounds.Holds(p.x, p.y); });
  });
  ExpectShowsItsMaterial(*f, around, sphere, "the sphere", 0.8);

  ASSERT_FALSE(tiled.pixels.empty());
  SCOPED_TRACE(tiled.frame);
  std::array<bool, 9> up{};
  for (int t = 1; t <= 8; ++t) up[static_cast<std::size_t>(t)] = TileShown(tiled.pixels.data(), t);
  const std::vector<Footprint> last = feet.Of(run, tiled.frame);
  ASSERT_EQ(last.size(), 9u) << "the sphere and eight balls";
  int covered = 0, open = 0, objectShown = 0;
  for (const Footprint& m : last)
    for (const ScreenPoint& p : m.centres) {
      // Away from the tiles' edges, which the smoothing blurs.
      if (p.x % 80 < 6 || p.x % 80 > 74 || (p.y > 94 && p.y < 106) || p.y < 6 || p.y > 193) continue;
      const int t = (p.y < 100 ? 1 : 5) + p.x / 80;
      const uint8_t c = tiled.at(p.x, p.y);
      if (up[static_cast<std::size_t>(t)]) {
        ++covered;
        EXPECT_TRUE(Tile(c)) << "(" << p.x << ", " << p.y << ") under tile " << t << " shows " << int{c};
      } else {
        ++open;
        objectShown += c < TileColour - 4;
      }
    }
  EXPECT_GT(covered, 0);
  EXPECT_GT(open, 0);
  EXPECT_EQ(objectShown, open) << "no tile's white where the tiles are not up";
}

}  // namespace
