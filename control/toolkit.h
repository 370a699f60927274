// Helpers the parts share: clearing the screens, the sixteen-step fade,
// setting a whole palette, and the two picture-in-picture copies.
#pragma once
#include <cstdint>

#include "video/palette.h"

constexpr int16_t FadeStepCount = 16;

// The one fade of the system.
struct FadeState {
  int16_t first = 0, last = 255;
  const Palette* target = nullptr;  // the caller's; valid while the fade runs
  Palette start;
  Palette work;                     // the colours of the current step
  int16_t step = FadeStepCount;     // 0 after a start, 16 when complete
};
extern FadeState Fade;

// BackBuffer, Screen and VideoMemory, in this order, BufferSize bytes of 0.
void ClearBuffers();
// From the display's current colours of first..last.
void StartFade(int16_t first, int16_t last, const Palette& target);
// From a copy of the whole given start palette.
void StartFadeFrom(int16_t first, int16_t last, const Palette& start, const Palette& target);
// One step; true (and nothing changed) once the fade is complete.
bool FadeStep();
// All 256 entries uploaded at the next retrace.
void SetWholePalette(const Palette& p);

// Screen shrunk by five into the 64 x 40 block at (x, y) of Screen itself, in
// place from the top, then framed from (x, y) to (x + 64, y + 40).
void Thumbnail(int16_t x, int16_t y, uint8_t colour);
// The 64 x 41 block at the top-left of Screen copied to (x, y) of Screen.
void CopyCorner(int16_t x, int16_t y);
