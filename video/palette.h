// Palettes: loading, the pending upload at the retrace, fades, tints,
// gradients, the nearest-colour search and the dim table.
#pragma once
#include <cstdint>
#include <string_view>

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
};

// 256 entries of red, green, blue, each a 6-bit intensity; entry i at byte 3*i.
struct Palette {
  uint8_t bytes[768] = {};
  uint8_t& operator[](int i) { return bytes[i]; }
  const uint8_t& operator[](int i) const { return bytes[i]; }
};

constexpr int FadeSteps = 64;

// The display's own 256 colours, what the host shows the frame with.
extern Palette DisplayPalette;
extern uint8_t DimTable[256];

bool LoadPalette(Palette& dest, std::string_view name);
void SetPalettePending(int16_t first, int16_t last, const Palette& p);
bool PalettePending();
void UploadPendingPalette();  // only the retrace wait calls it
void ReadPalette(int16_t first, int16_t last, Palette& dest);
void FadeToPalette(int16_t first, int16_t last, const Palette& target);
void FadeToColour(int16_t first, int16_t last, Colour c);
void PaletteWhite();
void PaletteBlack();
void TintBlue(int16_t first, int16_t last, const Palette& src, Palette& dest);
void TintRed(int16_t first, int16_t last, const Palette& src, Palette& dest);
void TintYellow(int16_t first, int16_t last, const Palette& src, Palette& dest);
void FillPaletteRange(Palette& p, int16_t first, int16_t last, Colour c);
void PaletteGradient(int16_t first, Colour a, int16_t last, Colour b, Palette& p);
uint8_t NearestColour(Colour c, const Palette& p);
void InitDimTable();
void BuildDimTable(double factor, const Palette& p);
