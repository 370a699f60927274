// The light sets (LGT), the transparency table (TRN) and the stand-alone
// palettes (RGB).
#include <cstring>

#include "datagen.h"
#include "matter_palettes.h"
#include "matter_shading.h"

namespace {

std::vector<uint8_t> WithMagic(const char* magic, const uint8_t* data, std::size_t length) {
  std::size_t m = std::strlen(magic);
  std::vector<uint8_t> out(m + length);
  std::memcpy(out.data(), magic, m);
  std::memcpy(out.data() + m, data, length);
  return out;
}

// A light set stores its table without the last byte.
std::vector<uint8_t> LightEntry(const std::vector<uint8_t>& table) { return WithMagic("LIGHT", table.data(), 65535); }

}  // namespace

void GenTables(EntryList& out) {
  using gen::TextureLayout;
  // Each light set is built for the palette on screen when it is used:
  // ALTAQUA's (part 2), TUNEL4's (cave), the single ramps of PARANOIA, ORO
  // and the spike textures, AZUL351's two ramps (ring and rock) and
  // PATRN575's two ramps (donut swarm).
  // The cave's and the ring part's objects are lit by one light that swings
  // right round them: their sets keep a floor of light, so a rock turned away
  // from it stays a rock instead of a black hole in the picture.
  std::vector<uint8_t> single = gen::ShadeTable(TextureLayout("PARANOIA"));
  out.push_back({"ALTAQUA.LGT", LightEntry(gen::ShadeTable(TextureLayout("ALTAQUA")))});
  out.push_back({"MIX2.LGT", LightEntry(gen::ShadeTable(TextureLayout("TUNEL4"), gen::LitFloor))});
  out.push_back({"PARANOIA.LGT", LightEntry(single)});
  out.push_back({"MIX.LGT", LightEntry(gen::ShadeTable(TextureLayout("AZUL351"), gen::LitFloor))});
  out.push_back({"MIX3.LGT", LightEntry(gen::ShadeTable(TextureLayout("PATRN575")))});

  std::vector<uint8_t> glass = gen::GlassTable(single);
  out.push_back({"PARANOIA.TRN", WithMagic("TRANSPARENCY", glass.data(), 65535)});

  gen::Pal colores = gen::PaletteColores(), more = gen::PaletteMore(), prueba = gen::PalettePrueba();
  out.push_back({"COLORES.RGB", WithMagic("PAL", colores.data(), 768)});
  out.push_back({"MORE.RGB", WithMagic("PAL", more.data(), 768)});
  out.push_back({"PRUEBA.RGB", WithMagic("PAL", prueba.data(), 768)});
}
