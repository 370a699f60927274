// The sprite bank: its file, the transparent blit with its clipping, text
// through the glyph table, the stretched blits' source rows and columns, the
// scaled banners, and the screen grab.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "data/archive.h"
#include "data/memory.h"
#include "support/archive_fixture.h"
#include "support/graphics_fixture.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

// Texel never yields this value, so a pixel that differs from it must have been written by the
// blit under test.
constexpr uint8_t Background = 0;

// Source pixel (c, r) of a test sprite: never 0, and different from its
// neighbours in its row and column.
uint8_t Texel(int slot, int c, int r) { return static_cast<uint8_t>(1 + (c + r * 7 + slot * 31) % 255); }

// Runs each test against a fresh bank and a cleared screen. A test fills the slots it needs,
// draws, and compares the screen with Texel or with the rectangle Drawn finds. The shared bank is
// put back afterwards.
class Sprites : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    saved_ = SharedSprites;
    SharedSprites = SpriteBank();
    BuildGlyphIndex();
    // 65280 bytes are 320 x 204: the 200 visible rows and four spare ones below them, which Drawn
    // scans too.
    std::memset(Screen, Background, 65280);
  }
  void TearDown() override {
    for (auto& block : blocks_) block.clear();
    // Putting the saved bank back also drops the slots' pointers into blocks_, which goes away
    // with the fixture.
    SharedSprites = saved_;
    GraphicsTest::TearDown();
  }
  // Gives a slot its own test pixels (the built-in size unless one is given).
  void Fill(int slot, int w = -1, int h = -1) {
    SpriteSlot& s = SharedSprites.slot[slot];
    // Pass both sizes or neither: h is read only when w is given, and its default of -1 would
    // become a height of 65535.
    if (w >= 0) s.width = static_cast<uint16_t>(w), s.height = static_cast<uint16_t>(h);
    // The extra byte gives data() real storage to point at even when the slot's size is zero.
    blocks_.emplace_back(s.width * s.height + 1);
    for (int r = 0; r < s.height; ++r)
      for (int c = 0; c < s.width; ++c) blocks_.back()[r * s.width + c] = Texel(slot, c, r);
    // The pointer stays good when later fills make blocks_ grow, because the inner vectors are
    // moved and keep their storage.
    s.pixels = blocks_.back().data();
  }
  // The screen rectangle holding non-background pixels: x0, y0, x1, y1 (or -1s).
  static std::vector<int> Drawn() {
    // The start values lie outside the screen, so the first pixel found sets all four. If x1 is
    // still -1 after the scan, nothing was drawn.
    int x0 = 999, y0 = 999, x1 = -1, y1 = -1;
    for (int y = 0; y < 204; ++y)
      for (int x = 0; x < 320; ++x)
        if (Px(DrawTarget, x, y) != Background) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 < 0) return {-1, -1, -1, -1};
    return {x0, y0, x1, y1};
  }

  SpriteBank saved_;
  std::vector<std::vector<uint8_t>> blocks_;
};

TEST(SpriteBankSizes, BuiltInSlotsMakeTheFileLength) {
  const SpriteBank bank;
  uint32_t pixels = 0;
  // Adding up the built-in sizes must account for every pixel byte: 3 for the signature, 768 for
  // the palette and 22564 for pixels make 23335.
  for (int i = 0; i < SpriteSlotCount; ++i) pixels += bank.slot[i].width * bank.slot[i].height;
  EXPECT_EQ(pixels, 22564u);
  EXPECT_EQ(3 + 768 + pixels, 23335u);
  EXPECT_EQ(bank.slot[0].width * bank.slot[0].height, 0);
  EXPECT_EQ(bank.slot[4].width, 28);
  EXPECT_EQ(bank.slot[33].width * bank.slot[71].height, 0);
}

TEST_F(Sprites, BankFileLoadsEverySizedSlotInOrder) {
  std::vector<uint8_t> file = {'S', 'P', 'R'};
  for (int i = 0; i < 768; ++i) file.push_back(static_cast<uint8_t>(i % 64));
  // The pixels follow one another with no sizes between them, so the loader has to take each
  // slot's length from the bank. A changed built-in size would shift every slot after it.
  for (int slot = 1; slot <= 32; ++slot)
    for (int r = 0; r < SharedSprites.slot[slot].height; ++r)
      for (int c = 0; c < SharedSprites.slot[slot].width; ++c) file.push_back(Texel(slot, c, r));
  std::vector<uint8_t> wrong = file;
  wrong[0] = 's';
  // The names tell apart how a file is looked up: TARVE finds TARVE.SPR, OTHER.BNK is taken as
  // written, and OTHER fails because there is no OTHER.SPR. LOWER is found but has a wrong
  // signature.
  TempArchive dat({{"TARVE.SPR", file}, {"OTHER.BNK", file}, {"LOWER.SPR", wrong}});
  ASSERT_TRUE(dat.open());

  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"TARVE", true}, {"OTHER.BNK", true}, {"OTHER", false}, {"LOWER", false}, {"MISSING", false}};
  for (const Case& c : cases) {
    SharedSprites = SpriteBank();
    const uint32_t blocks = BlocksInUse();
    Palette pal;
    EXPECT_EQ(LoadSpriteBank(c.name, pal), c.ok) << c.name;
    if (!c.ok) {
      // A failed load must give back whatever it allocated on the way.
      EXPECT_EQ(BlocksInUse(), blocks) << c.name;
      continue;
    }
    EXPECT_EQ(0, std::memcmp(pal.bytes, file.data() + 3, 768));
    EXPECT_EQ(BlocksInUse(), blocks + 32) << "slots 1..32";
    // Counting mismatches gives one failure with a total instead of one for each pixel.
    int wrongPixels = 0;
    for (int slot = 1; slot <= 32; ++slot) {
      const SpriteSlot& s = SharedSprites.slot[slot];
      ASSERT_NE(s.pixels, nullptr) << slot;
      for (int r = 0; r < s.height; ++r)
        for (int col = 0; col < s.width; ++col) wrongPixels += s.pixels[r * s.width + col] != Texel(slot, col, r);
    }
    EXPECT_EQ(wrongPixels, 0);
    EXPECT_EQ(SharedSprites.slot[0].pixels, nullptr);
    // The slots hold the only pointers to these blocks, so they are freed before the next case
    // overwrites the bank.
    for (int slot = 1; slot <= 32; ++slot) FreeSprite(static_cast<int16_t>(slot));
    EXPECT_EQ(BlocksInUse(), blocks);
  }
  CloseArchive();
}

// The transparent blit never reaches the window's last column or row.
TEST_F(Sprites, DrawSpriteClipping) {
  Fill(4);  // 28 x 24
  // The last column drawn is 318 and the last row 198: at (300, 180) the 28 x 24 sprite would
  // reach (327, 203) and is cut to (318, 198). The offset is subtracted, so (50, 60) with offset
  // (10, 20) starts at (40, 40). The extreme positions check that sums such as 32767 + 28, too
  // large for 16 bits, do not wrap back onto the screen.
  struct Case {
    int x, y, dx, dy;
    int x0, y0, x1, y1;  // screen rectangle drawn, or -1 for nothing
  } cases[] = {
      {100, 50, 0, 0, 100, 50, 127, 73},  {300, 180, 0, 0, 300, 180, 318, 198},
      {-10, 0, 0, 0, 0, 0, 17, 23},       {0, -5, 0, 0, 0, 0, 27, 18},
      {291, 175, 0, 0, 291, 175, 318, 198}, {50, 60, 10, 20, 40, 40, 67, 63},
      {-28, 0, 0, 0, -1, -1, -1, -1},     {319, 0, 0, 0, -1, -1, -1, -1},
      {318, 0, 0, 0, 318, 0, 318, 23},    {0, 199, 0, 0, -1, -1, -1, -1},
      {0, -24, 0, 0, -1, -1, -1, -1},     {-30000, 30000, 0, 0, -1, -1, -1, -1},
      {32767, -32768, 0, 0, -1, -1, -1, -1}, {100, 100, -32768, 32767, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    std::memset(Screen, Background, 65280);
    DrawSprite(4, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), static_cast<int16_t>(c.dx),
               static_cast<int16_t>(c.dy));
    const std::vector<int> want = {c.x0, c.y0, c.x1, c.y1};
    EXPECT_EQ(Drawn(), want) << c.x << "," << c.y << " offset " << c.dx << "," << c.dy;
    if (c.x0 < 0) continue;
    // The unclipped corner links screen to source: with x = -10, screen column 0 must show source
    // column 10.
    const int left = c.x - c.dx, top = c.y - c.dy;
    int wrong = 0;
    for (int y = c.y0; y <= c.y1; ++y)
      for (int x = c.x0; x <= c.x1; ++x) wrong += Px(Screen, x, y) != Texel(4, x - left, y - top);
    EXPECT_EQ(wrong, 0) << c.x << "," << c.y;
  }
  // Colour 0 is transparent; slot -1, empty and freed slots draw nothing.
  std::memset(Screen, 9, 65280);
  // The screen holds 9 here because a 0 copied onto Background would look the same as one skipped.
  SharedSprites.slot[4].pixels[0] = 0;
  DrawSprite(4, 10, 10);
  EXPECT_EQ(Px(Screen, 10, 10), 9);
  EXPECT_EQ(Px(Screen, 11, 10), Texel(4, 1, 0));
  std::memset(Screen, Background, 65280);
  // The size stays set and only the pixels are gone, so the blit has to check the pointer as well
  // as the size.
  SharedSprites.slot[5].pixels = nullptr;
  for (int16_t slot : {int16_t{-1}, int16_t{0}, int16_t{5}, int16_t{40}, int16_t{72}, int16_t{-7}}) DrawSprite(slot, 10, 10);
  EXPECT_EQ(Drawn(), (std::vector<int>{-1, -1, -1, -1}));
}

TEST_F(Sprites, TextAdvancesByTheFirstGlyphsWidth) {
  for (int slot : {4, 5, 6, 30}) Fill(slot);
  // Four characters of 28 pixels from x = 10 end at 122. The space draws nothing but advances,
  // which puts C at 10 + 3 * 28 = 94.
  const int16_t end = DrawText(10, 20, "AB C");
  EXPECT_EQ(end, 122);
  struct Glyph {
    int slot, x;
  } glyphs[] = {{4, 10}, {5, 38}, {6, 94}};
  for (const Glyph& g : glyphs)
    for (int r = 0; r < 24; ++r)
      for (int c = 0; c < 28; ++c) ASSERT_EQ(Px(Screen, g.x + c, 20 + r), Texel(g.slot, c, r)) << g.slot;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inGlyph = y >= 20 && y < 44 && ((x >= 10 && x < 66) || (x >= 94 && x < 122));
      if (!inGlyph) {
        ASSERT_EQ(Px(Screen, x, y), Background) << x << "," << y;
      }
    }
  // Characters without a glyph draw nothing but still advance; the digits
  // have their own slots, narrower than the advance.
  std::memset(Screen, Background, 65280);
  // The advance is still 28, the width of slot 4, although the string does not contain A. The
  // digit, the fourth character, starts at 84 and is 16 wide.
  EXPECT_EQ(DrawText(0, 0, "a.-1"), 4 * 28);
  EXPECT_EQ(Drawn(), (std::vector<int>{84, 0, 84 + 15, 23}));
}

// Source rows and columns of the stretched blits: nearest-neighbour with
// 16.16 steps; the opaque one applies the column carry one pixel late.
TEST_F(Sprites, StretchedBlitsSourceRowsAndColumns) {
  Fill(40, 4, 4);
  // Both corners are inclusive, so 0 to 7 is 8 pixels and the step is 4 * 65536 / 8 = 32768. Steps
  // are cut to whole numbers: with 12 columns, column 3 reads 3 * 21845 = 65535, still source
  // column 0. The opaque blit's delay counts from the first column drawn, so clipping at -4 gives
  // 2, 2, 2, 3, not the 1, 2, 2, 3 of the unclipped blit.
  struct Case {
    bool opaque;
    int x1, y1, x2, y2;
    std::vector<int> columns;  // source column of each screen column from x0 on
    std::vector<int> rows;     // source row of each screen row from y0 on
    int x0, y0;
  } cases[] = {
      {false, 0, 0, 7, 7, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 0, 1, 1, 2, 2, 3, 3}, 0, 0},
      {true, 0, 0, 7, 7, {0, 0, 0, 1, 1, 2, 2, 3}, {0, 0, 1, 1, 2, 2, 3, 3}, 0, 0},
      {false, -4, -2, 3, 5, {2, 2, 3, 3}, {1, 1, 2, 2, 3, 3}, 0, 0},
      {true, -4, -2, 3, 5, {2, 2, 2, 3}, {1, 1, 2, 2, 3, 3}, 0, 0},
      {false, 312, 196, 323, 203, {0, 0, 0, 0, 1, 1, 1, 2}, {0, 0, 1, 1}, 312, 196},  // step 21845
      {false, 10, 10, 15, 15, {0, 0, 1, 1, 2, 3}, {0, 0, 1, 1, 2, 3}, 10, 10},     // step 43690
      {true, 10, 10, 15, 15, {0, 0, 0, 1, 1, 2}, {0, 0, 1, 1, 2, 3}, 10, 10},
  };
  for (const Case& c : cases) {
    std::memset(Screen, Background, 65280);
    if (c.opaque)
      DrawSpriteStretched(40, c.x1, c.y1, c.x2, c.y2);
    else
      DrawSpriteStretchedTransparent(40, c.x1, c.y1, c.x2, c.y2);
    const int x1 = c.x0 + static_cast<int>(c.columns.size()) - 1, y1 = c.y0 + static_cast<int>(c.rows.size()) - 1;
    EXPECT_EQ(Drawn(), (std::vector<int>{c.x0, c.y0, x1, y1})) << c.x1 << "," << c.y1 << " opaque " << c.opaque;
    for (size_t j = 0; j < c.rows.size(); ++j)
      for (size_t i = 0; i < c.columns.size(); ++i)
        EXPECT_EQ(Px(Screen, c.x0 + int(i), c.y0 + int(j)), Texel(40, c.columns[i], c.rows[j]))
            << "case " << c.x1 << "," << c.y1 << " opaque " << c.opaque << " pixel " << i << "," << j;
  }
}

TEST_F(Sprites, StretchedBlitsRejectAndClip) {
  Fill(40, 4, 4);
  // Unlike DrawSprite, these blits do reach column 319 and row 199. A rectangle starting on column
  // 319 is still rejected, while one starting on row 199 is drawn.
  struct Case {
    int x1, y1, x2, y2;
    int x0, y0, xe, ye;  // drawn rectangle, or -1
  } cases[] = {
      {319, 0, 330, 10, -1, -1, -1, -1},  // starts on the last column
      {318, 0, 330, 10, 318, 0, 319, 10},
      {0, 199, 10, 210, 0, 199, 10, 199},
      {200, 250, 210, 260, -1, -1, -1, -1},
      {-20, 10, 0, 20, -1, -1, -1, -1},   // ends on column 0
      {10, -20, 20, 0, -1, -1, -1, -1},   // ends on row 0
      {10, 10, 9, 20, -1, -1, -1, -1},    // empty width
      {-32768, -32768, 32767, 32767, 0, 0, 319, 199},
      {-3000, -2400, 3320, 2600, 0, 0, 319, 199},
  };
  for (bool opaque : {false, true})
    for (const Case& c : cases) {
      std::memset(Screen, Background, 65280);
      std::memset(Screen + 64000, 5, 1280);  // the spare rows stay untouched
      if (opaque)
        DrawSpriteStretched(40, c.x1, c.y1, c.x2, c.y2);
      else
        DrawSpriteStretchedTransparent(40, c.x1, c.y1, c.x2, c.y2);
      // Drawn would count the fives in the spare rows, so this scan stops at row 200.
      std::vector<int> drawn = {-1, -1, -1, -1};
      {
        int x0 = 999, y0 = 999, x1 = -1, y1 = -1;
        for (int y = 0; y < 200; ++y)
          for (int x = 0; x < 320; ++x)
            if (Px(Screen, x, y) != Background) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        if (x1 >= 0) drawn = {x0, y0, x1, y1};
      }
      EXPECT_EQ(drawn, (std::vector<int>{c.x0, c.y0, c.xe, c.ye})) << c.x1 << "," << c.y1 << " opaque " << opaque;
      for (uint32_t p = 64000; p < 65280; ++p) ASSERT_EQ(Screen[p], 5);
    }
}

TEST_F(Sprites, ScaledRectangleFromThePercentage) {
  Fill(1);  // 64 x 14 banner
  Fill(4);  // 28 x 24 glyph
  // The far corner is the start plus the scaled size and is itself drawn, so 64 pixels at 100% run
  // from 10 to 74. The height is h' + q * h': slot 4 at 200% has h' = 48 and q = 1, and ends on
  // row 20 + 96 = 116.
  struct Case {
    int slot, x, y, percent;
    int x1, y1;  // the rectangle's far corner
  } cases[] = {
      {1, 10, 20, 100, 74, 34},    // q = 0 (14/64)
      {1, 10, 20, 50, 42, 27},     // 32 x 7
      {4, 10, 20, 100, 38, 68},    // q = 1: h' + h'
      {4, 10, 20, 200, 66, 116},   // 56 x 48, q = 1
      {4, 10, 20, 1, 10, 20},      // w' = h' = 0: one pixel
  };
  for (const Case& c : cases) {
    std::memset(Screen, Background, 65280);
    DrawSpriteScaled(static_cast<int16_t>(c.slot), static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
                     static_cast<int16_t>(c.percent));
    EXPECT_EQ(Drawn(), (std::vector<int>{c.x, c.y, c.x1, c.y1})) << c.slot << " at " << c.percent << "%";
  }
}

TEST_F(Sprites, GrabCopiesTheRegionIntoAFreshBlock) {
  FillNoise(Screen, 11);
  const uint32_t blocks = BlocksInUse();
  // The right edge is exclusive but the bottom row is inclusive: 0, 0, 320, 199 is the whole 320 x
  // 200 screen, and 4, 0, 8, 0 is four pixels of one row.
  struct Case {
    int slot, x1, y1, x2, y2;
    bool ok;
  } cases[] = {{0, 0, 0, 320, 199, true},   {0, 128, 80, 192, 120, true}, {7, 4, 0, 8, 0, true},
               {-1, 0, 0, 320, 199, false}, {72, 0, 0, 4, 4, false},      {0, 0, 0, 324, 10, false},
               {0, -4, 0, 4, 10, false},    {0, 0, 150, 64, 200, false},  {0, 10, 0, 10, 5, false},
               {0, 0, 10, 64, 9, false}};
  for (const Case& c : cases) {
    // Slots -1 and 72 lie outside the bank and must not be read, so an empty slot stands in for
    // them.
    SpriteSlot before = c.slot >= 0 && c.slot < 72 ? SharedSprites.slot[c.slot] : SpriteSlot{};
    const bool ok = GrabSprite(static_cast<int16_t>(c.slot), static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1),
                               static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2));
    EXPECT_EQ(ok, c.ok) << c.slot << ": " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    if (!ok) {
      if (c.slot >= 0 && c.slot < 72) {
        EXPECT_EQ(SharedSprites.slot[c.slot].pixels, before.pixels);
      }
      EXPECT_EQ(BlocksInUse(), blocks);
      continue;
    }
    // This is a reference, not a copy, so the checks after FreeSprite see the slot as it was left.
    const SpriteSlot& s = SharedSprites.slot[c.slot];
    ASSERT_EQ(s.width, c.x2 - c.x1);
    ASSERT_EQ(s.height, c.y2 - c.y1 + 1);
    for (int r = 0; r < s.height; ++r)
      ASSERT_EQ(0, std::memcmp(s.pixels + r * s.width, Screen + (c.y1 + r) * 320 + c.x1, s.width)) << r;
    FreeSprite(static_cast<int16_t>(c.slot));
    EXPECT_EQ(s.pixels, nullptr);
    EXPECT_EQ(s.width, c.x2 - c.x1) << "the size stays set";
    EXPECT_EQ(BlocksInUse(), blocks);
  }
  // The grab of the whole screen drawn back 1:1 is the screen itself.
  ASSERT_TRUE(GrabSprite(0, 0, 0, 320, 199));
  const std::vector<uint8_t> before = Snapshot(Screen, 64000);
  std::memset(Screen, Background, 65280);
  // Here the right edge is inclusive, hence 319 after a grab to 320. At 1:1 the step is exactly
  // 65536 with no fraction, so no late column carry arises. The opaque blit also restores any
  // pixels of colour 0 in the noise.
  DrawSpriteStretched(0, 0, 0, 319, 199);
  EXPECT_EQ(Snapshot(Screen, 64000), before);
  FreeSprite(0);
}

}  // namespace
