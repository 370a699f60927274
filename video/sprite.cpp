/*
 * Keeps one shared bank of bitmaps and draws them into DrawTarget, clipped to ClipRect, at their
 * own size, stretched between two corners, or as text. Sizes come before pixels: the sizes held in
 * the slots tell LoadSpriteBank how to cut up the file, while GrabSprite fills a slot from
 * DrawTarget and sets its size itself. Blit and Stretch both refuse a slot without pixels, so
 * drawing from one does nothing. BuildGlyphIndex has to run before DrawText can find its letters.
 */
#include "video/sprite.h"

#include <cmath>
#include <cstring>
#include <string>

#include "data/archive.h"
#include "data/memory.h"
#include "video/clip.h"
#include "video/draw_probe.h"
#include "video/screen.h"

const SpriteSize BuiltInSpriteSizes[33] = {
    {0, 0},                                        // 0: the grab slot
    {64, 14},  {184, 14}, {76, 14},                // 1..3: banners
    {28, 24},  {28, 24},  {28, 24},  {28, 24},     // 4..7
    {20, 24},  {20, 24},  {32, 24},  {28, 24},     // 8..11
    {12, 24},  {20, 24},  {28, 24},  {20, 23},     // 12..15
    {36, 24},  {28, 24},  {32, 24},  {24, 24},     // 16..19
    {32, 25},  {24, 23},  {24, 23},  {24, 23},     // 20..23
    {28, 23},  {28, 23},  {40, 23},  {28, 23},     // 24..27
    {28, 23},  {28, 24},  {16, 24},  {24, 24},     // 28..31
    {24, 24},                                      // 32
};

SpriteBank::SpriteBank() {
  for (int i = 0; i < 33; ++i) {
    slot[i].width = BuiltInSpriteSizes[i].width;
    slot[i].height = BuiltInSpriteSizes[i].height;
  }
}

SpriteBank SharedSprites;

namespace {

constexpr int Fraction = 16;

// The slot when it can be drawn from: in range, not empty, with pixels.
const SpriteSlot* Drawable(int16_t slot) {
  // The range is tested before the slot is touched. The pixel test is needed because FreeSprite
  // leaves the sizes set.
  if (slot < 0 || slot >= SpriteSlotCount) return nullptr;
  const SpriteSlot& s = SharedSprites.slot[slot];
  if (s.width == 0 || s.height == 0 || s.pixels == nullptr) return nullptr;
  return &s;
}

// The stretched blits. Source row = vacc >> 16; the source column is a >> 16
// of the running accumulator, or with LateCarry the carry out of the
// fraction is applied one pixel late.
template <bool Transparent, bool LateCarry>
void Stretch(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const SpriteSlot* s = Drawable(slot);
  if (s == nullptr) return;
  int32_t rows = int32_t{y2} - y1 + 1;
  int32_t cols = int32_t{x2} - x1 + 1;
  if (rows <= 0 || cols <= 0) return;
  // Source pixels per drawn pixel in 16.16 fixed point: 28 columns drawn over 56 give 32768, one
  // half. The division truncates, so the steps never add up to more than the source width.
  const int64_t ustep = (int64_t{s->width} << Fraction) / cols;
  const int64_t vstep = (int64_t{s->height} << Fraction) / rows;

  int64_t vacc = 0;
  int32_t top = y1;
  if (y1 < ClipRect.ymin) {
    // Skips the source rows above the window: with y1 at -10, ymin 0 and a step of one half,
    // drawing starts at source row 5.
    vacc = (ClipRect.ymin - int32_t{y1}) * vstep;
    rows -= ClipRect.ymin - int32_t{y1};
    top = ClipRect.ymin;
  }
  if (y1 > ClipRect.ymax) return;
  // Row ymax is still drawn, as is column xmax below; Blit stops one short of both.
  if (y2 > ClipRect.ymax) rows -= int32_t{y2} - ClipRect.ymax;
  if (y2 <= ClipRect.ymin) return;

  int64_t uacc = 0;
  int32_t left = x1;
  if (x1 < ClipRect.xmin) {
    uacc = (ClipRect.xmin - int32_t{x1}) * ustep;
    cols -= ClipRect.xmin - int32_t{x1};
    left = ClipRect.xmin;
  }
  if (x1 >= ClipRect.xmax) return;
  if (x2 > ClipRect.xmax) cols -= int32_t{x2} - ClipRect.xmax;
  if (x2 <= ClipRect.xmin) return;
  if (rows <= 0 || cols <= 0) return;

  const uint8_t* src = s->pixels;
  const int32_t srcWidth = s->width;
  const int32_t carry = static_cast<int32_t>(ustep >> Fraction);
  uint8_t* out = DrawTarget + top * ScreenWidth + left;
  for (int32_t r = 0; r < rows; ++r, out += ScreenWidth, vacc += vstep) {
    const uint8_t* line = src + (vacc >> Fraction) * srcWidth;
    if constexpr (LateCarry) {
      int64_t a = uacc;
      uint8_t c = line[a >> Fraction];
      if (!Transparent || c != 0) out[0] = c;
      // Pixel k takes the whole part of k - 1 steps plus the whole part of one step. At one half
      // the source columns run 0, 0, 0, 1, 1, 2, where the other branch gives 0, 0, 1, 1, 2, 2.
      // The sum is never above the exact column, so the source row is not overrun.
      for (int32_t k = 1; k < cols; ++k, a += ustep) {
        c = line[(a >> Fraction) + carry];
        if (!Transparent || c != 0) out[k] = c;
      }
    } else {
      int64_t a = uacc;
      for (int32_t k = 0; k < cols; ++k, a += ustep) {
        const uint8_t c = line[a >> Fraction];
        if (!Transparent || c != 0) out[k] = c;
      }
    }
  }
}

}  // namespace

// The file holds the magic, the palette and then the pixels of slots 1 and up, back to back and
// without sizes, so the slot sizes must match it beforehand. A failed allocation leaves the new
// palette and the slots already read in place.
bool LoadSpriteBank(std::string_view name, Palette& palette) {
  std::string full(name);
  if (full.find('.') == std::string::npos) full += ".SPR";
  ArchiveFile f;
  if (OpenEntry(f, full) != EntryOpened) return false;
  uint8_t head[771] = {};
  ReadEntry(f, head, sizeof head);
  if (std::memcmp(head, "SPR", 3) != 0) {
    CloseEntry(f);
    return false;
  }
  std::memcpy(palette.bytes, head + 3, sizeof palette.bytes);
  for (int i = 1; i < SpriteSlotCount; ++i) {
    SpriteSlot& s = SharedSprites.slot[i];
    const uint16_t size = static_cast<uint16_t>(s.width * s.height);
    if (size == 0) continue;
    uint8_t* block = nullptr;
    if (!GetBlock(block, uint32_t{size} + s.width)) {  // one spare row
      CloseEntry(f);
      return false;
    }
    s.pixels = block;
    ReadEntry(f, block, size);
  }
  CloseEntry(f);
  return true;
}

namespace {

// The transparent blit of DrawSprite and of the text.
void Blit(int16_t slot, int16_t x, int16_t y, int16_t dx, int16_t dy) {
  const SpriteSlot* s = Drawable(slot);
  if (s == nullptr) return;
  const int32_t w = s->width;
  const int32_t h = s->height;
  const int32_t left = int32_t{x} - dx;
  const int32_t top = int32_t{y} - dy;

  // Source columns [c0, c1) and rows [r0, r1); the window's last column and
  // row (xmax, ymax) are never reached.
  int32_t c0 = 0, c1 = w;
  if (left + w <= ClipRect.xmin) return;
  if (left < ClipRect.xmin) {
    c0 = ClipRect.xmin - left;
  } else if (left >= ClipRect.xmax) {
    return;
  }
  // With left 300, width 28 and xmax 319, c1 becomes 19 and the last column written is 318.
  if (left + w >= ClipRect.xmax) c1 = ClipRect.xmax - left;

  int32_t r0 = 0, r1 = h;
  if (top + h <= ClipRect.ymin) return;
  if (top < ClipRect.ymin) {
    r0 = ClipRect.ymin - top;
  } else if (top >= ClipRect.ymax) {
    return;
  }
  if (top + h >= ClipRect.ymax) r1 = ClipRect.ymax - top;
  if (c0 >= c1 || r0 >= r1) return;

  const uint8_t* src = s->pixels + r0 * w;
  // left goes in without c0, because c itself starts there: with left at -5 and xmin 0 the first
  // write is out[5], screen column 0.
  uint8_t* out = DrawTarget + (top + r0) * ScreenWidth + left;
  for (int32_t r = r0; r < r1; ++r, src += w, out += ScreenWidth) {
    for (int32_t c = c0; c < c1; ++c) {
      if (src[c] != 0) out[c] = src[c];
    }
  }
}

}  // namespace

void DrawSprite(int16_t slot, int16_t x, int16_t y, int16_t dx, int16_t dy) {
  Probe2D(Draw2D::Sprite, slot, x, y, dx, dy);
  Blit(slot, x, y, dx, dy);
}

uint8_t GlyphIndex[256] = {};

// A to Z give slots 4 to 29, and 1 to 3 give 30 to 32. Every other character keeps 0, the grab
// slot, which shows nothing while it is empty.
void BuildGlyphIndex() {
  for (int c = 0; c < 256; ++c) GlyphIndex[c] = 0;
  for (int c = 'A'; c <= 'Z'; ++c) GlyphIndex[c] = static_cast<uint8_t>(4 + (c - 'A'));
  for (int c = '1'; c <= '3'; ++c) GlyphIndex[c] = static_cast<uint8_t>(30 + (c - '1'));
}

int16_t DrawText(int16_t x, int16_t y, std::string_view text) {
  Probe2D(Draw2D::Text, 0, x, y, 0, 0, 0, text);
  // One glyph's width serves as the step for every character, spaces included. The returned x is
  // where further text would continue.
  const int16_t advance = static_cast<int16_t>(SharedSprites.slot[FirstGlyphSlot].width);
  for (char ch : text) {
    // The cast keeps characters above 127 from becoming negative indexes. Blit is called directly,
    // so the probe gets the text once as a whole and not glyph by glyph.
    if (ch != ' ') Blit(GlyphIndex[static_cast<uint8_t>(ch)], x, y, 0, 0);
    x = static_cast<int16_t>(x + advance);
  }
  return x;
}

bool GrabSprite(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (slot < 0 || slot >= SpriteSlotCount) return false;
  // x2 is exclusive and y2 inclusive: from 0, 0 to 320, 199 takes the full 320 by 200 screen.
  const int32_t width = int32_t{x2} - x1;
  const int32_t height = int32_t{y2} - y1 + 1;
  // Nothing is clipped: a region that leaves the screen is refused.
  if (x1 < 0 || x2 > ScreenWidth || width <= 0 || y1 < 0 || y2 >= ScreenHeight || height <= 0)
    return false;
  uint8_t* block = nullptr;
  if (!GetBlock(block, static_cast<uint32_t>(width * height + height))) return false;
  SpriteSlot& s = SharedSprites.slot[slot];
  s.pixels = block;
  s.width = static_cast<uint16_t>(width);
  s.height = static_cast<uint16_t>(height);
  const uint8_t* in = DrawTarget + y1 * ScreenWidth + x1;
  for (int32_t r = 0; r < height; ++r) std::memcpy(block + r * width, in + r * ScreenWidth, static_cast<std::size_t>(width));
  return true;
}

void FreeSprite(int16_t slot) {
  if (slot < 0 || slot >= SpriteSlotCount) return;
  SpriteSlot& s = SharedSprites.slot[slot];
  FreeBlock(s.pixels, uint32_t{s.width} * s.height);
  // The sizes stay, so LoadSpriteBank can fill the slot again.
  s.pixels = nullptr;
}

void DrawSpriteStretched(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Probe2D(Draw2D::SpriteStretched, slot, x1, y1, x2, y2);
  Stretch<false, true>(slot, x1, y1, x2, y2);
}

void DrawSpriteStretchedTransparent(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Probe2D(Draw2D::SpriteStretchedTransparent, slot, x1, y1, x2, y2);
  // Zero pixels leave the target as it is. The stepping is the exact one, so a source column can
  // differ by one from that of DrawSpriteStretched.
  Stretch<true, false>(slot, x1, y1, x2, y2);
}

void DrawSpriteScaled(int16_t slot, int16_t x, int16_t y, int16_t percent) {
  Probe2D(Draw2D::SpriteScaled, slot, x, y, 0, 0, percent);
  // Tested here as well as in Drawable, since the sizes are read before Stretch is called.
  if (slot < 0 || slot >= SpriteSlotCount) return;
  const SpriteSlot& s = SharedSprites.slot[slot];
  const int16_t w = Percent(percent, static_cast<int16_t>(s.width));
  const int16_t h = Percent(percent, static_cast<int16_t>(s.height));
  const int32_t q = w == 0 ? 0 : static_cast<int32_t>(std::nearbyint(static_cast<double>(h) / w));
  Stretch<true, false>(slot, x, y, static_cast<int16_t>(x + w), static_cast<int16_t>(y + h + h * q));
}
