// The closing part: greetings appear one after another at random places in
// the sprite font, and the zoom feedback smooths each frame outwards so every
// name leaves a fiery trail towards the screen edges.
#include <array>
#include <string_view>

#include "control/demo.h"
#include "control/timer.h"
#include "control/toolkit.h"
#include "data/memory.h"
#include "parts/greetings.h"
#include "parts/parts.h"
#include "video/effects.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

constexpr int GreetingCount = 33;
constexpr uint32_t NameInterval = 6;  // frames between two names

// Invented groups and people, at most ten characters each, in the letters,
// digits 1 to 3 and spaces the font can show. At three refreshes a frame the
// part has time for the first nineteen (one every sixth frame): they mix
// short and long names and end on "YOU", the last picture of the show. The
// rest follow in case a part runs longer.
constexpr std::array<std::string_view, GreetingCount> Greetings = {
    "LUMEN",     "KOBALT",    "ORBITAL",  "VANTA",      "FROSTBYTE", "MOTH",      "QUASAR",
    "CRYOTEK",   "PIXEL ARK", "ZENITH",   "NOVA",       "TIDEPOOL",  "DRIFT",     "HALCYON",
    "JADE",      "ECHO VAULT", "VOXEL",   "THE CIRCLE", "YOU",       "NIGHTOWLS", "HEXAGRAM",
    "SUBSPACE",  "BLUE FERN", "GLIMMER",  "RUST CREW",  "IRONWOOD",  "SPARKLE3",  "MAGNETAR",
    "OUTRUN",    "WAVEFORM",  "POLYMER",  "STARLING",   "EVERYONE",
};
constexpr bool GreetingsFit() {
  for (std::string_view name : Greetings) {
    if (name.empty() || name.size() > 10 || name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name)
      if (!((c >= 'A' && c <= 'Z') || (c >= '1' && c <= '3') || c == ' ')) return false;
  }
  return true;
}
static_assert(GreetingsFit(), "names of 1 to 10 characters the font can show");

}  // namespace

void PartGreetings() {
  ResetPartTicks();
  ClearBuffers();
  SetOutputMode(Output::ZoomFeedback);
  BuildZoomTables(15);

  const Palette palette = GreetingPalette();
  SetPalettePending(0, 255, palette);

  int16_t x = -1, y = 0;
  std::string_view name;
  int i = 0;
  FrameSteps = ResetFrameCounter();
  ++FrameCounter;
  do {
    if (x > -1) DrawText(x, y, name);
    if (i > GreetingCount - 1) {
      x = -1;
    } else if (FrameCounter % NameInterval == 0) {
      const int16_t length = static_cast<int16_t>(Greetings[i].size());
      x = static_cast<int16_t>(Random(static_cast<uint16_t>(319 - 40 * length)));
      if (static_cast<uint16_t>(x) > 319) x = 0;
      const int16_t h = static_cast<int16_t>(SharedSprites.slot[FirstGlyphSlot].height);
      y = static_cast<int16_t>(Random(static_cast<uint16_t>(199 - h - 10)) + 10);
      name = Greetings[i];
      DrawText(x, y, name);
      ++i;
    }
    TestEscape();
    WaitRetrace();
    WaitRetrace();
    FrameSteps = ShowFrame();
  } while (!PartTimeUp());
}
