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
  WaitRetrace();
  CopyScreenToVideo();
}

void ShowAndClearScreen() {
  WaitRetrace();
  ShowAndClear(Screen, ClearColour, VideoMemory);
}

void CopyWhole(const uint8_t* src, uint8_t* dest) { std::memmove(dest, src, FullBufferSize); }

void Checker(CheckerKind kind, int pattern) {
  WaitRetrace();
  CheckerCopy(kind, DrawTarget, BackTarget, ClearColour, CheckerPatterns[pattern], VideoMemory);
  CheckerPatterns[pattern] = ~CheckerPatterns[pattern];
}

}  // namespace

void EffectMode2() {
  WaitRetrace();
  InterlacedCopy(DrawTarget, VideoMemory);
}

void EffectMode4() {
  WaitRetrace();
  InterlacedShowRestore(DrawTarget, BackTarget, VideoMemory);
}

void EffectMode5() { PlainCopy(); }

void EffectMode6() { ShowAndClearScreen(); }

void EffectMode8() {
  WaitRetrace();
  InterlacedShowClear(DrawTarget, ClearColour, VideoMemory);
}

void EffectMode9() {
  PlainCopy();
  DimScreen(Screen);
}

void EffectMode10() {
  PlainCopy();
  DimInterlaced(DrawTarget);
}

void EffectMode11() {
  DimScreen(Screen);
  CopyWhole(BackBuffer, VideoMemory);
  WaitRetrace();
  OverlayNonZero(Screen, VideoMemory);
}

void EffectMode12() {
  WaitRetrace();
  Pixelate(Screen, VideoMemory);
}

void EffectMode13() {
  WaitRetrace();
  Pixelate(Screen, VideoMemory);
  std::memset(Screen, 0, FullBufferSize);
}

void EffectMode14() {
  PlainCopy();
  Smooth(DrawTarget);
}

void EffectMode15() {
  PlainCopy();
  SmoothInterlaced(DrawTarget);
}

void EffectMode16() { Checker(CheckerKind::Mask, 0); }

void EffectMode17() { Checker(CheckerKind::Clear, 1); }

void EffectMode18() { Checker(CheckerKind::Restore, 2); }

void EffectMode19() {
  Smooth(DrawTarget);
  PlainCopy();
}

void EffectMode20() {
  Smooth(DrawTarget);
  ShowAndClearScreen();
}

void EffectMode21() {
  WaitRetrace();
  SmoothOver(DrawTarget, VideoMemory);
  CopyWhole(BackBuffer, Screen);
}

void EffectMode22() {
  WaitRetrace();
  Jitter(Screen, VideoMemory);
}

void EffectMode23() {
  WaitRetrace();
  Jitter(Screen, VideoMemory);
  std::memset(Screen, ClearColour, FullBufferSize);
}

void EffectMode24() {
  WaitRetrace();
  Jitter(Screen, VideoMemory);
  CopyWhole(BackBuffer, Screen);
}

void EffectMode25() {
  Smooth(DrawTarget);
  ZoomFrame(DrawTarget, BackTarget);
  std::swap(DrawTarget, BackTarget);
  WaitRetrace();
  CopyWhole(BackTarget, VideoMemory);
}

void EffectMode26() {
  SmoothDim(DrawTarget);
  PlainCopy();
}

void EffectMode27() {
  WaitRetrace();
  MixFrame(Screen, BackBuffer, EffectMixTable(), VideoMemory);
}

void EffectMode28() {
  WaitRetrace();
  Diamonds(Screen, VideoMemory, false, ClearColour);
}

void EffectMode29() {
  WaitRetrace();
  Diamonds(Screen, VideoMemory, true, ClearColour);
}
