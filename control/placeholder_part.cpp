/*
 * Blanks Screen and the palette once, then shows frames without redrawing until PartTimeUp.
 */
#include "control/placeholder_part.h"

#include "control/demo.h"
#include "control/timer.h"
#include "data/memory.h"
#include "video/palette.h"
#include "video/screen.h"

void PlaceholderPart() {
  ResetPartTicks();
  SetOutputMode(1);
  FillBytes(Screen, BufferSize, 0);
  PaletteBlack();
  FrameSteps = ResetFrameCounter();
  // The time is tested last, so even an expired part makes one pass.
  do {
    TestEscape();
    FrameSteps = ShowFrame();
  } while (!PartTimeUp());
}
