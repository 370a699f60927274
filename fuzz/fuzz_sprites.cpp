// The sprite bank (".SPR"): the palette and the pixels of every slot of the
// built-in sizes, read in slot order; then drawn plain, stretched, scaled
// and as text at places that need clipping.
#include <cstring>

#include "harness.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {
constexpr std::size_t HeaderBytes = 3 + 768;

void Load(const char* name, const uint8_t* data, std::size_t size, Choices& c) {
  // Starting from an empty bank means the slots checked below were filled by this load, not by the
  // packed copy before it.
  SharedSprites = SpriteBank();
  Palette palette;
  const bool loaded = LoadSpriteBank(name, palette);
  FUZZ_CHECK(loaded == (size >= 3 && std::memcmp(data, "SPR", 3) == 0));
  if (loaded) {
    if (size >= HeaderBytes) FUZZ_CHECK(std::memcmp(palette.bytes, data + 3, 768) == 0);
    // Follows the place of each slot's pixels in the file, from 771 on; it advances even where a
    // slot is not compared, so the later slots stay lined up.
    std::size_t at = HeaderBytes;
    for (int i = 1; i < SpriteSlotCount; ++i) {
      const SpriteSlot& s = SharedSprites.slot[i];
      const std::size_t n = std::size_t{s.width} * s.height;
      FUZZ_CHECK((n == 0) == (s.pixels == nullptr));
      if (n > 0 && at + n <= size) FUZZ_CHECK(std::memcmp(s.pixels, data + at, n) == 0);
      at += n;
    }
    for (int k = 0; k < 24; ++k) {
      // Gives -1 to SpriteSlotCount, so the numbers just outside both ends of the bank are tried
      // as well.
      const int16_t slot = static_cast<int16_t>(static_cast<int>(c.Next(SpriteSlotCount + 2)) - 1);
      const int16_t x = static_cast<int16_t>(static_cast<int>(c.Next(800)) - 240);
      const int16_t y = static_cast<int16_t>(static_cast<int>(c.Next(600)) - 200);
      // Widths run from -300 to 599 and heights from -250 to 449, so the second corner can lie
      // left of or above the first.
      const int16_t w = static_cast<int16_t>(static_cast<int>(c.Next(900)) - 300);
      const int16_t h = static_cast<int16_t>(static_cast<int>(c.Next(700)) - 250);
      switch (k % 4) {
        case 0: DrawSprite(slot, x, y, static_cast<int16_t>(c.Next(64)), static_cast<int16_t>(c.Next(64))); break;
        case 1: DrawSpriteStretched(slot, x, y, static_cast<int16_t>(x + w), static_cast<int16_t>(y + h)); break;
        case 2: DrawSpriteStretchedTransparent(slot, x, y, static_cast<int16_t>(x + w), static_cast<int16_t>(y + h)); break;
        default: DrawSpriteScaled(slot, x, y, static_cast<int16_t>(c.Next(400))); break;
      }
    }
    DrawText(static_cast<int16_t>(static_cast<int>(c.Next(400)) - 40), static_cast<int16_t>(c.Next(220)),
             "TARVE 1995 !?.,");
  }
  // What a failure leaves in the slots goes back with the input's blocks.
  SharedSprites = SpriteBank();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce({.graphics = true});
  const bool packed = LoaderImageHasPacked(data, size);
  Choices choices(data, size);
  RunInput([&] {
    FUZZ_CHECK(OpenImage(LoaderImage(data, size, "SPR")));
    if (packed) Load("G", data, size, choices);
    Load("F", data, size, choices);
  });
  // A run-time error leaves Load by exception and skips its own reset, and RunInput has by now
  // given the blocks back, so the bank must not keep pointers to them.
  SharedSprites = SpriteBank();
  return 0;
}
