// The display: the visible screen, the two off-screen buffers, the draw
// target, the retrace wait with its palette upload, and the output of a
// finished frame through the current output mode.
#include "video/screen.h"

#include <cstring>

#include "data/memory.h"
#include "platform/host.h"
#include "platform/report.h"
#include "video/draw_probe.h"
#include "video/effects.h"
#include "video/output_modes.h"
#include "video/palette.h"

namespace {

// The visible screen: a 64 KB window of which the first 64000 bytes are shown.
alignas(16) uint8_t videoWindow[65536];

enum class BufferClass { None, One, Two };

// The buffers a mode needs: Screen alone, or Screen and BackBuffer.
BufferClass ClassOf(uint8_t mode) {
  using namespace Output;
  switch (mode) {
    case WaitCopy: case InterlacedCopy: case WaitCopyTwin: case ShowClearTwin: case ShowClear:
    case InterlacedShowClear: case CopyThenDim: case CopyThenDimInterlaced: case Pixelate: case PixelateClear:
    case CopyThenSmooth: case CopyThenSmoothInterlaced: case CheckerCopy: case CheckerCopyClear:
    case SmoothThenCopy: case SmoothThenShowClear: case Jitter: case JitterClear: case DimSmoothThenCopy:
    case Diamonds: case DiamondsClear:
      return BufferClass::One;
    case ShowRestore: case InterlacedShowRestore: case OverDimmedBackground: case CheckerRestore:
    case SmoothedOverRestore: case JitterRestore: case ZoomFeedback: case Mix:
      return BufferClass::Two;
    // Mode 0 and numbers from 30 up allocate nothing. If nothing was allocated earlier, Screen
    // still names the visible screen, and the wait and copy that ShowFrame runs for an unknown
    // mode then has nothing to copy.
    default:
      return BufferClass::None;
  }
}

// Tells whether Screen owns a block. The pointer alone cannot, since without a block it names
// videoWindow, which must not go to FreeBlock.
bool screenAllocated = false;
bool backAllocated = false;
uint8_t* savedDrawTarget = nullptr;  // while in the zoom feedback
uint8_t* savedBackTarget = nullptr;
// Set while an output routine runs, so that WaitRetrace inside it leaves the presenting to
// ShowFrame.
bool inShowFrame = false;

// Copies a whole buffer; the references may name the same buffer.
void CopyBuffer(uint8_t* dest, const uint8_t* src) {
  // memcpy may not be given overlapping memory, and equal pointers need no work.
  if (dest != src) std::memcpy(dest, src, FullBufferSize);
}

// Hands the visible screen to the host, never faster than its refresh.
void PresentVisible() {
  Host& host = TheHost();
  // This test does not look at RetraceWait, so frames are held to the refresh even when
  // WaitRetrace does not wait.
  if (!host.RefreshSincePresent()) {
    ReportWaitBegins();
    host.WaitRefresh();
    ReportWaitEnds();
  }
  host.Present(VideoMemory, DisplayPalette.bytes);
}

}  // namespace

uint8_t* VideoMemory = videoWindow;
uint8_t* Screen = videoWindow;
uint8_t* BackBuffer = videoWindow;
uint8_t* DrawTarget = videoWindow;
uint8_t* BackTarget = videoWindow;

uint16_t RowOffset[200] = {};
// 65280 still fits in 16 bits; a full 65536 would wrap to 0.
uint16_t BufferSize = static_cast<uint16_t>(FullBufferSize);
uint8_t OutputMode = 0;
uint32_t FrameCounter = 0;
uint8_t ClearColour = 0;
bool RetraceWait = true;

namespace {
// RowOffset is usable before InitGraphics (module tests draw without it).
struct RowOffsetInit {
  RowOffsetInit() {
    for (int y = 0; y < 200; ++y) RowOffset[y] = static_cast<uint16_t>(y * 320);
  }
} rowOffsetInit;
}  // namespace

void CopyScreenToVideo() { CopyBuffer(VideoMemory, Screen); }

void OutputWaitOnly() { WaitRetrace(); }

void OutputWaitCopy() {
  WaitRetrace();
  CopyScreenToVideo();
}

// Per 32-bit unit: VideoMemory := DrawTarget, then DrawTarget := BackTarget.
// Done as two whole copies; with the references naming whole buffers this
// gives the same bytes whichever of them coincide.
void OutputShowRestore() {
  WaitRetrace();
  CopyBuffer(VideoMemory, DrawTarget);
  CopyBuffer(DrawTarget, BackTarget);
}

void OutputShowClear() {
  WaitRetrace();
  CopyBuffer(VideoMemory, Screen);
  // The clear follows the copy, otherwise the display would get the emptied buffer.
  std::memset(Screen, ClearColour, FullBufferSize);
}

// Indexed by the mode number, so the order must match Output::Mode. A mode that needs off-screen
// buffers must also have its case in ClassOf.
OutputRoutine OutputRoutines[OutputModeCount] = {
    OutputWaitOnly,                 // 0
    OutputWaitCopy,                 // 1
    OutputInterlacedCopy,           // 2
    OutputShowRestore,              // 3
    OutputInterlacedShowRestore,    // 4
    OutputWaitCopyTwin,             // 5
    OutputShowClearTwin,            // 6
    OutputShowClear,                // 7
    OutputInterlacedShowClear,      // 8
    OutputCopyThenDim,              // 9
    OutputCopyThenDimInterlaced,    // 10
    OutputOverDimmedBackground,     // 11
    OutputPixelate,                 // 12
    OutputPixelateClear,            // 13
    OutputCopyThenSmooth,           // 14
    OutputCopyThenSmoothInterlaced, // 15
    OutputCheckerCopy,              // 16
    OutputCheckerCopyClear,         // 17
    OutputCheckerRestore,           // 18
    OutputSmoothThenCopy,           // 19
    OutputSmoothThenShowClear,      // 20
    OutputSmoothedOverRestore,      // 21
    OutputJitter,                   // 22
    OutputJitterClear,              // 23
    OutputJitterRestore,            // 24
    OutputZoomFeedback,             // 25
    OutputDimSmoothThenCopy,        // 26
    OutputMix,                      // 27
    OutputDiamonds,                 // 28
    OutputDiamondsClear,            // 29
};

void PrepareGraphics() {
  // The blocks are freed while Screen and BackBuffer still name them; resetting the references
  // first would lose them. ClearColour and BufferSize are left for InitGraphics to set.
  if (screenAllocated) FreeBlock(Screen, FullBufferSize);
  if (backAllocated) FreeBlock(BackBuffer, FullBufferSize);
  screenAllocated = backAllocated = false;
  VideoMemory = Screen = BackBuffer = DrawTarget = BackTarget = videoWindow;
  savedDrawTarget = savedBackTarget = nullptr;
  OutputMode = 0;
  FrameCounter = 0;
  RetraceWait = true;
  inShowFrame = false;
}

bool HasVga() { return TheHost().OpenDisplay(); }

// Opens the display, blanks it, gets the buffers the mode needs and then selects the mode. Returns
// false without a display or with too little memory, and the output mode then stays as it was.
bool InitGraphics(uint8_t mode) {
  if (!HasVga()) return false;
  for (int y = 0; y < 200; ++y) RowOffset[y] = static_cast<uint16_t>(y * 320);
  ClearColour = 0;
  std::memset(videoWindow, 0, sizeof videoWindow);  // setting the mode clears the screen
  BufferSize = static_cast<uint16_t>(FullBufferSize);
  const BufferClass cls = ClassOf(mode);
  if (cls == BufferClass::One || cls == BufferClass::Two) {
    const uint32_t needed = cls == BufferClass::Two ? 2 * FullBufferSize : FullBufferSize;
    // Two buffers make 130560 bytes, tested up front so that a shortage shows before the block for
    // Screen is taken.
    if (FreeMemory() < needed) return false;
    // A later call reuses the block it already has and only clears it.
    if (!screenAllocated) {
      if (!GetBlock(Screen, FullBufferSize)) return false;
      screenAllocated = true;
    }
    std::memset(Screen, ClearColour, FullBufferSize);
    if (cls == BufferClass::Two) {
      if (!backAllocated) {
        if (!GetBlock(BackBuffer, FullBufferSize)) return false;
        backAllocated = true;
      }
      std::memset(BackBuffer, ClearColour, FullBufferSize);
      BackTarget = BackBuffer;
    }
  }
  // Comes after the allocation, because it points DrawTarget at whatever Screen names at that
  // moment.
  SetOutputMode(mode);
  return true;
}

void CloseGraphics() {
  TheHost().CloseDisplay();
  if (screenAllocated) FreeBlock(Screen, FullBufferSize);
  if (backAllocated) FreeBlock(BackBuffer, FullBufferSize);
  screenAllocated = backAllocated = false;
  // Back to the static window, so drawing after the close still has memory to land in.
  Screen = BackBuffer = DrawTarget = BackTarget = VideoMemory;
  savedDrawTarget = savedBackTarget = nullptr;
}

void SetOutputMode(uint8_t mode) {
  Probe2D(Draw2D::OutputMode, mode);
  // The zoom mode swaps the two targets at every frame, so after an odd number of frames they are
  // reversed, and the saved pair undoes that. DrawTarget is set again below, so the lasting effect
  // is on BackTarget. Selecting the zoom mode again while in it restores the pair first and then
  // saves it anew.
  if (OutputMode == Output::ZoomFeedback && savedDrawTarget && savedBackTarget) {
    DrawTarget = savedDrawTarget;
    BackTarget = savedBackTarget;
  }
  OutputMode = mode;
  if (mode == Output::ZoomFeedback) {
    savedDrawTarget = DrawTarget;
    savedBackTarget = BackTarget;
  }
  DrawTarget = mode == Output::WaitOnly ? VideoMemory : Screen;
}

uint8_t GetOutputMode() { return OutputMode; }

uint16_t ShowFrame() {
  inShowFrame = true;
  OutputRoutine routine = OutputMode < OutputModeCount ? OutputRoutines[OutputMode] : nullptr;
  if (!routine) routine = OutputWaitCopy;
  routine();
  inShowFrame = false;
  ++FrameCounter;
  PresentVisible();
  ReportFrameShown();
  return 1;
}

uint16_t ResetFrameCounter() {
  FrameCounter = 0;
  return 1;
}

// Uploads the pending palette after the wait and before presenting, so new colours apply to the
// image being shown. The upload happens with RetraceWait off too, which the fades rely on because
// they hand over local palettes. Outside ShowFrame it also presents VideoMemory, and so each step
// of a fade becomes visible.
void WaitRetrace() {
  ReportWaitBegins();
  if (RetraceWait) TheHost().WaitRefresh();
  ReportWaitEnds();
  if (PalettePending()) UploadPendingPalette();
  if (!inShowFrame) PresentVisible();
}

void SetRetraceWait(bool on) { RetraceWait = on; }
void SetClearColour(uint8_t colour) { ClearColour = colour; }
uint8_t GetClearColour() { return ClearColour; }
