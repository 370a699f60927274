// The routines of the effect output modes, built from the steps of
// effect_steps.cpp. "wait" is WaitRetrace, which also uploads a pending
// palette; mode 1 is wait and a copy of Screen to VideoMemory.
#include "video/effects.h"

#include <cstring>
#include <utility>

#include "video/effect_steps.h"
#include "video/screen.h"

namespace {

void PlainCopy() {
  // The wait comes first so that a pending palette is already uploaded when the new pixels are
  // copied.
  WaitRetrace();
  CopyScreenToVideo();
}

void ShowAndClearScreen() {
  WaitRetrace();
  ShowAndClear(Screen, ClearColour, VideoMemory);
}

// memmove, because the references may name the same buffer, as they do before InitGraphics.
void CopyWhole(const uint8_t* src, uint8_t* dest) { std::memmove(dest, src, FullBufferSize); }

void Checker(CheckerKind kind, int pattern) {
  WaitRetrace();
  CheckerCopy(kind, DrawTarget, BackTarget, ClearColour, CheckerPatterns[pattern], VideoMemory);
  // Successive frames of one mode use complementary masks, 00FF00FF and then FF00FF00. Each mode
  // has its own entry, so running one leaves the phase of the others alone.
  CheckerPatterns[pattern] = ~CheckerPatterns[pattern];
}

}  // namespace

void OutputInterlacedCopy() {
  WaitRetrace();
  InterlacedCopy(DrawTarget, VideoMemory);
}

void OutputInterlacedShowRestore() {
  WaitRetrace();
  InterlacedShowRestore(DrawTarget, BackTarget, VideoMemory);
}

void OutputWaitCopyTwin() { PlainCopy(); }

void OutputShowClearTwin() { ShowAndClearScreen(); }

void OutputInterlacedShowClear() {
  WaitRetrace();
  InterlacedShowClear(DrawTarget, ClearColour, VideoMemory);
}

void OutputCopyThenDim() {
  PlainCopy();
  // Dimming after the copy changes only what stays in Screen: pixels that are not redrawn come out
  // darker in the next frame.
  DimScreen(Screen);
}

void OutputCopyThenDimInterlaced() {
  PlainCopy();
  DimInterlaced(DrawTarget);
}

void OutputOverDimmedBackground() {
  DimScreen(Screen);
  // Has to precede the overlay, since zero pixels of Screen leave VideoMemory as it is.
  CopyWhole(BackBuffer, VideoMemory);
  WaitRetrace();
  OverlayNonZero(Screen, VideoMemory);
}

void OutputPixelate() {
  WaitRetrace();
  Pixelate(Screen, VideoMemory);
}

void OutputPixelateClear() {
  WaitRetrace();
  Pixelate(Screen, VideoMemory);
  std::memset(Screen, 0, FullBufferSize);
}

void OutputCopyThenSmooth() {
  PlainCopy();
  Smooth(DrawTarget);
}

void OutputCopyThenSmoothInterlaced() {
  PlainCopy();
  SmoothInterlaced(DrawTarget);
}

void OutputCheckerCopy() { Checker(CheckerKind::Mask, 0); }

void OutputCheckerCopyClear() { Checker(CheckerKind::Clear, 1); }

void OutputCheckerRestore() { Checker(CheckerKind::Restore, 2); }

void OutputSmoothThenCopy() {
  Smooth(DrawTarget);
  PlainCopy();
}

void OutputSmoothThenShowClear() {
  Smooth(DrawTarget);
  ShowAndClearScreen();
}

void OutputSmoothedOverRestore() {
  WaitRetrace();
  SmoothOver(DrawTarget, VideoMemory);
  // The restore waits until SmoothOver has read DrawTarget, which SetOutputMode points at Screen.
  CopyWhole(BackBuffer, Screen);
}

void OutputJitter() {
  WaitRetrace();
  Jitter(Screen, VideoMemory);
}

void OutputJitterClear() {
  WaitRetrace();
  Jitter(Screen, VideoMemory);
  // Clears to ClearColour, where OutputPixelateClear uses 0.
  std::memset(Screen, ClearColour, FullBufferSize);
}

void OutputJitterRestore() {
  WaitRetrace();
  Jitter(Screen, VideoMemory);
  CopyWhole(BackBuffer, Screen);
}

void OutputZoomFeedback() {
  Smooth(DrawTarget);
  ZoomFrame(DrawTarget, BackTarget);
  // After the swap BackTarget names the frame just smoothed, which the copy below shows, while
  // drawing goes on in the other buffer. SetOutputMode undoes the swap when the mode is left.
  std::swap(DrawTarget, BackTarget);
  WaitRetrace();
  CopyWhole(BackTarget, VideoMemory);
}

void OutputDimSmoothThenCopy() {
  SmoothDim(DrawTarget);
  PlainCopy();
}

void OutputMix() {
  WaitRetrace();
  MixFrame(Screen, BackBuffer, EffectMixTable(), VideoMemory);
}

void OutputDiamonds() {
  WaitRetrace();
  Diamonds(Screen, VideoMemory, false, ClearColour);
}

void OutputDiamondsClear() {
  WaitRetrace();
  Diamonds(Screen, VideoMemory, true, ClearColour);
}
