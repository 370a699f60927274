// The generated pictures and the sprite bank: the generator is run twice and
// must give the same bytes; every picture and the bank are read back through
// the demo's loaders and checked against what the parts need (6-bit ramps
// with a near-white top, the palette halves they may use, transparent
// backgrounds, the font's slots, its light lettering ringed by a dark
// outline, and its shared baseline).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/archive.h"
#include "support/generated_data.h"
#include "data/memory.h"
#include "support/archive_fixture.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/sprite.h"
#include "engine3d/texture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Generated {
  TempDir dirA, dirB;
  std::string archive;
  std::map<std::string, Bytes> a, b;
  bool ok = false;
};

// The build's own archive; a second, independent generator run only for the
// determinism check.
Generated& Gen() {
  static Generated g;
  static bool done = false;
  if (!done) {
    done = true;
    g.archive = std::string(TARVE_BINARY_DIR) + "/TARVE.DAT";
    g.ok = LoadArchiveEntries(g.archive, g.a);
  }
  return g;
}

Generated& GenSecond() {
  Generated& g = Gen();
  static bool done = false;
  if (!done && g.ok) {
    done = true;
    std::string second;
    g.ok = RunGeneratorAgain(g.dirB.path(), second, g.b);
  }
  return g;
}

// Every picture the parts load, and how its palette is laid out.
struct PictureCase {
  const char* name;
  int first, last;   // the ramp its pixels use
  bool ramp;         // index = brightness over first..last
};
const PictureCase kPictures[] = {
    {"MG1", 0, 255, true},      {"MG", 0, 255, true},       {"TARVE233", 0, 255, true},
    {"KZ04LOGO", 0, 255, true}, {"FONDO3", 0, 255, false},  {"PARANOIA", 0, 127, true},
    {"FLOOR24", 0, 255, true},  {"X", 0, 255, true},        {"LICHEN", 0, 255, true},
    {"QUILLON", 0, 255, true},  {"FERNBY", 0, 255, true},   {"SORREL", 0, 255, true},
};

double Luma(const uint8_t* pal, int i) { return 0.299 * pal[3 * i] + 0.587 * pal[3 * i + 1] + 0.114 * pal[3 * i + 2]; }

class ArtData : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Gen().ok) << "the generator did not run";
    SetMemoryBudget(DefaultMemoryBudget);
    ASSERT_TRUE(OpenArchive(Gen().archive));
  }
  void TearDown() override { CloseArchive(); }
};

TEST_F(ArtData, SameBytesOnEveryRun) {
  std::vector<std::string> names = {"TARVE.SPR"};
  for (const PictureCase& c : kPictures) names.push_back(std::string(c.name) + ".IMG");
  ASSERT_TRUE(GenSecond().ok) << "the second generator run failed";
  for (const std::string& n : names) {
    ASSERT_TRUE(Gen().a.count(n)) << n;
    EXPECT_EQ(Gen().a[n], Gen().b[n]) << n;
  }
}

TEST_F(ArtData, PicturesLoadWithSixBitRampsAndANearWhiteEntry) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    const Bytes& file = Gen().a[std::string(c.name) + ".IMG"];
    ASSERT_EQ(file.size(), 3u + 768u + 64000u);
    for (int i = 0; i < 768; ++i) ASSERT_LE(file[3 + i], 63) << "palette byte " << i;
    std::vector<uint8_t> pixels(64000);
    Palette pal;
    ASSERT_TRUE(LoadPicture(c.name, pixels.data(), pal));
    EXPECT_EQ(0, std::memcmp(pixels.data(), file.data() + 771, 64000));
    // The parts give the ball and the frames the entry nearest to white.
    Palette used;
    std::memcpy(used.bytes + 3 * c.first, pal.bytes + 3 * c.first, 3 * (c.last - c.first + 1));
    EXPECT_GT(Luma(used.bytes, NearestColour(Colour{63, 63, 63}, used)), 58.0);
    EXPECT_LT(Luma(pal.bytes, c.first), 1.0) << "entry 0 is black";
    int outside = 0;
    for (uint8_t p : pixels) outside += p < c.first || p > c.last;
    EXPECT_EQ(outside, 0) << "pixels outside " << c.first << ".." << c.last;
    if (c.ramp) {
      for (int i = c.first + 1; i <= c.last; ++i)
        EXPECT_GE(Luma(pal.bytes, i), Luma(pal.bytes, i - 1) - 0.3) << "entry " << i << " darker than the one below";
    }
    // Real pictures use most of their range.
    std::vector<bool> seen(256, false);
    for (uint8_t p : pixels) seen[p] = true;
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), (c.last - c.first) / 2);
  }
}

// The event logo zooms in with colour 0 transparent and the overlay lies on
// the tunnel: their backgrounds must be 0, the logo on the overlay small and
// along the bottom, and the only other thing on it the dark far end of the
// tunnel around its vanishing point (160, 100), solid in the middle.
TEST_F(ArtData, TransparentBackgrounds) {
  std::vector<uint8_t> logo(64000), overlay(64000);
  Palette pal;
  ASSERT_TRUE(LoadPicture("KZ04LOGO", logo.data(), pal));
  ASSERT_TRUE(LoadPicture("MG", overlay.data(), pal));
  int border = 0;
  for (int x = 0; x < 320; ++x) border += logo[x] != 0 || logo[199 * 320 + x] != 0;
  for (int y = 0; y < 200; ++y) border += logo[y * 320] != 0 || logo[y * 320 + 319] != 0;
  EXPECT_EQ(border, 0) << "the logo's edges show when it is magnified";
  EXPECT_GT(std::count(logo.begin(), logo.end(), 0), 64000 / 3);
  EXPECT_LT(std::count(logo.begin(), logo.end(), 0), 60000);
  int drawn = 0, stray = 0, farEnd = 0, holes = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t p = overlay[y * 320 + x];
      const double r = std::hypot(x + 0.5 - 160.0, y + 0.5 - 100.0);
      if (r < 12.0) holes += p == 0;
      if (p == 0) continue;
      if (y >= 150) {
        ++drawn;
      } else if (r < 31.0 && Luma(pal.bytes, p) < 2.0) {
        ++farEnd;
      } else {
        ++stray;
      }
    }
  EXPECT_GT(drawn, 2000);
  EXPECT_LT(drawn, 64000 / 8);
  EXPECT_EQ(stray, 0) << "pixels above the logo away from the tunnel's far end";
  EXPECT_EQ(holes, 0) << "the far end is solid in the middle";
  EXPECT_GT(farEnd, 600);
}

// Every caption and word must read over whatever it is drawn on: light
// lettering (the top of the ramp) wholly ringed by one dark outline colour,
// so that no lettering pixel touches a transparent one. The glyphs are drawn
// under 1KZ04's upper ramp (part 5, entries 0..127 black) and the greeting
// palette, whose entry 128 is black; the banners under ALTAQUA's ramp.
TEST_F(ArtData, SpriteBankFillsTheBuiltInSlots) {
  const Bytes& file = Gen().a["TARVE.SPR"];
  uint32_t expected = 3 + 768;
  for (int s = 1; s <= 32; ++s) expected += BuiltInSpriteSizes[s].width * BuiltInSpriteSizes[s].height;
  EXPECT_EQ(file.size(), expected);
  for (int i = 0; i < 768; ++i) ASSERT_LE(file[3 + i], 63) << "palette byte " << i;
  Texture tex = nullptr;
  Palette altaqua, amber;
  ASSERT_TRUE(LoadTexture("ALTAQUA", tex, altaqua));
  FreeTexture(tex);
  ASSERT_TRUE(LoadTexture("1KZ04", tex, amber));
  FreeTexture(tex);
  for (int i = 0; i < 128 * 3; ++i) amber.bytes[i] = 0;  // as part 5 shows its words
  SharedSprites = SpriteBank();
  Palette pal;
  ASSERT_TRUE(LoadSpriteBank("TARVE", pal));
  const int advance = SharedSprites.slot[FirstGlyphSlot].width;
  int glyphBottom = -1;
  for (int slot = 1; slot <= 32; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const SpriteSlot& s = SharedSprites.slot[slot];
    ASSERT_EQ(s.width, BuiltInSpriteSizes[slot].width);
    ASSERT_EQ(s.height, BuiltInSpriteSizes[slot].height);
    ASSERT_NE(s.pixels, nullptr);
    const Palette& under = slot < FirstGlyphSlot ? altaqua : amber;
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= s.width || y >= s.height ? 0 : s.pixels[y * s.width + x]; };
    int letters = 0, bare = 0, dim = 0, rightmost = -1, bottom = -1;
    std::set<int> outline;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const uint8_t p = at(x, y);
        if (p == 0) continue;
        rightmost = std::max(rightmost, x);
        bottom = std::max(bottom, y);
        if (Luma(under.bytes, p) < 20.0) {
          outline.insert(p);
          continue;
        }
        ++letters;
        dim += Luma(under.bytes, p) < 38.0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) bare += at(x + dx, y + dy) == 0;
      }
    EXPECT_GT(letters, s.width * s.height / 10);
    EXPECT_EQ(dim, 0) << "the lettering is light";
    EXPECT_EQ(bare, 0) << "lettering pixels next to transparent ones: the outline has gaps";
    ASSERT_EQ(outline.size(), 1u) << "one outline colour";
    EXPECT_LT(Luma(under.bytes, *outline.begin()), 4.0) << "the outline is dark";
    if (slot >= FirstGlyphSlot) {
      EXPECT_GE(*outline.begin(), 128) << "glyph pixels stay in the upper half";
      // Text is drawn 28 pixels apart: no glyph may reach into the next one.
      EXPECT_LT(rightmost, advance - 1);
      // All stand on one baseline; only Q's tail (slot 20) goes below it.
      if (glyphBottom < 0) glyphBottom = bottom;
      if (slot == 20)
        EXPECT_GT(bottom, glyphBottom);
      else
        EXPECT_EQ(bottom, glyphBottom);
    }
  }
  for (int slot = 1; slot <= 32; ++slot) FreeSprite(static_cast<int16_t>(slot));
}

// The floor lies under the spiky objects of part 10, magnified from its
// middle: its medallion is made of rings only. Around every circle of the
// medallion the brightness stays within the marble's own play; a pointed
// figure (a star) would swing it from the dark field to its points.
TEST_F(ArtData, FloorMedallionHasNoPointedFigure) {
  std::vector<uint8_t> floor(64000);
  Palette pal;
  ASSERT_TRUE(LoadPicture("FLOOR24", floor.data(), pal));
  for (int r = 6; r < 60; r += 4) {
    std::vector<int> around;
    for (int k = 0; k < 96; ++k) {
      const double a = 2.0 * 3.14159265358979 * k / 96;
      const int x = static_cast<int>(160 + r * std::cos(a)), y = static_cast<int>(100 + r * std::sin(a));
      around.push_back(floor[y * 320 + x]);
    }
    std::sort(around.begin(), around.end());
    EXPECT_LT(around[86] - around[9], 64) << "radius " << r;
  }
}

// The contact sheet reads every entry through the loaders and fails when one
// is missing or malformed.
TEST(ArtSheet, ShowsTheWholeArchive) {
  ASSERT_TRUE(Gen().ok);
  const std::string out = Gen().dirA.path() + "/sheet.png";
  std::string cmd = std::string("\"") + TARVE_BINARY_DIR + "/tools/tarvedat/tarvedat\" sheet \"" + Gen().archive +
                    "\" \"" + out + "\"";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  Bytes png = ReadFileBytes(out);
  ASSERT_GT(png.size(), 100000u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // A damaged archive (an entry missing) makes it fail.
  std::vector<ArchiveInput> partial;
  for (const auto& [name, bytes] : Gen().a)
    if (name != "FONDO3.IMG") partial.push_back({name, bytes});
  TempArchive damaged(partial);
  cmd = std::string("\"") + TARVE_BINARY_DIR + "/tools/tarvedat/tarvedat\" sheet \"" + damaged.path() + "\" \"" +
        out + "\" 2> /dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
}

}  // namespace
