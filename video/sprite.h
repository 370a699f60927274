// The sprite bank (banners, the bitmap font and the grab slot), its file
// (".SPR"), the transparent and stretched blits, the screen grab and text.
// All blits write into DrawTarget and clip against ClipRect.
#pragma once
#include <cstdint>
#include <string_view>

#include "video/palette.h"

struct SpriteSlot {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t* pixels = nullptr;  // width x height bytes, row-major; 0 is transparent
};

constexpr int SpriteSlotCount = 72;
constexpr int16_t NoSprite = -1;
constexpr int16_t GrabSlot = 0;
constexpr int16_t FirstGlyphSlot = 4;  // "A"; its width is the text advance

struct SpriteSize {
  uint16_t width, height;
};
// The sizes built into the program for slots 0..32; the others are empty.
extern const SpriteSize BuiltInSpriteSizes[33];

struct SpriteBank {
  SpriteSlot slot[SpriteSlotCount];
  SpriteBank();  // the built-in sizes, no pixels
};

// The one bank of the demo.
extern SpriteBank SharedSprites;

// Reads the bank file into slots 1..71 of SharedSprites (every slot whose
// size is not empty, in order) and its palette into the destination.
bool LoadSpriteBank(std::string_view name, Palette& palette);

// Transparent blit with its top-left at (x - dx, y - dy); the clip window's
// last column and row are never drawn.
void DrawSprite(int16_t slot, int16_t x, int16_t y, int16_t dx = 0, int16_t dy = 0);

// The sprite slot of each character of the text writer: A..Z slots 4..29,
// 1..3 slots 30..32, slot 0 (nothing) for every other character.
extern uint8_t GlyphIndex[256];
void BuildGlyphIndex();

// Draws the characters through GlyphIndex, 28 pixels apart; answers the x
// after the text.
int16_t DrawText(int16_t x, int16_t y, std::string_view text);

// Copies rows y1..y2, columns x1..x2-1 of DrawTarget into a fresh block of the
// slot. False for slot -1, a region outside the screen, or no memory.
bool GrabSprite(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Releases the slot's pixel block; its width and height stay set.
void FreeSprite(int16_t slot);

// Nearest-neighbour blits of the slot onto x1..x2, y1..y2 (corners included).
void DrawSpriteStretched(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawSpriteStretchedTransparent(int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The transparent stretch onto a rectangle made from percent of the slot's size.
void DrawSpriteScaled(int16_t slot, int16_t x, int16_t y, int16_t percent);
