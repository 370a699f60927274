// The tunnel part: the white tiles vanishing one every sixteen frames in
// random order, the strobe (white every fourth frame, then the next of six
// textures with its palette), the tunnel maps turned by a half turn and
// scrolled with wrapping offsets under the logo, the melt of the last 100
// ticks in which nothing new is drawn, the ball flying in and tumbling in the
// tunnel's texture, the tiles' boxes, the speeds drawn at the start and at
// each switch, Escape, the files it loads, and a run on the generated data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine3d/object_writer.h"
#include "support/angle_steps.h"
#include "support/box_mesh.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/effect_steps.h"
#include "video/screen.h"

namespace {

constexpr int Row = 7;
constexpr uint32_t Length = 650;
constexpr uint32_t MeltTicks = 100;
constexpr int Textures = 6;
const char* const TextureNames[Textures] = {"PARANOIA", "8KZ04", "GRANIROS", "ALTAQUA", "TILED3", "4KZ04"};
constexpr uint32_t TileFrames = 16;
constexpr uint32_t LastTileFrame = 8 * TileFrames;  // the frame the last tile vanishes

// The logo: a mark of colour 250 on row 0 (which the blur never touches),
// transparent everywhere else.
constexpr int LogoX0 = 300, LogoX1 = 309;
constexpr uint8_t LogoColour = 250;

// Texture k (1..6): texel (column u, row v) = k * 32 + (u + 2v) mod 32, so a
// pixel of the tunnel tells which texture it came from and where it was
// taken. Tile colour 255 and the logo's 250 read as "texture 7".
std::vector<uint8_t> TextureTexels(int k) {
  std::vector<uint8_t> t(65536);
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) t[v * 256 + u] = static_cast<uint8_t>(k * 32 + (u + 2 * v) % 32);
  return t;
}

Palette TexturePalette(int k) {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(k * 9);
    p[3 * i + 1] = static_cast<uint8_t>(i / 4);
    p[3 * i + 2] = static_cast<uint8_t>(63 - k * 9);
  }
  return p;
}

Palette LogoPalette() {
  Palette p;
  for (int i = 0; i < 768; ++i) p[i] = 7;
  return p;
}

std::vector<uint8_t> LogoPixels() {
  std::vector<uint8_t> px(64000, 0);
  for (int x = LogoX0; x <= LogoX1; ++x) px[x] = LogoColour;
  return px;
}

// Line 99, the one row 0 of the screen shows: row map 0, column map i, but
// column 0 (never shown) breaks the ramp. The other lines have steeper ramps.
std::vector<uint8_t> TunnelMaps() {
  std::vector<uint8_t> maps(32000);
  for (int j = 0; j < 100; ++j)
    for (int i = 0; i < 160; ++i) {
      maps[j * 160 + i] = static_cast<uint8_t>(j == 99 ? 0 : i * 5 + j);
      maps[16000 + j * 160 + i] = static_cast<uint8_t>(j == 99 ? (i == 0 ? 77 : i) : i * 3 + j);
    }
  return maps;
}

// The ball: two meshes (a small box and a square), so that what the part
// sets on all meshes shows on the second one too.
std::vector<uint8_t> TwoMeshBall() { return ObjectFileBytes({BoxMesh(150, 2), SquareMesh(100)}); }

std::vector<ArchiveInput> Entries(std::vector<uint8_t> (*texels)(int) = TextureTexels) {
  std::vector<ArchiveInput> e = {{"MG.IMG", PictureBytes(LogoPalette(), LogoPixels())}, {"TUNEL.BIN", TunnelMaps()}};
  for (int k = 1; k <= Textures; ++k)
    e.push_back({std::string(TextureNames[k - 1]) + ".TEX", TextureBytes(texels(k), TexturePalette(k))});
  return Replaced(WithStartupEntries(e), "BOLA.3DN", TwoMeshBall());
}

bool SamePalette(const Palette& a, const Palette& b) { return std::memcmp(a.bytes, b.bytes, 768) == 0; }
bool IsWhite(const Palette& p) {
  return std::all_of(p.bytes, p.bytes + 768, [](uint8_t c) { return c == 63; });
}

// Every picture the part put on the display, numbered with the frame being
// drawn: besides each frame's own picture, the retrace waits inside a frame
// (the white flash, the melt's waits) show one too.
struct Shown {
  uint32_t frame = 0;        // the frame being drawn (1 = first)
  bool ownPicture = false;   // false: a retrace wait inside the frame or after the last
  uint32_t ticks = 0;
  std::vector<uint8_t> pixels;
  Palette palette;
};

struct TunnelRun {
  PartRun run;
  FootprintTap feet;  // where each mesh was added on the screen
  std::vector<Shown> shown;
  std::vector<std::size_t> own;  // where frame n's own picture is in shown: own[n - 1]
  const Shown& frame(std::size_t i) const { return shown[own[i]]; }  // i = n - 1
  std::size_t frameCount() const { return own.size(); }
};

TunnelRun RunTunnel(PartRunSettings s) {
  TunnelRun r;
  s.row = Row;
  s.onMeshAdded = [&](const MeshAddedRecord& m) { r.feet.Keep(m); };
  s.onFrame = [&](const FrameView& v) {
    Shown f;
    f.frame = v.frame;
    f.ticks = v.ticks;
    f.pixels.assign(v.pixels, v.pixels + 64000);
    std::memcpy(f.palette.bytes, v.palette, 768);
    r.shown.push_back(std::move(f));
  };
  r.run = RunPart(s);
  r.own = MarkOwnPictures(r.shown, r.run.frames);
  return r;
}

const TunnelRun& Standard() {
  static const TunnelRun run = [] {
    PartRunSettings s;
    s.entries = Entries();
    return RunTunnel(s);
  }();
  return run;
}

// The last frame of the main loop: the first whose ticks leave fewer than 100.
std::size_t LastLoopIndex(const TunnelRun& r) {
  for (std::size_t i = 0; i < r.frameCount(); ++i)
    if (r.frame(i).ticks > Length - MeltTicks) return i;
  return r.frameCount();
}

// Which tiles cover their centre (after the blur a solid 255 reads 253; the
// textures stay below 224).
std::array<bool, 8> TilesShown(const std::vector<uint8_t>& px) {
  std::array<bool, 8> shown{};
  for (int t = 0; t < 8; ++t) {
    const int x = 40 + 80 * (t % 4), y = t < 4 ? 50 : 150;
    shown[static_cast<std::size_t>(t)] = px[y * 320 + x] >= 240;
  }
  return shown;
}

// Row 0 of the tunnel (the 159 blocks but the logo's five): texture k and the
// base b, so that block c shows k * 32 + (b - c) mod 32 in both of its pixels
// (b: 159 + the column offset + twice the row offset). At most one block may
// show 0, the one texel the texture loader leaves out.
struct RowZero {
  int k;
  int base;
};
bool TunnelBlock(int c) { return c < 159 && (c < LogoX0 / 2 || c > LogoX1 / 2); }
std::optional<RowZero> ReadRowZero(const std::vector<uint8_t>& px) {
  int first = -1;
  for (int c = 0; c < 159 && first < 0; ++c)
    if (TunnelBlock(c) && px[2 * c] != 0) first = c;
  if (first < 0) return std::nullopt;
  RowZero z{px[2 * first] / 32, (px[2 * first] % 32 + first) % 32};
  int zeros = 0;
  for (int c = 0; c < 159; ++c) {
    if (!TunnelBlock(c)) continue;
    if (px[2 * c] != px[2 * c + 1]) return std::nullopt;
    if (px[2 * c] == 0 && ++zeros == 1) continue;
    if (px[2 * c] != z.k * 32 + ((z.base - c) % 32 + 32) % 32) return std::nullopt;
  }
  return z;
}

TEST(Tunnel, TilesVanishOneEverySixteenFramesInRandomOrder) {
  std::set<std::vector<int>> orders;
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    PartRunSettings s;
    s.entries = Entries();
    s.seed = seed;
    const TunnelRun r = seed == 1 ? Standard() : RunTunnel(s);
    ASSERT_TRUE(r.run.returned) << r.run.text;
    ASSERT_GT(r.frameCount(), LastTileFrame + 20);
    std::array<bool, 8> before;
    before.fill(true);
    std::vector<int> order;
    for (uint32_t n = 1; n <= LastTileFrame + 20; ++n) {
      SCOPED_TRACE(n);
      const std::array<bool, 8> now = TilesShown(r.frame(n - 1).pixels);
      const int covered = static_cast<int>(std::count(now.begin(), now.end(), true));
      ASSERT_EQ(covered, 8 - static_cast<int>(std::min(n, LastTileFrame) / TileFrames));
      for (int t = 0; t < 8; ++t) {
        ASSERT_FALSE(now[t] && !before[t]) << "tile " << t + 1 << " came back";
        if (before[t] && !now[t]) order.push_back(t + 1);
      }
      before = now;
    }
    orders.insert(order);
  }
  EXPECT_GT(orders.size(), 1u) << "three seeds gave the same order of tiles";
}

TEST(Tunnel, StrobeFlashesWhiteThenMovesToTheNextTextureEveryFourthFrame) {
  const TunnelRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const std::size_t last = LastLoopIndex(r);
  ASSERT_LT(last, r.frameCount());
  ASSERT_GT(last, LastTileFrame + 4 * Textures + 8) << "the strobe should go round all six textures";
  int entry = 1;  // the texture the frame is drawn with
  int switches = 0;
  for (std::size_t i = 0; i <= last; ++i) {
    const Shown& f = r.frame(i);
    SCOPED_TRACE(f.frame);
    uint32_t p = 1;  // outside the strobe: neither flash nor switch
    if (f.frame > LastTileFrame) {
      p = (f.frame - LastTileFrame + 1) % 4;  // the strobe counter is 2 in its first frame
      const std::optional<RowZero> z = ReadRowZero(f.pixels);
      ASSERT_TRUE(z.has_value()) << "row 0 is not the tunnel";
      EXPECT_EQ(z->k, entry);
    }
    if (p == 0) {
      entry = entry % Textures + 1;
      ++switches;
    }
    if (p == 3)
      EXPECT_TRUE(IsWhite(f.palette));
    else
      EXPECT_TRUE(SamePalette(f.palette, TexturePalette(entry))) << "expected the palette of texture " << entry;
  }
  EXPECT_GT(switches, Textures);
  // A flash frame's retrace wait already shows the picture before it white.
  for (const Shown& f : r.shown)
    if (!f.ownPicture && f.frame > LastTileFrame && f.frame <= r.frame(last).frame) {
      SCOPED_TRACE(f.frame);
      EXPECT_EQ((f.frame - LastTileFrame + 1) % 4, 3u);
      EXPECT_TRUE(IsWhite(f.palette));
    }
}

TEST(Tunnel, MapsShownTurnedAndScrolledWithWrappingOffsetsUnderTheLogo) {
  const TunnelRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const std::size_t last = LastLoopIndex(r);
  std::set<int> steps;
  std::optional<RowZero> before;
  for (std::size_t i = LastTileFrame; i <= last; ++i) {
    const Shown& f = r.frame(i);
    SCOPED_TRACE(f.frame);
    // Map line 99 from column 159 down to 1 fills row 0 (block c shows column
    // 159 - c); the logo's mark lies over it, its 0 transparent.
    const std::optional<RowZero> z = ReadRowZero(f.pixels);
    ASSERT_TRUE(z.has_value());
    for (int x = LogoX0; x <= LogoX1; ++x) ASSERT_EQ(f.pixels[x], LogoColour);
    // The offsets move by the column speed and the row speed, each -2 to 1,
    // modulo 256.
    if (before) {
      const int step = ((z->base - before->base) % 32 + 32) % 32;
      ASSERT_TRUE(step <= 3 || step >= 26) << step;
      steps.insert(step);
    }
    before = z;
  }
  EXPECT_GE(steps.size(), 3u) << "the speeds drawn at the switches should vary";
}

// The frames after which the strobe moves on to the next texture: its
// counter, 2 in the first frame without tiles, reaches a multiple of 4.
bool SwitchFrame(uint32_t n) { return n > LastTileFrame && (n - LastTileFrame + 1) % 4 == 0; }
// The texture entry frame n draws with.
int EntryOfFrame(uint32_t n) {
  int entry = 1;
  for (uint32_t m = 1; m < n; ++m)
    if (SwitchFrame(m)) entry = entry % Textures + 1;
  return entry;
}

TEST(Tunnel, BallFliesInToItsRestingDepthTumblingInTheTunnelsTexture) {
  const TunnelRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const uint32_t lastLoop = static_cast<uint32_t>(LastLoopIndex(r)) + 1;
  ASSERT_GT(lastLoop, 181u) << "long enough for the pitch and the roll to wrap";
  double roll = 0, pitch = 0, yaw = 0;
  std::map<int, const uint8_t*> texture;  // per entry, as first seen on the ball
  const Mesh* ball[2] = {nullptr, nullptr};  // its meshes (freed by now: compared, not read)
  for (uint32_t n = 1; n <= r.run.frames; ++n) {
    SCOPED_TRACE(n);
    const std::vector<MeshDrawn> m = r.run.MeshesOf(n);
    if (n > lastLoop) {
      ASSERT_TRUE(m.empty()) << "the melt draws nothing";
      continue;
    }
    ASSERT_EQ(m.size(), 2u) << "both meshes of the ball, once a frame";
    if (n == 1) {
      ball[0] = m[0].r.mesh;
      ball[1] = m[1].r.mesh;
      ASSERT_NE(ball[0], ball[1]);
    }
    ASSERT_EQ(m[0].r.mesh, ball[0]);
    ASSERT_EQ(m[1].r.mesh, ball[1]);
    if (n >= 91) {
      ASSERT_GT(m[0].r.facesListed, 0u) << "the box shows from every side";
    }
    yaw = TurnUp(yaw, 1.0);
    roll = TurnUp(roll, 2.0);
    pitch = TurnUp(pitch, 3.0);
    // 500 nearer every frame from 50000 until it rests at 4500 (frame 91).
    const double depth = std::max(4500.0, 50000.0 - 500.0 * n);
    const int entry = EntryOfFrame(n);
    const uint8_t* tex = texture.emplace(entry, m[0].r.texture).first->second;
    for (const MeshDrawn& d : m) {
      ASSERT_EQ(PlacementOf(d.r), (Placement{0.0, 0.0, depth, roll, pitch, yaw}));
      ASSERT_EQ(d.r.drawMode, ModeTextured);
      ASSERT_EQ(d.r.texture, tex) << "the ball wears the texture of entry " << entry;
    }
  }
  ASSERT_EQ(texture.size(), static_cast<std::size_t>(Textures));
  std::set<const uint8_t*> distinct;
  for (const auto& [entry, tex] : texture) distinct.insert(tex);
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(Textures)) << "each entry has its own texture";

  // One scene a loop frame, drawn unsorted and seen from the origin.
  ASSERT_EQ(r.run.scenes.size(), lastLoop);
  for (const SceneDrawn& sc : r.run.scenes) {
    SCOPED_TRACE(sc.frame);
    EXPECT_FALSE(sc.r.sort);
    EXPECT_EQ(sc.r.cameraPos.x, 0.0);
    EXPECT_EQ(sc.r.cameraPos.y, 0.0);
    EXPECT_EQ(sc.r.cameraPos.z, 0.0);
    EXPECT_EQ(sc.r.cameraAngles.x + sc.r.cameraAngles.y + sc.r.cameraAngles.z, 0.0);
  }
}

struct Rect {
  int x1, y1, x2, y2;
  bool operator==(const Rect&) const = default;
};
// Tile t (1..8): the top four quarters of a row, then the bottom four.
Rect TileRect(int t) {
  return t <= 4 ? Rect{(t - 1) * 80, 0, t * 80, 100} : Rect{(t - 5) * 80, 100, (t - 4) * 80, 199};
}
Rect RectOf(const Drawn2D& d) { return Rect{d.r.x1, d.r.y1, d.r.x2, d.r.y2}; }

TEST(Tunnel, TilesAreWhiteBoxesOverTheTunnelAndTheBottomRowsAreCleared) {
  const TunnelRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const uint32_t lastLoop = static_cast<uint32_t>(LastLoopIndex(r)) + 1;
  std::map<uint32_t, std::vector<Drawn2D>> boxes;
  for (const Drawn2D& d : r.run.DrawsOf(Draw2D::Box)) boxes[d.frame].push_back(d);
  std::set<int> left = {1, 2, 3, 4, 5, 6, 7, 8};
  for (uint32_t n = 1; n <= r.run.frames; ++n) {
    SCOPED_TRACE(n);
    const std::vector<Drawn2D>& b = boxes[n];
    if (n > lastLoop) {
      ASSERT_TRUE(b.empty()) << "the melt draws nothing";
      continue;
    }
    // The tiles still set, in number order, then the two bottom rows in black.
    const std::size_t tiles = 8 - std::min(n, LastTileFrame) / TileFrames;
    ASSERT_EQ(b.size(), tiles + 1);
    std::set<int> now;
    for (std::size_t k = 0; k < tiles; ++k) {
      int t = 1;
      while (t <= 8 && !(TileRect(t) == RectOf(b[k]))) ++t;
      ASSERT_LE(t, 8) << "a box that is no tile: " << b[k].r.x1 << "," << b[k].r.y1 << " " << b[k].r.x2 << ","
                      << b[k].r.y2;
      ASSERT_TRUE(now.empty() || t > *now.rbegin()) << "tiles out of order";
      ASSERT_EQ(b[k].r.value, 255);
      now.insert(t);
    }
    ASSERT_TRUE(std::includes(left.begin(), left.end(), now.begin(), now.end())) << "a tile came back";
    left = now;
    ASSERT_EQ(RectOf(b.back()), (Rect{0, 198, 319, 199}));
    ASSERT_EQ(b.back().r.value, 0);
  }
  EXPECT_TRUE(left.empty());

  // Blur then show for the loop, show then blur for the melt, which starts
  // with a black frame round the last picture.
  const std::vector<Drawn2D> modes = r.run.DrawsOf(Draw2D::OutputMode);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].r.value, 19);
  EXPECT_EQ(modes[0].frame, 1u);
  EXPECT_EQ(modes[1].r.value, 14);
  EXPECT_EQ(modes[1].frame, lastLoop + 1);
  const std::vector<Drawn2D> frames = r.run.DrawsOf(Draw2D::FrameBox);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].frame, lastLoop + 1);
  EXPECT_EQ(RectOf(frames[0]), (Rect{0, 0, 319, 199}));
  EXPECT_EQ(frames[0].r.value, 0);
}

// Textures that tell both offsets apart: texel (column u, row v) =
// u mod 16 + 16 * (v mod 8).
std::vector<uint8_t> OffsetTexels(int) {
  std::vector<uint8_t> t(65536);
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) t[v * 256 + u] = static_cast<uint8_t>(u % 16 + 16 * (v % 8));
  return t;
}

// Row 0 shows map line 99 (row map 0, column map 159 - c for block c), so
// block c shows (159 - c + column offset) mod 16 + 16 * (row offset mod 8).
// Answers the row offset mod 8 and the column offset mod 16, or nothing when
// row 0 is not all tunnel. One block may show the texel the loader leaves out.
std::optional<std::pair<int, int>> ReadOffsets(const std::vector<uint8_t>& px) {
  for (int ro = 0; ro < 8; ++ro)
    for (int co = 0; co < 16; ++co) {
      int misses = 0;
      for (int c = 0; c < 159 && misses < 2; ++c) {
        if (!TunnelBlock(c)) continue;
        const int expect = (159 - c + co) % 16 + 16 * ro;
        if (px[2 * c] != expect || px[2 * c + 1] != expect) misses += px[2 * c] == 0 ? 1 : 2;
      }
      if (misses < 2) return std::make_pair(ro, co);
    }
  return std::nullopt;
}
// A step of an offset read modulo m, as a signed speed.
int Speed(int from, int to, int m) {
  const int d = ((to - from) % m + m) % m;
  return d >= m / 2 ? d - m : d;
}

TEST(Tunnel, OffsetsScrollFromZeroBySpeedsFromMinusTwoToOneNewAtEachSwitch) {
  // From the start to the first switch (frame 131): two different speeds,
  // added before each frame is drawn, so that 128 steps bring both offsets
  // back to 0 modulo 8 and 16.
  std::set<std::pair<int, int>> starts;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    PartRunSettings s;
    s.entries = Entries(OffsetTexels);
    s.seed = seed;
    s.escapeAfterFrame = LastTileFrame + 3;
    const TunnelRun r = RunTunnel(s);
    ASSERT_EQ(r.frameCount(), LastTileFrame + 3);
    std::optional<std::pair<int, int>> o[4];
    for (int k = 0; k < 4; ++k) {
      o[k] = ReadOffsets(r.frame(LastTileFrame - 1 + k).pixels);
      ASSERT_TRUE(o[k].has_value()) << "frame " << LastTileFrame + k;
    }
    EXPECT_EQ(*o[0], std::make_pair(0, 0));
    const int rs = Speed(o[0]->first, o[1]->first, 8), cs = Speed(o[0]->second, o[1]->second, 16);
    for (int k = 1; k < 4; ++k) {
      EXPECT_EQ(Speed(o[k - 1]->first, o[k]->first, 8), rs);
      EXPECT_EQ(Speed(o[k - 1]->second, o[k]->second, 16), cs);
    }
    EXPECT_TRUE(rs >= -2 && rs <= 1 && cs >= -2 && cs <= 1) << rs << " " << cs;
    EXPECT_NE(rs, cs) << "the start draws again until the speeds differ";
    starts.insert({rs, cs});
  }
  EXPECT_GT(starts.size(), 2u);

  // Through the strobe: the speeds stay from one switch to the next; each is
  // -2 to 1, and a switch may give two equal ones.
  PartRunSettings s;
  s.entries = Entries(OffsetTexels);
  const TunnelRun r = RunTunnel(s);
  ASSERT_TRUE(r.run.returned) << r.run.text;
  const uint32_t lastLoop = static_cast<uint32_t>(LastLoopIndex(r)) + 1;
  std::set<int> speeds;
  int equal = 0, segments = 0;
  std::optional<std::pair<int, int>> before = ReadOffsets(r.frame(LastTileFrame - 1).pixels), speed;
  for (uint32_t n = LastTileFrame + 1; n <= lastLoop; ++n) {
    SCOPED_TRACE(n);
    const std::optional<std::pair<int, int>> now = ReadOffsets(r.frame(n - 1).pixels);
    ASSERT_TRUE(now.has_value() && before.has_value());
    const std::pair<int, int> v{Speed(before->first, now->first, 8), Speed(before->second, now->second, 16)};
    if (speed && !SwitchFrame(n - 1)) {
      ASSERT_EQ(v, *speed) << "the speeds changed between switches";
    }
    if (!speed || SwitchFrame(n - 1)) {
      ++segments;
      equal += v.first == v.second;
    }
    speed = v;
    speeds.insert(v.first);
    speeds.insert(v.second);
    before = now;
  }
  EXPECT_GT(segments, 20);
  EXPECT_EQ(speeds, (std::set<int>{-2, -1, 0, 1}));
  EXPECT_GT(equal, 0) << "the switches should give equal speeds now and then";
}

TEST(Tunnel, LastHundredTicksMeltTheLastPictureWithoutDrawing) {
  const TunnelRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  EXPECT_GE(r.run.ticks, Length);
  EXPECT_EQ(r.run.blocksAfter, r.run.blocksBefore);
  const std::size_t last = LastLoopIndex(r);
  ASSERT_GT(last, 0u);
  ASSERT_LT(last + 10, r.frameCount());
  EXPECT_LE(r.frame(last - 1).ticks, Length - MeltTicks);

  // The texture of the last loop frame, and its palette even if that frame flashed.
  int entry = 1;
  for (uint32_t n = LastTileFrame + 1; n <= r.frame(last).frame; ++n)
    if ((n - LastTileFrame + 1) % 4 == 0) entry = entry % Textures + 1;
  for (const Shown& f : r.shown)
    if (f.frame > r.frame(last).frame) {
      SCOPED_TRACE(f.frame);
      ASSERT_TRUE(SamePalette(f.palette, TexturePalette(entry)));
    }

  // The first melt frame is the last picture in a black frame.
  std::vector<uint8_t> expect = r.frame(last).pixels;
  for (int x = 0; x < 320; ++x) expect[x] = expect[199 * 320 + x] = 0;
  for (int y = 0; y < 200; ++y) expect[y * 320] = expect[y * 320 + 319] = 0;
  ASSERT_EQ(r.frame(last + 1).pixels, expect);
  // Every later one is the one before blurred once more (rows 0 to 198; row
  // 199 reads the spare rows below the screen).
  std::vector<uint8_t> buffer(FullBufferSize);
  for (std::size_t i = last + 2; i < r.frameCount(); ++i) {
    SCOPED_TRACE(r.frame(i).frame);
    std::fill(buffer.begin(), buffer.end(), 0);
    std::copy(r.frame(i - 1).pixels.begin(), r.frame(i - 1).pixels.end(), buffer.begin());
    Smooth(buffer.data());
    ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + 199 * 320, r.frame(i).pixels.begin()));
  }
  // The melt lasts until the part's length, not a frame longer.
  EXPECT_LT(r.frame(r.frameCount() - 2).ticks, Length);
  EXPECT_GE(r.frame(r.frameCount() - 1).ticks, Length);
}

TEST(Tunnel, EscapeEndsTheMainLoopButNotTheMelt) {
  const TunnelRun& normal = Standard();
  const uint32_t lastLoopFrame = static_cast<uint32_t>(LastLoopIndex(normal)) + 1;
  ASSERT_LT(lastLoopFrame + 3, normal.run.frames);
  struct Case {
    const char* name;
    uint32_t heldAfter;  // held from this frame's picture on
    bool returns;
  } cases[] = {
      {"during the tiles", 5, false},
      {"during the strobe", LastTileFrame + 10, false},
      {"from the last loop frame", lastLoopFrame, true},
      {"during the melt", lastLoopFrame + 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.escapeAfterFrame = c.heldAfter;
    const PartRun run = RunPart(s);
    EXPECT_EQ(run.returned, c.returns);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, CreditText());
    // The next frame's Escape test ends the loop before that frame is shown;
    // the melt does not test it.
    EXPECT_EQ(run.frames, c.returns ? normal.run.frames : c.heldAfter);
  }
}

TEST(Tunnel, FilesItLoadsAndTheirErrorNames) {
  std::vector<uint8_t> badTexture = TextureBytes(TextureTexels(3), TexturePalette(3));
  badTexture[0] = 't';
  std::vector<uint8_t> badLogo = PictureBytes(LogoPalette(), LogoPixels());
  badLogo[1] = 'X';
  auto replaced = [](const std::string& name, std::vector<uint8_t> data) {
    std::vector<ArchiveInput> e = Without(Entries(), name);
    e.push_back({name, std::move(data)});
    return e;
  };
  struct Case {
    std::string name;
    std::vector<ArchiveInput> entries;
    std::string text;  // empty: the part runs to its end
  } cases[] = {
      {"no logo", Without(Entries(), "MG.IMG"), FileErrorText("MG.IMG")},
      {"damaged logo", replaced("MG.IMG", badLogo), FileErrorText("MG.IMG")},
      {"no maps", Without(Entries(), "TUNEL.BIN"), FileErrorText("TUNEL.BIN")},
      {"short maps", replaced("TUNEL.BIN", std::vector<uint8_t>(100, 7)), ""},
      {"damaged third texture", replaced("GRANIROS.TEX", badTexture), FileErrorText("GRANIROS.TEX")},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const char* name : TextureNames)
    all.push_back({std::string("no ") + name, Without(Entries(), std::string(name) + ".TEX"),
                   FileErrorText(std::string(name) + ".TEX")});
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    PartRunSettings s;
    s.row = Row;
    s.entries = c.entries;
    const PartRun run = RunPart(s);
    if (c.text.empty()) {
      EXPECT_TRUE(run.returned) << run.text;
      EXPECT_EQ(run.blocksAfter, run.blocksBefore);
    } else {
      EXPECT_FALSE(run.returned);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.text, c.text);
      EXPECT_EQ(run.frames, 0u);
    }
  }
}

TEST(Tunnel, GeneratedDataRunsItsLengthAndGivesBackItsMemory) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  const TunnelRun r = RunTunnel(s);
  ASSERT_TRUE(r.run.returned) << r.run.text;
  EXPECT_EQ(r.run.blocksAfter, r.run.blocksBefore);
  EXPECT_GE(r.run.ticks, Length);
  // The tiles cover the first frame and are gone after the 128th.
  ASSERT_GT(r.frameCount(), LastTileFrame + 1);
  const std::array<bool, 8> first = TilesShown(r.frame(0).pixels);
  const std::array<bool, 8> after = TilesShown(r.frame(LastTileFrame).pixels);
  EXPECT_EQ(std::count(first.begin(), first.end(), true), 8);
  EXPECT_LT(std::count(after.begin(), after.end(), true), 8);
}

// The picture of frames with the ball at rest and tiles left: the tiles
// still there lie over the ball and the tunnel, and where the tiles have
// gone the ball shows the texels of the tunnel's texture where the camera
// puts it (it wears the same texture), never the tiles' white.
TEST(Tunnel, TilesLieOverTheBallAndTheBallShowsItsTextureWhereTheyHaveGone) {
  const TunnelRun& r = Standard();
  ASSERT_TRUE(r.run.returned) << r.run.text;
  std::set<int> shownOverTiles, shownInGaps;  // the tiles the ball's faces fall in
  for (uint32_t n : {92u, 100u, 110u, 120u}) {
    SCOPED_TRACE(n);
    const Shown& f = r.frame(n - 1);
    CapturedFrame picture;
    picture.frame = n;
    picture.pixels = f.pixels;
    const std::array<bool, 8> tiles = TilesShown(f.pixels);
    const std::vector<Footprint> ball = r.feet.Of(r.run, n);
    ASSERT_EQ(ball.size(), 2u);
    ASSERT_FALSE(ball[0].centres.empty());
    int inTile = 0, tileWhite = 0, inGap = 0, texel = 0;
    for (const ScreenPoint& p : ball[0].centres) {
      const int t = (p.y < 100 ? 0 : 4) + std::min(p.x / 80, 3);
      const uint8_t c = picture.at(p.x, p.y);
      if (tiles[static_cast<std::size_t>(t)]) {
        ++inTile, tileWhite += c >= 240;
        shownOverTiles.insert(t);
      } else {
        ++inGap, texel += c >= 32 && c < 64;
        shownInGaps.insert(t);
      }
    }
    EXPECT_EQ(tileWhite, inTile) << "the tiles cover the ball";
    EXPECT_GE(texel, inGap * 4 / 5) << "the ball in texture 1 where the tiles have gone";
  }
  EXPECT_FALSE(shownOverTiles.empty());
  EXPECT_FALSE(shownInGaps.empty());
}

}  // namespace
