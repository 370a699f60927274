// The palettes of the textures and the stand-alone palettes, and the ramp
// layout each of them follows (the shade tables are built for that layout).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

using Pal = std::array<uint8_t, 768>;

// A palette made of one or more ramps; ramp k runs from black at first[k] to
// near white at last[k], brightness growing with the index.
struct RampLayout {
  std::vector<int> first, last;
  // The ramp that holds colour c (colours outside every ramp belong to the last one before them).
  int RampOf(int c) const;
};

// Palettes stored with the textures, by texture name ("ORO", "TUNEL4", ...).
// Textures that are shown under another texture's palette carry that palette.
Pal TexturePalette(const std::string& name);
RampLayout TextureLayout(const std::string& name);

// Stand-alone palettes.
Pal PaletteColores();
Pal PaletteMore();
Pal PalettePrueba();

}  // namespace gen
