// Textures and light sets: names, magic, the byte that is not loaded, the
// palette after the texels, and what a refusal leaves allocated.
#include <gtest/gtest.h>

#include "data/memory.h"
#include "engine3d/texture.h"
#include "support/archive_fixture.h"

namespace {

// Builds texture and light-set files in memory, puts them in a temporary archive and checks what
// the loaders return and which blocks stay allocated. Both file builders draw on TexelByte, so an
// expected value follows from its index. The shifted term makes rows of 256 differ: index 0 gives
// 1, and index 256 gives 1792 + 3 + 1 = 1796, stored as 4. Blocks are counted once the archive is
// open, and that count must return after a refusal or a free.
uint8_t TexelByte(uint32_t i) { return static_cast<uint8_t>(i * 7 + (i >> 8) * 3 + 1); }

std::vector<uint8_t> TextureFile(const char* magic = "TEX") {
  std::vector<uint8_t> b(magic, magic + 3);
  for (uint32_t i = 0; i < TableBytes; ++i) b.push_back(TexelByte(i));
  b.back() = 0xAB;  // the texel that is skipped
  for (int i = 0; i < 768; ++i) b.push_back(static_cast<uint8_t>(63 - i % 64));
  return b;
}

// The table is written one byte short of TableBytes, so its last entry has no byte in the file.
std::vector<uint8_t> LightFile(const char* magic = "LIGHT") {
  std::vector<uint8_t> b(magic, magic + 5);
  for (uint32_t i = 0; i + 1 < TableBytes; ++i) b.push_back(TexelByte(i + 11));
  return b;
}

TEST(LoadTexture, TexelsPaletteAndNames) {
  // The bare entry ORO has a wrong magic, so loading "ORO" succeeds only if ORO.TEX is preferred
  // to it.
  TempArchive archive({{"ORO.TEX", TextureFile()},
                       {"RARE.PIC", TextureFile()},
                       {"BAD.TEX", TextureFile("TEZ")},
                       {"ORO", TextureFile("XXX")}});
  ASSERT_TRUE(archive.open());
  const uint32_t blocks = BlocksInUse();
  struct Case {
    const char* name;
    bool loads;
  } cases[] = {{"ORO", true}, {"ORO.TEX", true}, {"RARE.PIC", true}, {"RARE", false},
               {"BAD", false}, {"NONE", false}};
  for (const Case& c : cases) {
    Texture tex = nullptr;
    Palette pal;
    // The palettes in the files hold 63 down to 0, so 99 cannot come from one and shows that a
    // refused load left the palette alone.
    pal[0] = 99;
    ASSERT_EQ(LoadTexture(c.name, tex, pal), c.loads) << c.name;
    if (!c.loads) {
      EXPECT_EQ(tex, nullptr);
      EXPECT_EQ(pal[0], 99);
      EXPECT_EQ(BlocksInUse(), blocks) << c.name;
      continue;
    }
    uint32_t wrong = 0;
    for (uint32_t i = 0; i + 1 < TableBytes; ++i) wrong += tex[i] != TexelByte(i);
    EXPECT_EQ(wrong, 0u) << c.name;
    EXPECT_NE(tex[TableBytes - 1], 0xAB);  // the last texel is not loaded
    for (int i = 0; i < 768; ++i) ASSERT_EQ(pal[i], 63 - i % 64) << i;
    FreeTexture(tex);
    EXPECT_EQ(BlocksInUse(), blocks);
  }
}

TEST(LoadLightSet, TableAndNames) {
  auto lighter = LightFile("LIGHTER");  // only five bytes are tested
  TempArchive archive({{"PARANOIA.LGT", LightFile()},
                       {"MIX2.LGT", lighter},
                       {"FAKE.LGT", LightFile("LIGHX")},
                       {"PARANOIA", LightFile("XXXXX")}});
  ASSERT_TRUE(archive.open());
  const uint32_t blocks = BlocksInUse();
  struct Case {
    const char* name;
    bool loads;
    const std::vector<uint8_t>* file;
  } cases[] = {{"PARANOIA.LGT", true, nullptr}, {"PARANOIA", true, nullptr}, {"MIX2", true, &lighter},
               {"FAKE", false, nullptr}, {"NONE", false, nullptr}};
  const auto plain = LightFile();
  for (const Case& c : cases) {
    LightSet set = nullptr;
    ASSERT_EQ(LoadLightSet(set, c.name), c.loads) << c.name;
    EXPECT_EQ(set != nullptr, c.loads);
    if (c.loads) {
      const std::vector<uint8_t>& file = c.file ? *c.file : plain;
      uint32_t wrong = 0;
      for (uint32_t i = 0; i + 1 < TableBytes; ++i) wrong += set[i] != file[5 + i];
      EXPECT_EQ(wrong, 0u) << c.name;
      FreeLightSet(set);
      EXPECT_EQ(set, nullptr);
    }
    EXPECT_EQ(BlocksInUse(), blocks) << c.name;
  }
}

TEST(LoadLightSet, LackOfMemory) {
  TempArchive archive({{"PARANOIA.LGT", LightFile()}});
  ASSERT_TRUE(archive.open());
  const uint32_t blocks = BlocksInUse();
  // Too little for the table; then enough for the table but not the entry.
  for (uint32_t budget : {TableBytes - 1, TableBytes + 100}) {
    // The entry takes 5 + TableBytes - 1 = TableBytes + 4 bytes, more than the 100 left beside the
    // table, so a table already allocated must be given back.
    SetMemoryBudget(budget);
    LightSet set = nullptr;
    EXPECT_FALSE(LoadLightSet(set, "PARANOIA")) << budget;
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(BlocksInUse(), blocks);
  }
  // The budget outlives this test, so it is restored for later ones. The loop uses EXPECT, which
  // carries on after a failure, so a failed check does not skip this line.
  SetMemoryBudget(DefaultMemoryBudget);
}

}  // namespace
