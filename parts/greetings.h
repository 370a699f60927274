// The greeting part's palette, for the part and for the tools that show the
// font as the part shows it.
#pragma once
#include "video/palette.h"

// Entries 0..100 the fire ramp (black, red at 50, yellow at 100); 101..255
// the font's colours and what its trails decay through.
Palette GreetingPalette();
