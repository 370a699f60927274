// The refracted picture part: the ball's depths on its way in and on cues,
// the opening fade, the cue flashes and the closing red, the displacement at
// the broad and the dense bands, Escape, the missing picture and the memory
// the part takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "control/shared_objects.h"
#include "engine3d/object.h"
#include "engine3d/object_writer.h"
#include "support/box_mesh.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/palette.h"

namespace {

constexpr int Row = 2;
constexpr uint8_t BallColour = 255;  // the entry nearest to white

Palette PictureColours() {
  Palette p;
  for (int i = 0; i < 255; ++i) {
    p[3 * i] = static_cast<uint8_t>(i / 4);
    p[3 * i + 1] = static_cast<uint8_t>((i * 3) % 64);
    p[3 * i + 2] = static_cast<uint8_t>(63 - i / 4);
  }
  p[765] = p[766] = p[767] = 63;
  return p;
}

// The picture as stored; what each pixel holds is chosen by the test.
std::vector<uint8_t> Coded(uint8_t (*code)(int x, int y)) {
  std::vector<uint8_t> px(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) px[y * 320 + x] = code(x, y);
  return px;
}
uint8_t ColumnCode(int x, int) { return static_cast<uint8_t>(x % 255); }
uint8_t RowCode(int, int y) { return static_cast<uint8_t>(y); }

std::vector<ArchiveInput> Entries(uint8_t (*code)(int, int) = ColumnCode) {
  return WithStartupEntries({{"FONDO3.IMG", PictureBytes(PictureColours(), Coded(code))}});
}

PartRunSettings Settings() {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  return s;
}

Palette Blend(const Palette& a, int wa, const Palette& b, int wb, int total) {
  Palette p;
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((a[i] * wa + b[i] * wb) / total);
  return p;
}

Palette Plain(Colour c) {
  Palette p;
  FillPaletteRange(p, 0, 255, c);
  return p;
}

bool Same(const Palette& a, const uint8_t* b) { return std::memcmp(a.bytes, b, 768) == 0; }

TEST(RefractedPicture, BallFliesInFromFarAndJumpsOnCues) {
  auto approach = [](uint32_t f) { return 100000.0 - 325.0 * f; };
  struct Case {
    const char* name;
    int16_t syncAtStart;
    CueScript cues;
    double (*depth)(uint32_t frame);
  } cases[] = {
      {"no cue", -1, nullptr,
       [](uint32_t f) {
         const double table[] = {575, 600, 625};
         return f <= 305 ? 100000.0 - 325.0 * f : f <= 308 ? table[f - 306] : 650.0;
       }},
      // Cues are read from frame 307; once the ending has begun the last cue
      // read stays in force.
      {"cue 1 on every read", -1, [](const CueRead&) -> int16_t { return 1; },
       [](uint32_t f) { return f <= 305 ? 100000.0 - 325.0 * f : f == 306 ? 575.0 : 400.0; }},
      // An earlier part's cue 1 makes the ball jump at once.
      {"cue 1 left by an earlier part", 1, nullptr,
       [](uint32_t f) { return std::min(400.0 + 25.0 * (f - 1), 650.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s = Settings();
    s.syncValue = c.syncAtStart;
    s.cues = c.cues;
    std::vector<double> depth;
    std::vector<uint32_t> ticks;
    s.onFrame = [&](const FrameView& v) {
      depth.resize(v.frame);
      ticks.resize(v.frame);
      depth[v.frame - 1] = BallObject->posZ;
      ticks[v.frame - 1] = v.ticks;
    };
    PartRun run = RunPart(s);
    ASSERT_TRUE(run.returned) << run.text;
    ASSERT_GT(run.frames, 400u);
    // The closing fade starts in the first frame shown with under 25 ticks left.
    const uint32_t ending = static_cast<uint32_t>(
        std::find_if(ticks.begin(), ticks.end(), [](uint32_t t) { return t > 1425; }) - ticks.begin() + 1);
    for (uint32_t f = 1; f <= run.frames; ++f) ASSERT_EQ(depth[f - 1], c.depth(f)) << "frame " << f;
    if (c.syncAtStart == -1) {
      EXPECT_EQ(run.cueReads, c.cues ? ending - 306 : 0u);
      EXPECT_EQ(depth[0], approach(1));
    }
  }
}

// The ball's extent in a frame: the box around its white lines.
struct Extent {
  int left = 320, right = -1, top = 200, bottom = -1;
  int width() const { return right - left; }
};
Extent BallExtent(const CapturedFrame& f) {
  Extent e;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (f.at(x, y) == BallColour) {
        e.left = std::min(e.left, x), e.right = std::max(e.right, x);
        e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
      }
  return e;
}

TEST(RefractedPicture, BallIsWhiteWireAndJumpsOnCue) {
  // A small box for a ball, seen from every side; a cue on read 20, which
  // frame 327 makes.
  PartRunSettings s = Settings();
  s.entries = Replaced(s.entries, "BOLA.3DN", ObjectFileBytes({BoxMesh(40, 1)}));
  s.cues = CuesOnReads({{20, 1}});
  s.captureFrames = {326, 327, 337};
  s.escapeAfterFrame = 340;
  std::vector<double> depth;
  s.onFrame = [&](const FrameView& v) {
    depth.resize(v.frame);
    depth[v.frame - 1] = BallObject->posZ;
  };
  PartRun run = RunPart(s);
  ASSERT_EQ(run.frames, 340u) << run.text;
  ASSERT_EQ(depth[326 - 1], 650.0);
  ASSERT_EQ(depth[327 - 1], 400.0);
  ASSERT_EQ(depth[337 - 1], 650.0);

  // The ball alone, once a frame, in white wire, into an unsorted scene seen
  // from the default camera.
  ASSERT_EQ(run.meshes.size(), 340u);
  ASSERT_EQ(run.scenes.size(), 340u);
  for (uint32_t f = 1; f <= 340; ++f) {
    SCOPED_TRACE(f);
    const std::vector<MeshDrawn> m = run.MeshesOf(f);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].r.mesh, run.meshes[0].r.mesh);
    EXPECT_EQ(m[0].r.colour, BallColour);
    EXPECT_EQ(m[0].r.drawMode, ModeWire);
    EXPECT_EQ(m[0].r.posZ, depth[f - 1]);
    const SceneDrawn& d = run.scenes[f - 1];
    EXPECT_EQ(d.frame, f);
    EXPECT_FALSE(d.r.sort);
    EXPECT_EQ(d.r.cameraPos.x + d.r.cameraPos.y + d.r.cameraPos.z, 0.0);
    EXPECT_EQ(d.r.cameraAngles.x + d.r.cameraAngles.y + d.r.cameraAngles.z, 0.0);
  }

  // On the picture: round the centre, and much larger on the cue's frame
  // (nearly 650 / 400 times).
  const Extent rest = BallExtent(*run.Frame(326)), jump = BallExtent(*run.Frame(327)),
               back = BallExtent(*run.Frame(337));
  for (const Extent& e : {rest, jump, back}) {
    EXPECT_NEAR((e.left + e.right) / 2.0, 160, 6);
    EXPECT_NEAR((e.top + e.bottom) / 2.0, 100, 6);
  }
  EXPECT_GT(rest.width(), 40);
  EXPECT_GT(jump.width(), rest.width() * 3 / 2);
  EXPECT_LT(back.width(), jump.width() * 3 / 4);
  // The output mode: a plain copy of the Screen.
  std::vector<int32_t> modes;
  for (const Drawn2D& d : run.DrawsOf(Draw2D::OutputMode)) modes.push_back(d.r.value);
  EXPECT_EQ(modes, std::vector<int32_t>{1});
}

TEST(RefractedPicture, WhiteOpeningCueFlashesRedEnd) {
  const Palette o = PictureColours(), white = Plain({63, 63, 63});
  Palette red, yellow;
  TintRed(0, 255, o, red);
  TintYellow(0, 255, o, yellow);
  PartRunSettings s = Settings();
  // Three cues close together, then one every 20 reads to see both tints.
  std::vector<std::pair<uint32_t, int16_t>> cues = {{20, 1}, {60, 1}, {61, 0}, {62, 1}};
  for (uint32_t read = 100; read <= 400; read += 20) cues.push_back({read, 1});
  s.cues = CuesOnReads(cues);
  std::vector<Palette> palette;  // per frame, as its ShowFrame showed it
  std::vector<uint32_t> ticks;
  std::vector<uint8_t> last(768);
  s.onFrame = [&](const FrameView& v) {
    palette.resize(v.frame);
    ticks.resize(v.frame);
    ticks[v.frame - 1] = v.ticks;
    std::memcpy(palette[v.frame - 1].bytes, v.palette, 768);
    last.assign(v.palette, v.palette + 768);
  };
  PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  auto at = [&](uint32_t f) { return palette[f - 1].bytes; };
  // Sixteen steps from white, one per frame.
  for (uint32_t f = 1; f <= 16; ++f) EXPECT_TRUE(Same(Blend(o, f, white, 16 - f, 16), at(f))) << f;
  EXPECT_TRUE(Same(o, at(100)));
  // A cue read in frame f starts a flash that the next frame shows first and
  // that is gone sixteen frames later; a new cue starts it again.
  auto flashStep = [&](uint32_t f, int step) {
    return Same(Blend(o, step, red, 16 - step, 16), at(f)) || Same(Blend(o, step, yellow, 16 - step, 16), at(f));
  };
  const uint32_t first = 307 + 20, second = 307 + 60, third = 307 + 62;
  EXPECT_TRUE(Same(o, at(first)));
  for (int step = 1; step <= 16; ++step) EXPECT_TRUE(flashStep(first + step, step)) << step;
  // The cue 0 of read 61 does not disturb the second flash; the third cue
  // restarts it.
  EXPECT_TRUE(flashStep(second + 1, 1));
  EXPECT_TRUE(flashStep(second + 2, 2));
  EXPECT_TRUE(flashStep(third + 1, 1));
  EXPECT_TRUE(Same(o, at(third + 16)));
  // Each later cue flashes red or yellow, at random: both come.
  int reds = 0, yellows = 0;
  for (uint32_t read = 100; read <= 400; read += 20) {
    const uint32_t f = 307 + read;
    reds += Same(Blend(o, 1, red, 15, 16), at(f + 1));
    yellows += Same(Blend(o, 1, yellow, 15, 16), at(f + 1));
    EXPECT_TRUE(Same(o, at(f + 16))) << read;
  }
  EXPECT_EQ(reds + yellows, 16);
  EXPECT_GE(reds, 2);
  EXPECT_GE(yellows, 2);
  // The closing fade to red at two steps per frame, from the first frame
  // shown with under 25 ticks left.
  const uint32_t ending = static_cast<uint32_t>(
      std::find_if(ticks.begin(), ticks.end(), [](uint32_t t) { return t > 1425; }) - ticks.begin() + 1);
  ASSERT_LE(ending + 8, run.frames);
  const Palette red63 = Plain({63, 0, 0});
  for (uint32_t k = 1; k <= 8; ++k)
    EXPECT_TRUE(Same(Blend(red63, 2 * k, palette[ending - 1], 16 - 2 * k, 16), at(ending + k))) << k;
  EXPECT_TRUE(Same(red63, last.data()));
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
}

// The frame as the band field and the refraction make it, with shift and
// phase as the frame number gives them.
std::vector<uint8_t> Expected(uint32_t frame, const std::vector<uint8_t>& picture) {
  const int shift = std::max(12 - static_cast<int>((frame - 1) / 128), 5);
  const uint16_t phase = static_cast<uint16_t>(-5 * static_cast<int>(frame - 1));
  int8_t k[256];
  for (int i = 0; i < 256; ++i) k[i] = static_cast<int8_t>(std::nearbyint(std::cos(2 * M_PI * i / 256) * 64));
  std::vector<int8_t> h(320 * 200, 0);
  for (int row = 0; row < 199; ++row) {
    int a = (199 - row - 100) * (199 - row - 100);
    for (int c = 0; c < 320; ++c) {
      a = static_cast<int16_t>(a + 159 - c);
      h[row * 320 + c] = k[((a >> shift) + phase) & 255];
    }
  }
  // Past the picture the block repeats its edge rows: the last row after
  // it, the first row's end before it (reached by offsets that wrap below 0).
  std::vector<uint8_t> block(picture);
  block.resize(65536, 0);
  for (int k = 0; k < 768; ++k) block[64000 + k] = picture[63680 + k % 320];
  for (int k = 1; k <= 768; ++k) block[65536 - k] = picture[319 - (k - 1) % 320];
  std::vector<uint8_t> out(64000, 0);
  for (int y = 1; y <= 198; ++y)
    for (int x = 1; x <= 318; ++x) {
      const int dy = static_cast<int8_t>(h[(y - 1) * 320 + x] - h[(y + 1) * 320 + x]);
      const int dx = static_cast<int8_t>(h[y * 320 + x + 1] - h[y * 320 + x - 1]);
      const int sr = std::clamp(199 - y + dy, 0, 199);
      out[y * 320 + x] = block[static_cast<uint16_t>(sr * 320 + 319 - x + dx)];
    }
  return out;
}

TEST(RefractedPicture, FramesFollowTheDriftingBands) {
  const std::vector<uint32_t> frames = {1, 2, 128, 129, 300, 640, 896, 897, 1000};
  const std::vector<uint8_t> picture = Coded([](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3) % 250); });
  PartRunSettings s = Settings();
  s.entries = WithStartupEntries({{"FONDO3.IMG", PictureBytes(PictureColours(), picture)}});
  s.captureFrames = frames;
  PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  for (uint32_t f : frames) {
    SCOPED_TRACE(f);
    const CapturedFrame* shot = run.Frame(f);
    ASSERT_NE(shot, nullptr);
    const std::vector<uint8_t> expect = Expected(f, picture);
    int wrong = 0;
    for (int y = 1; y <= 197; ++y)
      for (int x = 1; x <= 318; ++x)
        if (shot->at(x, y) != BallColour && shot->at(x, y) != expect[y * 320 + x]) ++wrong;
    EXPECT_EQ(wrong, 0);
    // The outermost rows and columns and row 198 are black.
    for (int x = 0; x < 320; ++x) EXPECT_EQ(shot->at(x, 0) | shot->at(x, 198) | shot->at(x, 199), 0);
    for (int y = 0; y < 200; ++y) EXPECT_EQ(shot->at(0, y) | shot->at(319, y), 0);
  }
}

// Where each pixel of a frame came from, relative to the picture turned by
// half a turn: run once with a column-coded and once with a row-coded picture.
struct Displacement {
  int maxDx = 0, maxDy = 0;
};

TEST(RefractedPicture, BroadBandsBarelyMoveDenseFar) {
  std::map<uint32_t, std::vector<uint8_t>> columns;
  auto wanted = [](uint32_t f) { return f <= 127 || f >= 897; };
  PartRunSettings s = Settings();
  s.onFrame = [&](const FrameView& v) {
    if (wanted(v.frame)) columns[v.frame].assign(v.pixels, v.pixels + 64000);
  };
  PartRun first = RunPart(s);
  ASSERT_TRUE(first.returned) << first.text;

  Displacement broad, dense;
  std::map<uint32_t, std::vector<uint8_t>> rows;
  s.entries = Entries(RowCode);
  s.onFrame = [&](const FrameView& v) {
    if (wanted(v.frame)) rows[v.frame].assign(v.pixels, v.pixels + 64000);
  };
  PartRun second = RunPart(s);
  ASSERT_TRUE(second.returned) << second.text;
  ASSERT_EQ(first.frames, second.frames);
  ASSERT_GT(first.frames, 960u);

  for (const auto& [f, cols] : columns) {
    if (f > first.frames) continue;
    const std::vector<uint8_t>& rws = rows.at(f);
    const bool isBroad = f <= 127;
    Displacement& d = isBroad ? broad : dense;
    for (int y = 1; y <= 197; ++y) {
      for (int x = 1; x <= 318; ++x) {
        const uint8_t c = cols[y * 320 + x], r = rws[y * 320 + x];
        if (c == BallColour || r == BallColour) continue;  // the wire ball
        if (c == 0 && r == 0) continue;  // past the picture's last row: the block's unset end
        // The source offset 320 * row + column names (r, col); a column
        // beyond the row's ends shows as the neighbouring row's.
        int dx = 1 << 20, dy = 1 << 20;
        for (int col : {c + 0, c + 255}) {
          if (col >= 320) continue;
          for (int w : {-1, 0, 1}) {
            const int cx = col - 320 * w - (319 - x), cy = r + w - (199 - y);
            if (std::max(std::abs(cx), std::abs(cy)) < std::max(std::abs(dx), std::abs(dy))) {
              dx = cx;
              dy = cy;
            }
          }
        }
        d.maxDx = std::max(d.maxDx, std::abs(dx));
        d.maxDy = std::max(d.maxDy, std::abs(dy));
      }
    }
  }
  EXPECT_LE(broad.maxDx, 2);
  EXPECT_LE(broad.maxDy, 2);
  EXPECT_GE(broad.maxDx + broad.maxDy, 1) << "the broad bands still ripple";
  EXPECT_EQ(dense.maxDx, 16);
  EXPECT_EQ(dense.maxDy, 21);
}

TEST(RefractedPicture, EscapeMissingPictureAndMemory) {
  constexpr uint32_t Blocks = 65280 + 65535, Decode = 64000;
  struct Case {
    const char* name;
    std::vector<ArchiveInput> entries;
    uint32_t escapeAfter;
    int64_t memory;
    int status;
    std::string text;
    uint32_t frames;
  } cases[] = {
      {"Escape", Entries(), 40, -1, 0, CreditText(), 40},
      {"no picture", Without(Entries(), "FONDO3.IMG"), 0, -1, 1, FileErrorText("FONDO3.IMG"), 0},
      {"no memory for the picture", Entries(), 0, 100000, 1, "Not enough memory for the refracted picture\n", 0},
      {"no memory for the scene", Entries(), 0, Blocks + Decode + 1000, 1, "Not enough memory for the scene\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s = Settings();
    s.entries = c.entries;
    s.escapeAfterFrame = c.escapeAfter;
    s.partMemory = c.memory;
    PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.text, c.text);
    EXPECT_EQ(run.frames, c.frames);
  }
}

TEST(RefractedPicture, RunsOnTheGeneratedData) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
}

// The picture of one frame at rest and one on a cue: the ball's white lines
// lie over the refracted picture where the camera puts its edges, and
// nothing else on the screen is white.
TEST(RefractedPicture, BallsLinesLieOverTheRefractionWhereItsEdgesAre) {
  PartRunSettings s = Settings();
  s.entries = Replaced(s.entries, "BOLA.3DN", ObjectFileBytes({BoxMesh(40, 1)}));
  s.cues = CuesOnReads({{20, 1}});
  s.captureFrames = {326, 327};
  s.escapeAfterFrame = 328;
  FootprintTap feet;
  s.onMeshAdded = [&](const MeshAddedRecord& m) { feet.Keep(m); };
  const PartRun run = RunPart(s);
  ASSERT_EQ(run.frames, 328u) << run.text;
  const PixelTest white = Within(BallColour, BallColour);
  for (uint32_t n : s.captureFrames) {
    SCOPED_TRACE(n);
    const CapturedFrame& f = *run.Frame(n);
    const std::vector<Footprint> ball = feet.Of(run, n);
    ASSERT_EQ(ball.size(), 1u);
    ASSERT_GE(ball[0].edges.size(), 9u) << "three faces of the box at least";
    EXPECT_EQ(CountNear(f, ball[0].edges, white), static_cast<int>(ball[0].edges.size()));
    ScreenBox around = ball[0].bounds;
    around.left -= 1, around.top -= 1, around.right += 1, around.bottom += 1;
    EXPECT_EQ(CountIn(f, ScreenBox{0, 0, 319, 199}, white), CountIn(f, around, white))
        << "white only on the ball";
    EXPECT_GT(CountIn(f, around, [](uint8_t c) { return c != BallColour && c != 0; }), 0)
        << "the refraction around and between the lines";
  }
}

}  // namespace
