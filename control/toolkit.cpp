/*
 * Clears the screen buffers, spreads one palette fade over many calls, and copies shrunk or
 * cropped pieces of Screen back into Screen. StartFade or StartFadeFrom fills the shared Fade
 * state; each FadeStep then blends further towards the target and passes the result to
 * SetWholePalette. There is a single state, so starting a fade replaces one in progress.
 */
#include "control/toolkit.h"

#include <algorithm>

#include "data/memory.h"
#include "fills/primitives.h"
#include "video/screen.h"
#include "video/draw_probe.h"

FadeState Fade;

namespace {

constexpr int BufferRows = FullBufferSize / ScreenWidth;  // 204, the spare rows included

// The fade range held inside the palette.
void SetRange(int16_t first, int16_t last) {
  Fade.first = std::clamp<int16_t>(first, 0, 255);
  Fade.last = std::clamp<int16_t>(last, 0, 255);
}

}  // namespace

void ClearBuffers() {
  FillBytes(BackBuffer, BufferSize, 0);
  FillBytes(Screen, BufferSize, 0);
  FillBytes(VideoMemory, BufferSize, 0);
}

void StartFade(int16_t first, int16_t last, const Palette& target) {
  SetRange(first, last);
  Fade.target = &target;
  Fade.step = 0;
  if (Fade.first <= Fade.last) ReadPalette(Fade.first, Fade.last, Fade.start);
}

void StartFadeFrom(int16_t first, int16_t last, const Palette& start, const Palette& target) {
  SetRange(first, last);
  Fade.target = &target;
  Fade.step = 0;
  Fade.start = start;
}

bool FadeStep() {
  if (Fade.step >= FadeStepCount || Fade.target == nullptr) return true;
  ++Fade.step;
  const uint16_t up = static_cast<uint16_t>(Fade.step);
  const uint16_t down = static_cast<uint16_t>(FadeStepCount - Fade.step);
  const Palette& target = *Fade.target;
  for (int i = Fade.first * 3; i < Fade.last * 3 + 3; ++i) {
    // At step 4 a component going from 0 to 60 becomes (60 * 4 + 0 * 12) >> 4 = 15; at step 16 the
    // start weighs 0 and the target is met exactly.
    const uint16_t mixed = static_cast<uint16_t>(target[i] * up + Fade.start[i] * down);
    Fade.work[i] = static_cast<uint8_t>(mixed >> 4);
  }
  SetWholePalette(Fade.work);
  return false;
}

void SetWholePalette(const Palette& p) { SetPalettePending(0, 255, p); }

void Thumbnail(int16_t x, int16_t y, uint8_t colour) {
  Probe2D(Draw2D::Thumbnail, 0, x, y, 0, 0, colour);
  // The block is clipped to the buffer; the callers keep it on the screen.
  const int c0 = std::max(0, -int{x});
  const int c1 = std::min(64, ScreenWidth - int{x});
  const int r0 = std::max(0, -int{y});
  const int r1 = std::min(40, BufferRows - int{y});
  // With y = 100, row 100 is written at r = 0 and read at r = 20, so the picture can pick up
  // pixels already shrunk.
  for (int r = r0; r < r1; ++r) {
    uint8_t* out = Screen + (y + r) * ScreenWidth + x;
    const uint8_t* in = Screen + 5 * r * ScreenWidth;
    for (int c = c0; c < c1; ++c) out[c] = in[5 * c];
  }
  FrameBox(x, y, static_cast<int16_t>(x + 64), static_cast<int16_t>(y + 40), colour);
}

void CopyCorner(int16_t x, int16_t y) {
  Probe2D(Draw2D::CopyCorner, 0, x, y, 0, 0);
  const int c0 = std::max(0, -int{x});
  const int c1 = std::min(64, ScreenWidth - int{x});
  const int r0 = std::max(0, -int{y});
  const int r1 = std::min(41, BufferRows - int{y});
  // A block wholly beside the screen gives c1 - c0 <= 0, which as an unsigned count would become
  // huge.
  if (c0 >= c1) return;
  for (int r = r0; r < r1; ++r)
    MoveBytes(Screen + r * ScreenWidth + c0, Screen + (y + r) * ScreenWidth + x + c0,
              static_cast<uint32_t>(c1 - c0));
}
