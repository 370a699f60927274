// The TEX entries: "TEX", 65536 texels (row 0 first), then the 768-byte
// palette the texture is shown with.
#include <cstring>

#include "datagen.h"
#include "matter_palettes.h"
#include "matter_textures.h"

namespace {

struct TextureDef {
  const char* name;
  matter::Texels (*make)();
};

const TextureDef kTextures[] = {
    {"ORO", matter::MakeOro},           {"ALTAQUA", matter::MakeAltaqua},
    {"TUNEL1", matter::MakeTunel1},     {"TUNEL2", matter::MakeTunel2},
    {"TUNEL3", matter::MakeTunel3},     {"TUNEL4", matter::MakeTunel4},
    {"PLATEOX2", matter::MakePlateox2}, {"1KZ04", matter::Make1kz04},
    {"PARANOIA", matter::MakeParanoia}, {"HUECO", matter::MakeHueco},
    {"4KZ04", matter::Make4kz04},       {"7KZ04", matter::Make7kz04},
    {"8KZ04", matter::Make8kz04},       {"GRANIROS", matter::MakeGraniros},
    {"TILED3", matter::MakeTiled3},     {"BURGN812", matter::MakeBurgn812},
    {"AZUL351", matter::MakeAzul351},   {"BEIGE031", matter::MakeBeige031},
    {"PATRN575", matter::MakePatrn575},
};

std::vector<uint8_t> TexEntry(const matter::Texels& texels, const matter::Pal& palette) {
  std::vector<uint8_t> out(3 + 65536 + 768);
  std::memcpy(out.data(), "TEX", 3);
  std::memcpy(out.data() + 3, texels.data(), 65536);
  std::memcpy(out.data() + 3 + 65536, palette.data(), 768);
  return out;
}

}  // namespace

void GenTextures(EntryList& out) {
  for (const TextureDef& d : kTextures)
    out.push_back({std::string(d.name) + ".TEX", TexEntry(d.make(), matter::TexturePalette(d.name))});
}
