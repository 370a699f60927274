// The thirty output modes by what each does with a finished frame. ShowFrame
// runs the routine of the current mode (OutputRoutines, screen.cpp); the
// mode numbers are what the parts and the probes of the drawing see.
#pragma once
#include <cstdint>

namespace Output {
enum Mode : uint8_t {
  WaitOnly = 0,                   // wait for the refresh; DrawTarget is the visible screen
  WaitCopy = 1,                   // wait; copy Screen to the display
  InterlacedCopy = 2,             // wait; every other row of DrawTarget
  ShowRestore = 3,                // show DrawTarget, then restore it from BackTarget
  InterlacedShowRestore = 4,      // ShowRestore on the interlaced rows
  WaitCopyTwin = 5,               // the same as WaitCopy
  ShowClearTwin = 6,              // the same as ShowClear
  ShowClear = 7,                  // show Screen, then clear it to ClearColour
  InterlacedShowClear = 8,        // ShowClear on the interlaced rows of DrawTarget
  CopyThenDim = 9,                // WaitCopy, then darken the Screen (trails)
  CopyThenDimInterlaced = 10,     // WaitCopy, then darken the interlaced rows
  OverDimmedBackground = 11,      // Screen's non-zero pixels over the dimmed background
  Pixelate = 12,                  // wait; blocks of the pixel grid
  PixelateClear = 13,             // Pixelate, then clear Screen
  CopyThenSmooth = 14,            // WaitCopy, then smooth the Screen
  CopyThenSmoothInterlaced = 15,  // WaitCopy, then smooth the interlaced rows
  CheckerCopy = 16,               // checker copy
  CheckerCopyClear = 17,          // checker copy, clearing DrawTarget
  CheckerRestore = 18,            // checker restore of DrawTarget from BackTarget
  SmoothThenCopy = 19,            // smooth the Screen, then WaitCopy
  SmoothThenShowClear = 20,       // smooth the Screen, then ShowClear
  SmoothedOverRestore = 21,       // smoothed non-zero pixels over the screen; restore
  Jitter = 22,                    // wait; rows shifted by the jitter table
  JitterClear = 23,               // Jitter, then clear Screen
  JitterRestore = 24,             // Jitter, then restore Screen from BackBuffer
  ZoomFeedback = 25,              // smoothed zoom of the last frame, swapping the targets
  DimSmoothThenCopy = 26,         // dimmed smoothing in place, then WaitCopy
  Mix = 27,                       // Screen and BackBuffer through the mixing table
  Diamonds = 28,                  // wait; diamonds
  DiamondsClear = 29,             // Diamonds, clearing the sampled pixels
};
}  // namespace Output
