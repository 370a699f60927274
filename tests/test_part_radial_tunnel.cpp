// The radial tunnel part: the frame as the distance table and the wave make
// it, the distance table doubling and halving on the picture flashes, the
// flashed picture showing through the holes, the texture changes, the
// thumbnail stepping on cue 1, Escape, the missing files and the memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/palette.h"

namespace {

constexpr int Row = 3;
// The entry nearest to white in texture i's palette: its own for each.
uint8_t FrameColour(int texture) { return static_cast<uint8_t>(250 + texture); }
const char* const PictureNames[6] = {"X", "MG", "LICHEN", "QUILLON", "FERNBY", "SORREL"};
const char* const TextureNames[4] = {"TUNEL4", "TUNEL3", "TUNEL2", "TUNEL1"};  // textures 1..4

// Texture i's palette: a ramp of its own tint, white at its frame colour.
Palette TexturePalette(int i) {
  Palette p;
  for (int j = 0; j < 256; ++j) {
    p[3 * j] = static_cast<uint8_t>(j / 5);
    p[3 * j + 1] = static_cast<uint8_t>(j / 6);
    p[3 * j + 2] = static_cast<uint8_t>(10 * i + j / 12);
  }
  p[3 * FrameColour(i)] = p[3 * FrameColour(i) + 1] = p[3 * FrameColour(i) + 2] = 63;
  return p;
}

Palette PicturePalette(int k) {
  Palette p;
  for (int j = 0; j < 256; ++j) {
    p[3 * j] = static_cast<uint8_t>(5 * k + 3);
    p[3 * j + 1] = static_cast<uint8_t>(j / 4);
    p[3 * j + 2] = 0;
  }
  return p;
}

// The squared distance's texture column; 0 (a hole) near the centre.
uint8_t Distance(int idx) { return static_cast<uint8_t>((idx / 37) % 256); }

std::vector<uint8_t> DistanceBytes() {
  std::vector<uint8_t> d(65535);
  for (int i = 0; i < 65535; ++i) d[i] = Distance(i);
  return d;
}

using TexelCode = uint8_t (*)(int u, int v);
uint8_t ColumnTexel(int u, int) { return static_cast<uint8_t>(u); }
uint8_t SolidTexel(int u, int v) { return static_cast<uint8_t>((u * 3 + v * 5) % 250 + 1); }

std::vector<ArchiveInput> Entries(TexelCode texel = ColumnTexel) {
  std::vector<ArchiveInput> e;
  for (int k = 0; k < 6; ++k)
    e.push_back({std::string(PictureNames[k]) + ".IMG",
                 PictureBytes(PicturePalette(k), std::vector<uint8_t>(64000, static_cast<uint8_t>(240 + k)))});
  std::vector<uint8_t> texels(65536);
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) texels[v * 256 + u] = texel(u, v);
  for (int i = 0; i < 4; ++i) e.push_back({std::string(TextureNames[i]) + ".TEX", TextureBytes(texels, TexturePalette(i + 1))});
  e.push_back({"RAIZ.BIN", DistanceBytes()});
  return WithStartupEntries(std::move(e));
}

PartRunSettings Settings(TexelCode texel = ColumnTexel) {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries(texel);
  return s;
}

bool Same(const Palette& a, const uint8_t* b) { return std::memcmp(a.bytes, b, 768) == 0; }

// Which texture (1..4) or picture (-1..-6) a frame's palette belongs to; 0 for none.
int PaletteOwner(const uint8_t* p) {
  for (int i = 1; i <= 4; ++i)
    if (Same(TexturePalette(i), p)) return i;
  for (int k = 0; k < 6; ++k)
    if (Same(PicturePalette(k), p)) return -1 - k;
  return 0;
}

// Screen position of the tunnel pixel (y, c) of the drawing loop.
int Offset(int y, int c) { return (199 - y) * 320 + (320 - c); }
int SquaredDistance(int y, int c) { return (160 - c) * (160 - c) + (100 - y) * (100 - y); }

bool InThumbnail(int offset, int x0, int y0) {
  const int x = offset % 320, y = offset / 320;
  return x >= x0 && x <= x0 + 64 && y >= y0 && y <= y0 + 40;
}

struct Frames {
  std::vector<std::vector<uint8_t>> pixels;  // per frame, what its ShowFrame showed
  std::vector<Palette> palettes;
  std::vector<uint8_t> lastPalette;
};

PartRun RunKeeping(PartRunSettings s, Frames& out) {
  s.onFrame = [&](const FrameView& v) {
    out.pixels.resize(v.frame);
    out.palettes.resize(v.frame);
    out.pixels[v.frame - 1].assign(v.pixels, v.pixels + 64000);
    std::memcpy(out.palettes[v.frame - 1].bytes, v.palette, 768);
    out.lastPalette.assign(v.palette, v.palette + 768);
  };
  return RunPart(s);
}

TEST(RadialTunnel, FramesFollowDistancesAndWave) {
  // With solid textures every tunnel frame is made by the state alone: the
  // phase climbing by the speed and turning back past 360, the speed growing
  // every 8 frames after the first period and reset by each texture change,
  // the phase set to the flashed picture's number, the table doubled or
  // halved by each flash.
  int16_t wave[451];
  for (int i = 0; i <= 450; ++i) wave[i] = static_cast<int16_t>(std::nearbyint(i * std::sin(i * std::numbers::pi / 180)));
  std::vector<uint8_t> table = DistanceBytes();
  uint16_t phase = 0;
  int16_t speed = 2;
  bool firstPeriod = true, flip = false, changeNext = false;
  uint32_t checked = 0, flashes = 0;
  std::vector<uint32_t> wrongFrames;
  PartRunSettings s = Settings(SolidTexel);
  uint32_t lastFrame = 0;
  std::vector<uint8_t> shown;
  Palette shownPalette;
  // Each frame is checked when the next one begins: its last picture is its ShowFrame's.
  auto check = [&](uint32_t f) {
    phase = static_cast<uint16_t>(phase + speed);
    if (phase > 360) speed = static_cast<int16_t>(-speed);
    const int owner = PaletteOwner(shownPalette.bytes);
    const bool flash = f > 16 && owner < 0;
    if (!flash) {
      int wrong = 0;
      for (int y = 199; y >= 1; --y)
        for (int c = 320; c >= 1; --c) {
          const int at = Offset(y, c);
          if (at < 320 || InThumbnail(at, 10, 6)) continue;  // the top line and the thumbnail
          const uint8_t u = table[SquaredDistance(y, c)];
          const uint8_t v = static_cast<uint8_t>((static_cast<int16_t>(wave[c] * y) >> 8) + c - phase);
          if (u == 255 && v == 255) continue;  // the texel a texture load leaves out
          wrong += shown[at] != SolidTexel(u, v);
        }
      // The top and bottom rows are black lines over the tunnel.
      for (int x = 0; x < 320; ++x) wrong += (shown[x] | shown[199 * 320 + x]) != 0;
      if (wrong) wrongFrames.push_back(f);
      ++checked;
    }
    if (f % 8 == 0 && !firstPeriod) speed = static_cast<int16_t>(speed + 1);
    if (flash) {
      ++flashes;
      phase = static_cast<uint16_t>(-1 - owner);
      flip = !flip;
      for (uint8_t& d : table) d = static_cast<uint8_t>(flip ? d << 1 : d >> 1);
      changeNext = true;
    } else if (changeNext) {
      speed = 1;
      firstPeriod = false;
      changeNext = false;
    }
  };
  s.onFrame = [&](const FrameView& v) {
    if (v.frame != lastFrame && lastFrame != 0) check(lastFrame);
    lastFrame = v.frame;
    shown.assign(v.pixels, v.pixels + 64000);
    std::memcpy(shownPalette.bytes, v.palette, 768);
  };
  PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_TRUE(wrongFrames.empty()) << wrongFrames.size() << " frames differ, the first " << wrongFrames[0];
  EXPECT_GE(flashes, 3u);
  EXPECT_GT(checked, 400u);
}

TEST(RadialTunnel, FlashesDoubleThenHalveDistances) {
  Frames got;
  PartRun run = RunKeeping(Settings(), got);
  ASSERT_TRUE(run.returned) << run.text;
  std::vector<uint32_t> flashes;  // frames showing a picture's palette
  for (uint32_t f = 1; f <= run.frames; ++f)
    if (PaletteOwner(got.palettes[f - 1].bytes) < 0) flashes.push_back(f);
  ASSERT_GE(flashes.size(), 3u);
  EXPECT_EQ(flashes[0], 255u) << "the first period lasts 256 frames";

  // The dim table of each texture's palette.
  uint8_t dims[5][256];
  for (int i = 1; i <= 4; ++i) {
    BuildDimTable(0.9, TexturePalette(i));
    std::memcpy(dims[i], DimTable, 256);
  }
  std::vector<uint8_t> table = DistanceBytes();
  int flip = 0;
  for (std::size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const uint32_t f = flashes[n];
    const std::vector<uint8_t>& flash = got.pixels[f - 1];
    const std::vector<uint8_t>& after = got.pixels[f];
    // The flash frame shows the picture (under the thumbnail and the lines).
    const int k = -1 - PaletteOwner(got.palettes[f - 1].bytes);
    EXPECT_EQ(flash[100 * 320 + 160], 240 + k);
    const uint8_t* dim = dims[PaletteOwner(got.palettes[f - 2].bytes)];
    flip = 1 - flip;
    for (uint8_t& d : table) d = static_cast<uint8_t>(flip ? d << 1 : d >> 1);
    if (n == 1) {
      // Doubled, then halved: the top bit is gone.
      for (int i = 0; i < 65535; ++i) ASSERT_EQ(table[i], Distance(i) & 127);
    }
    const std::vector<uint8_t>& later = got.pixels[f + 1];
    const uint8_t* newDim = dims[PaletteOwner(got.palettes[f].bytes)];
    int wrong = 0, holes = 0;
    for (int y = 199; y >= 1; --y)
      for (int c = 320; c >= 1; --c) {
        const int at = Offset(y, c);
        if (at < 320 || InThumbnail(at, 10, 6)) continue;
        const uint8_t u = table[SquaredDistance(y, c)];
        if (u == 255) continue;  // one of its texels is left out by the load
        if (u == 0) {
          // A hole shows the flashed picture, darkened once through the dim
          // table of the texture in use when it flashed.
          ++holes;
          wrong += after[at] != dim[flash[at]];
          // From the change on, the new texture's dim table darkens it.
          wrong += later[at] != newDim[dim[flash[at]]];
        } else {
          wrong += after[at] != u;
        }
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(holes, 100);
  }
}

TEST(RadialTunnel, TextureChangesAfterFlashes) {
  Frames got;
  PartRun run = RunKeeping(Settings(), got);
  ASSERT_TRUE(run.returned) << run.text;
  int current = 1, changes = 0;
  uint32_t lastChange = 0;
  std::set<int> used;
  for (uint32_t f = 17; f <= run.frames; ++f) {
    const int owner = PaletteOwner(got.palettes[f - 1].bytes);
    ASSERT_NE(owner, 0) << f;
    if (owner < 0) {
      ASSERT_LT(f, run.frames);
      const int next = PaletteOwner(got.palettes[f].bytes);
      EXPECT_GT(next, 0) << "a texture change follows every flash";
      EXPECT_NE(next, current) << f;
      // A period of p frames (3 to 63) counts on the frame counter, which a
      // change leaves anywhere in it: the next flash comes 1 to p frames on.
      if (lastChange != 0) {
        EXPECT_LE(f + 1 - lastChange, 64u);
      }
      lastChange = f + 1;
      current = next;
      used.insert(next);
      ++changes;
      ++f;
    } else {
      EXPECT_EQ(owner, current) << f;
    }
  }
  EXPECT_GE(changes, 5);
  EXPECT_GE(used.size(), 2u);
  // The fade in from black reaches the first texture's colours in 16 frames.
  EXPECT_FALSE(Same(TexturePalette(1), got.palettes[14].bytes));
  EXPECT_TRUE(Same(TexturePalette(1), got.palettes[15].bytes));
  EXPECT_TRUE(std::all_of(got.lastPalette.begin(), got.lastPalette.end(), [](uint8_t b) { return b == 63; }));
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
}

// The thumbnail's frame at (x, nearest(0.6 x)) in that colour.
bool BoxAt(const std::vector<uint8_t>& px, int x, uint8_t colour) {
  const int y = static_cast<int>(std::nearbyint(x * 0.6));
  for (int i = 0; i <= 64; ++i)
    if (px[y * 320 + x + i] != colour || px[(y + 40) * 320 + x + i] != colour) return false;
  for (int j = 0; j <= 40; ++j)
    if (px[(y + j) * 320 + x] != colour || px[(y + j) * 320 + x + 64] != colour) return false;
  return true;
}

TEST(RadialTunnel, ThumbnailStepsOnCueTextureWhite) {
  // Cue 1 on frames 2, 4, 6, ..., other cues between.
  PartRunSettings s = Settings();
  s.cues = [](const CueRead& q) -> int16_t { return q.frame % 2 == 0 ? 1 : 2; };
  Frames got;
  PartRun run = RunKeeping(s, got);
  ASSERT_TRUE(run.returned) << run.text;
  // After n cues: 10, 20, ..., 250, then 240 down to 0, then up again.
  auto expected = [](int n) {
    const int cycle = n % 50;
    return cycle <= 24 ? 10 + 10 * cycle : 250 - 10 * (cycle - 24);
  };
  // Its frame is drawn in the white of the texture in use: texture 1's
  // while the colours fade in, the old texture's on a picture's flash, the
  // new one's from the change on.
  ASSERT_GT(run.frames, 300u);
  int current = 1, changes = 0;
  for (uint32_t f = 1; f <= run.frames; ++f) {
    const int owner = PaletteOwner(got.palettes[f - 1].bytes);
    if (owner > 0 && owner != current) {
      current = owner;
      ++changes;
    }
    const int x = expected(static_cast<int>(f / 2));
    ASSERT_TRUE(BoxAt(got.pixels[f - 1], x, FrameColour(current))) << "frame " << f << " x " << x;
  }
  EXPECT_GE(changes, 3);
}

TEST(RadialTunnel, EscapeMissingFilesAndMemory) {
  struct Case {
    std::string name;
    std::vector<ArchiveInput> entries;
    uint32_t escapeAfter = 0;
    int64_t memory = -1;
    int status = 1;
    std::string text;
    uint32_t frames = 0;
  };
  std::vector<Case> cases = {
      {"Escape", Entries(), 30, -1, 0, CreditText(), 30},
      // Room for the first picture and its load, not for the second's block.
      {"no memory", Entries(), 0, 65280 + 768 + 64000 + 100, 1, "Not enough memory for the radial tunnel\n", 0},
  };
  for (const char* name : PictureNames)
    cases.push_back({name, Without(Entries(), std::string(name) + ".IMG"), 0, -1, 1, FileErrorText(std::string(name) + ".IMG")});
  for (const char* name : TextureNames)
    cases.push_back({name, Without(Entries(), std::string(name) + ".TEX"), 0, -1, 1, FileErrorText(std::string(name) + ".TEX")});
  cases.push_back({"RAIZ", Without(Entries(), "RAIZ.BIN"), 0, -1, 1, FileErrorText("RAIZ.BIN")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartRunSettings s;
    s.row = Row;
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

TEST(RadialTunnel, RunsOnTheGeneratedData) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
}

// Over three runs of the part (three seeds), each flash shows one of the six
// pictures whole with its own palette, each change brings one of the four
// textures with its own, and between them every picture and every texture
// comes up and nothing else does. The thumbnail of a frame is that frame's
// tunnel shrunk by five.
TEST(RadialTunnel, EveryPictureAndEveryTextureComeUpAndTheThumbnailIsTheTunnelShrunk) {
  std::set<int> pictures, textures;
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    PartRunSettings s = Settings(SolidTexel);
    s.seed = seed;
    s.captureFrames = {40};
    Frames got;
    const PartRun run = RunKeeping(s, got);
    ASSERT_TRUE(run.returned) << run.text;
    for (uint32_t f = 17; f <= run.frames; ++f) {
      const int owner = PaletteOwner(got.palettes[f - 1].bytes);
      ASSERT_NE(owner, 0) << f;
      if (owner > 0) {
        textures.insert(owner);
        continue;
      }
      const int k = -1 - owner;
      pictures.insert(k);
      // The picture lies over the tunnel everywhere but under the black top
      // and bottom rows and the thumbnail.
      const std::vector<Drawn2D> thumbs = run.DrawsOf(Draw2D::Thumbnail);
      const ScreenBox thumb = BoxOf(thumbs.at(f - 1).r);
      int others = 0;
      for (int y = 1; y < 199; ++y)
        for (int x = 0; x < 320; ++x)
          others += !thumb.Holds(x, y) && got.pixels[f - 1][y * 320 + x] != 240 + k;
      EXPECT_EQ(others, 0) << "frame " << f << " flashes picture " << k;
    }
    if (seed == 1) {
      const CapturedFrame* f = run.Frame(40);
      ASSERT_NE(f, nullptr);
      const Draw2DRecord& t = run.DrawsOf(Draw2D::Thumbnail).at(39).r;
      ExpectThumbnailIsReducedPicture(*f, t.x1, t.y1);
    }
  }
  EXPECT_EQ(pictures, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(textures, (std::set<int>{1, 2, 3, 4}));
}

}  // namespace
