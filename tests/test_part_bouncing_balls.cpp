// The bouncing balls part: the balls one every 64 frames, the bounce sound at
// every second touch of the bottom panned to the ball's place, the white
// flash and the fade to the gold palette 600 ticks before the end, the eight
// tiles of the last 100 ticks, the cleared top and bottom rows, Escape and
// the missing files. The test ball is a small box; the sphere's light map
// texels are 100 and the balls' 200, drawn through a light set that keeps the
// light map's value, so the smoothed picture still tells sphere, ball and
// tile apart. The bounce is a short constant sample and the music is silent,
// so every burst of sound is one bounce and its two sides give its panning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/host.h"
#include "support/box_mesh.h"
#include "support/part_fixture.h"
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
constexpr int32_t BallHalfSize = 40;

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

Observed RunBalls(uint32_t seed, uint32_t escapeAfterFrame = 0) {
  Observed o;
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

TEST(BouncingBalls, WhiteFlashAndGoldPalette600TicksBeforeTheEndAndEightTilesInTheLast100) {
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
  EXPECT_TRUE(Same(SpherePalette(), o.frames.at(40).palette.bytes)) << "texture P's palette before";
  EXPECT_TRUE(Same(GoldPalette(), o.frames.at(o.whiteFrame + 16).palette.bytes));

  // Tiles: one more in frame f when, as it is drawn, more than 800 ticks
  // have passed, fewer than eight are shown and the frame counter (f - 1)
  // is a multiple of four. They cover the screen to the end.
  int tiles = 0;
  for (uint32_t f = 2; f <= frames; ++f) {
    SCOPED_TRACE(f);
    const Shown& before = o.frames.at(f - 1);
    if (before.ticks > Length - TileTicks && (f - 1) % 4 == 0 && tiles < 8) ++tiles;
    ASSERT_EQ(o.frames.at(f).tiles, tiles);
    if (tiles == 0) {
      ASSERT_TRUE(o.frames.at(f).rowsClear) << "the top and bottom rows are cleared";
    }
  }
  EXPECT_EQ(tiles, 8);
}

TEST(BouncingBalls, BallsComeEvery64FramesAndBounceAtEverySecondBottomTouchPannedToTheirPlace) {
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

}  // namespace
