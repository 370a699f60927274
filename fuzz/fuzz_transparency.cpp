// Transparency tables (".TRN"): a 65536-byte table whose row 0 is the
// identity and whose last entry is not in the file.
#include <cstring>

#include "harness.h"
#include "video/picture.h"

namespace {
constexpr std::size_t MagicBytes = 12;

void Load(const char* name, const uint8_t* data, std::size_t size) {
  const uint32_t blocks = BlocksInUse();
  TranspTable table = nullptr;
  const bool loaded = LoadTranspTable(table, name);
  const bool magic = size >= MagicBytes && std::memcmp(data, "TRANSPARENCY", MagicBytes) == 0;
  FUZZ_CHECK(loaded == magic);
  if (!loaded) {
    // A wrong magic leaves the block allocated and the pointer set.
    FUZZ_CHECK(BlocksInUse() == blocks + (table != nullptr ? 1 : 0));
    if (table != nullptr) FreeTranspTable(table);
    return;
  }
  for (int c = 0; c < 256; ++c) FUZZ_CHECK(table[c] == c);
  FUZZ_CHECK(table[TranspTableRequest] == 0);
  const std::size_t have = size - MagicBytes;
  const std::size_t n = have < TranspTableRequest ? have : TranspTableRequest;
  if (n > 256) FUZZ_CHECK(std::memcmp(table + 256, data + MagicBytes + 256, n - 256) == 0);
  FreeTranspTable(table);
  FUZZ_CHECK(table == nullptr && BlocksInUse() == blocks);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce({});
  const bool packed = LoaderImageHasPacked(data, size);
  RunInput([&] {
    FUZZ_CHECK(OpenImage(LoaderImage(data, size, "TRN")));
    if (packed) Load("G", data, size);
    Load("F", data, size);
  });
  return 0;
}
