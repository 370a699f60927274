// Pictures and transparency tables: names and extensions, the magic checks,
// the 6-bit palette mask, row 0 made the identity and the unstored last entry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/archive.h"
#include "data/memory.h"
#include "support/archive_fixture.h"
#include "video/picture.h"

namespace {

// The pixels start at 3 + 768 = 771. The first two palette bytes are overwritten so that the mask
// has a known full and a known empty result. The pixel pattern repeats every 253 bytes, not every
// 320, so neighbouring rows differ.
std::vector<uint8_t> PictureFile(const char* magic) {
  std::vector<uint8_t> v(magic, magic + 3);
  for (int i = 0; i < 768; ++i) v.push_back(static_cast<uint8_t>(i * 37));  // upper bits set too
  v[3] = 0xFF;
  v[4] = 0x40;
  for (int p = 0; p < 64000; ++p) v.push_back(static_cast<uint8_t>(p % 253));
  return v;
}

// Holds one entry fewer than 256 * 256. In row 0 no byte equals its own column (that would need 8
// * i to be 255 modulo 256, but 8 * i is even), so the identity found after loading can't come
// from the file.
std::vector<uint8_t> TranspFile(const char* magic) {
  std::vector<uint8_t> v(magic, magic + 12);
  for (int i = 0; i < 65535; ++i) v.push_back(static_cast<uint8_t>(255 - (i * 7) % 256));
  return v;
}

TEST(Pictures, LoadByNameWithItsPaletteCutToSixBits) {
  const std::vector<uint8_t> file = PictureFile("IMG");
  TempArchive dat({{"FONDO3.IMG", file}, {"OTHER.PIC", file}, {"LOWER.IMG", PictureFile("img")}});
  ASSERT_TRUE(dat.open());
  struct Case {
    const char* name;
    // A bare name is tried with .IMG, so OTHER, stored as .PIC, is not found without its
    // extension. LOWER is found but fails on its lower-case magic.
    bool ok;
  } cases[] = {{"FONDO3", true}, {"FONDO3.IMG", true}, {"OTHER.PIC", true}, {"OTHER", false},
               {"LOWER", false}, {"MISSING", false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(64000, 9);
    Palette pal;
    pal[0] = 9;
    EXPECT_EQ(LoadPicture(c.name, pixels.data(), pal), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(pixels, std::vector<uint8_t>(64000, 9)) << "nothing written for " << c.name;
      EXPECT_EQ(pal[0], 9);
      continue;
    }
    EXPECT_EQ(pal[0], 63) << "0xFF";
    EXPECT_EQ(pal[1], 0) << "0x40";
    // For example byte 2 is 2 * 37 = 74, which the mask cuts to 10.
    for (int i = 2; i < 768; ++i) ASSERT_EQ(pal[i], file[3 + i] & 0x3F) << i;
    EXPECT_EQ(0, std::memcmp(pixels.data(), file.data() + 771, 64000));
  }
  // Counted after all six loads, so a failed one may not keep a block either.
  EXPECT_EQ(BlocksInUse(), 0u);
  CloseArchive();
}

TEST(TranspTables, LoadMakesRowZeroTheIdentity) {
  const std::vector<uint8_t> file = TranspFile("TRANSPARENCY");
  TempArchive dat({{"PARANOIA.TRN", file}, {"OTHER.MIX", file}, {"LOWER.TRN", TranspFile("transparency")}});
  ASSERT_TRUE(dat.open());
  struct Case {
    const char* name;
    bool ok;
    bool allocated;  // a wrong magic leaves the block allocated
  } cases[] = {{"PARANOIA", true, true}, {"OTHER.MIX", true, true}, {"LOWER", false, true},
               {"MISSING", false, false}};
  for (const Case& c : cases) {
    TranspTable table = nullptr;
    EXPECT_EQ(LoadTranspTable(table, c.name), c.ok) << c.name;
    EXPECT_EQ(table != nullptr, c.allocated) << c.name;
    EXPECT_EQ(BlocksInUse(), c.allocated ? 1u : 0u) << c.name;
    if (c.ok) {
      for (int col = 0; col < 256; ++col) ASSERT_EQ(table[col], col) << "row 0, column " << col;
      // Row 0 comes first in the table, so its index is the column itself.
      for (int i = 256; i < 65535; ++i) ASSERT_EQ(table[i], file[12 + i]) << i;
      // The file's own row 0 still takes up its 256 bytes: entry 256 is read from file[268].
      EXPECT_EQ(table[65535], 0) << "row 255, column 255 is not in the file";
    }
    // Freeing goes by the pointer, not by the result, because a load that failed on the magic
    // still hands over a block.
    if (table != nullptr) FreeTranspTable(table);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(BlocksInUse(), 0u);
  }

  // Too little memory for the table.
  SetMemoryBudget(65534);
  // Indices 0 to 65535 need 65536 bytes, two more than the budget. The same name loaded above, so
  // only memory can make it fail here.
  TranspTable table = nullptr;
  EXPECT_FALSE(LoadTranspTable(table, "PARANOIA"));
  EXPECT_EQ(table, nullptr);
  // The budget outlasts this test unless it is put back.
  SetMemoryBudget(DefaultMemoryBudget);
  CloseArchive();
}

}  // namespace
