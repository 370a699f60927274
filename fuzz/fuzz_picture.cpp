// Pictures (".IMG"): the palette cut to 6 bits and the 64000 pixels, from a
// plain entry (reads past its end reach the end of the file) and from a
// packed one. Whatever loads is exactly the entry's bytes.
#include <cstring>

#include "harness.h"
#include "video/picture.h"

namespace {
constexpr std::size_t HeaderBytes = 3 + 768;

void Check(bool loaded, const uint8_t* data, std::size_t size, const uint8_t* pixels, const Palette& p) {
  const bool magic = size >= 3 && std::memcmp(data, "IMG", 3) == 0;
  FUZZ_CHECK(loaded == magic);
  if (!loaded) return;
  for (int i = 0; i < 768; ++i) {
    FUZZ_CHECK(p[i] <= 63);
    if (HeaderBytes <= size) FUZZ_CHECK(p[i] == (data[3 + i] & 0x3F));
  }
  const std::size_t have = size > HeaderBytes ? size - HeaderBytes : 0;
  const std::size_t n = have < PicturePixels ? have : PicturePixels;
  if (size >= HeaderBytes) FUZZ_CHECK(n == 0 || std::memcmp(pixels, data + HeaderBytes, n) == 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce({});
  static uint8_t pixels[PicturePixels];
  const bool packed = LoaderImageHasPacked(data, size);
  RunInput([&] {
    FUZZ_CHECK(OpenImage(LoaderImage(data, size, "IMG")));
    const uint32_t blocks = BlocksInUse();
    Palette palette;
    if (packed) {
      const bool loaded = LoadPicture("G", pixels, palette);
      Check(loaded, data, size, pixels, palette);
      FUZZ_CHECK(BlocksInUse() == blocks);
    }
    // The plain entry comes last: a short one ends with a run-time error.
    const bool loaded = LoadPicture("F", pixels, palette);
    FUZZ_CHECK(size >= HeaderBytes + PicturePixels || !loaded);
    Check(loaded, data, size, pixels, palette);
    FUZZ_CHECK(BlocksInUse() == blocks);
  });
  return 0;
}
