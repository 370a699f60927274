// Textures (".TEX") and light sets (".LGT"): one 65536-byte block each,
// the last byte not loaded; a texture's palette follows its texels. The
// input is tried as both.
#include <cstring>

#include "engine3d/texture.h"
#include "harness.h"

namespace {
void LoadBoth(const char* name, const uint8_t* data, std::size_t size, bool asTexture) {
  const uint32_t blocks = BlocksInUse();
  const std::size_t magicBytes = asTexture ? 3 : 5;
  const bool magic = size >= magicBytes && std::memcmp(data, asTexture ? "TEX" : "LIGHT", magicBytes) == 0;
  uint8_t* block = nullptr;
  Palette palette;
  const bool loaded = asTexture ? LoadTexture(name, block, palette) : LoadLightSet(block, name);
  FUZZ_CHECK(loaded == magic);
  if (!loaded) {
    FUZZ_CHECK(block == nullptr && BlocksInUse() == blocks);
    return;
  }
  const std::size_t have = size - magicBytes;
  // The block's last byte is never compared; a shorter input compares what it has, so 100 bytes
  // with the TEX magic compare 97.
  const std::size_t n = have < TableBytes - 1 ? have : TableBytes - 1;
  FUZZ_CHECK(n == 0 || std::memcmp(block, data + magicBytes, n) == 0);
  // The palette's place counts the full table, including the byte that is not loaded.
  if (asTexture && size >= magicBytes + TableBytes + 768)
    FUZZ_CHECK(std::memcmp(palette.bytes, data + magicBytes + TableBytes, 768) == 0);
  if (asTexture)
    FreeTexture(block);
  else
    FreeLightSet(block);
  // Freeing must also clear the caller's pointer.
  FUZZ_CHECK(block == nullptr && BlocksInUse() == blocks);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce({});
  const bool packed = LoaderImageHasPacked(data, size);
  // Each kind gets its own archive and its own RunInput, so a run-time error in the texture pass,
  // which ends that lambda, does not keep the light-set pass from running.
  for (bool asTexture : {true, false}) {
    RunInput([&] {
      FUZZ_CHECK(OpenImage(LoaderImage(data, size, asTexture ? "TEX" : "LGT")));
      if (packed) LoadBoth("G", data, size, asTexture);
      LoadBoth("F", data, size, asTexture);
    });
  }
  return 0;
}
