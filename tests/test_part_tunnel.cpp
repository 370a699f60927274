// The tunnel part: the white tiles vanishing one every sixteen frames in
// random order, the strobe (white every fourth frame, then the next of six
// textures with its palette), the tunnel maps turned by a half turn and
// scrolled with wrapping offsets under the logo, the melt of the last 100
// ticks in which nothing new is drawn, Escape, the files it loads, and a run
// on the generated data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/part_fixture.h"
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

std::vector<ArchiveInput> Entries() {
  std::vector<ArchiveInput> e = {{"MG.IMG", PictureBytes(LogoPalette(), LogoPixels())}, {"TUNEL.BIN", TunnelMaps()}};
  for (int k = 1; k <= Textures; ++k)
    e.push_back({std::string(TextureNames[k - 1]) + ".TEX", TextureBytes(TextureTexels(k), TexturePalette(k))});
  return WithStartupEntries(e);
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
  std::vector<Shown> shown;
  std::vector<std::size_t> own;  // where frame n's own picture is in shown: own[n - 1]
  const Shown& frame(std::size_t i) const { return shown[own[i]]; }  // i = n - 1
  std::size_t frameCount() const { return own.size(); }
};

TunnelRun RunTunnel(PartRunSettings s) {
  TunnelRun r;
  s.row = Row;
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

}  // namespace
