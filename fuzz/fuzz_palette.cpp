// Palettes (".RGB"): the magic and 768 bytes, stored as they are.
#include <cstring>

#include "harness.h"
#include "video/palette.h"

namespace {
void Load(const char* name, const uint8_t* data, std::size_t size) {
  Palette p;
  std::memset(p.bytes, 0xEE, sizeof p.bytes);
  const bool loaded = LoadPalette(p, name);
  FUZZ_CHECK(loaded == (size >= 3 && std::memcmp(data, "PAL", 3) == 0));
  if (loaded && size >= 3 + 768) FUZZ_CHECK(std::memcmp(p.bytes, data + 3, 768) == 0);
  if (loaded) {
    // The loaded palette goes through the routines that read it.
    Palette tinted;
    TintBlue(0, 255, p, tinted);
    BuildDimTable(0.9, p);
    FUZZ_CHECK(DimTable[0] == 0);
    (void)NearestColour(Colour{63, 63, 63}, p);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce({});
  const bool packed = LoaderImageHasPacked(data, size);
  RunInput([&] {
    FUZZ_CHECK(OpenImage(LoaderImage(data, size, "RGB")));
    if (packed) Load("G", data, size);
    Load("F", data, size);
  });
  return 0;
}
