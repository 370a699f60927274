// The greeting part's palette (see greetings.h): its own unit, so the tools
// that show the font in these colours take it without the part.
#include "parts/greetings.h"

#include "video/palette.h"

Palette GreetingPalette() {
  Palette palette;
  PaletteGradient(0, Colour{0, 0, 0}, 50, Colour{63, 0, 0}, palette);
  PaletteGradient(50, Colour{63, 0, 0}, 100, Colour{63, 63, 0}, palette);
  // Entries 101..255 hold the font (outline 136, lettering 224..255) and
  // what its trails decay through: the smoothing takes about one step a
  // frame off every pixel, so the colours fall from the white and yellow of
  // the letters through orange and red to embers within a few dozen steps,
  // and the screen never fills with one bright wash. (A trail that sinks
  // below 101 glows once more through the fire ramp on its way to black.)
  PaletteGradient(101, Colour{0, 0, 0}, 150, Colour{22, 2, 0}, palette);
  PaletteGradient(150, Colour{22, 2, 0}, 190, Colour{63, 10, 0}, palette);
  PaletteGradient(190, Colour{63, 10, 0}, 224, Colour{63, 40, 0}, palette);
  PaletteGradient(224, Colour{63, 52, 8}, 255, Colour{63, 63, 63}, palette);
  return palette;
}
