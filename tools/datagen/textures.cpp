// The TEX entries: "TEX", 65536 texels (row 0 first), then the 768-byte
// palette the texture is shown with.
#include <cstring>

#include "datagen.h"
#include "matter_palettes.h"
#include "matter_textures.h"

namespace {

// The name serves twice: as the stem of the entry's file name and as the key for its palette, so a
// rename has to suit both.
struct TextureDef {
  const char* name;
  gen::Texels (*make)();
};

const TextureDef kTextures[] = {
    {"ORO", gen::MakeOro},           {"ALTAQUA", gen::MakeAltaqua},
    {"TUNEL1", gen::MakeTunel1},     {"TUNEL2", gen::MakeTunel2},
    {"TUNEL3", gen::MakeTunel3},     {"TUNEL4", gen::MakeTunel4},
    {"PLATEOX2", gen::MakePlateox2}, {"1KZ04", gen::Make1kz04},
    {"PARANOIA", gen::MakeParanoia}, {"HUECO", gen::MakeHueco},
    {"4KZ04", gen::Make4kz04},       {"7KZ04", gen::Make7kz04},
    {"8KZ04", gen::Make8kz04},       {"GRANIROS", gen::MakeGraniros},
    {"TILED3", gen::MakeTiled3},     {"BURGN812", gen::MakeBurgn812},
    {"AZUL351", gen::MakeAzul351},   {"BEIGE031", gen::MakeBeige031},
    {"PATRN575", gen::MakePatrn575},
};

// The entry always has 3 + 65536 + 768 = 66307 bytes. The copies take fixed lengths and check
// nothing, so texels and palette must hold at least that many bytes.
std::vector<uint8_t> TexEntry(const gen::Texels& texels, const gen::Pal& palette) {
  std::vector<uint8_t> out(3 + 65536 + 768);
  std::memcpy(out.data(), "TEX", 3);
  std::memcpy(out.data() + 3, texels.data(), 65536);
  std::memcpy(out.data() + 3 + 65536, palette.data(), 768);
  return out;
}

}  // namespace

// Entries are appended in table order, behind whatever the list already holds. Each texture is
// drawn only when its turn comes, and its texels are dropped once copied into the entry.
void GenTextures(EntryList& out) {
  for (const TextureDef& d : kTextures)
    out.push_back({std::string(d.name) + ".TEX", TexEntry(d.make(), gen::TexturePalette(d.name))});
}
