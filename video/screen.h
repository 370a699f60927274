// The 320x200 256-colour display, the off-screen buffers, the draw target and
// the output of a finished frame through the current output mode.
#pragma once
#include <cstdint>

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr uint32_t VisibleBytes = 64000;
constexpr uint32_t FullBufferSize = 65280;  // 204 rows of 320; rows 200..203 spare
constexpr int OutputModeCount = 30;

// Buffer references. Before InitGraphics all of them refer to the visible
// screen (VideoMemory, 65536 bytes of which the first 64000 are shown).
extern uint8_t* VideoMemory;
extern uint8_t* Screen;
extern uint8_t* BackBuffer;
extern uint8_t* DrawTarget;
extern uint8_t* BackTarget;

extern uint16_t RowOffset[200];
extern uint16_t BufferSize;
extern uint8_t OutputMode;
extern uint32_t FrameCounter;
extern uint8_t ClearColour;
extern bool RetraceWait;

// Program start: every buffer reference at the visible screen, output mode 0.
void PrepareGraphics();
bool HasVga();
bool InitGraphics(uint8_t mode);
void CloseGraphics();
void SetOutputMode(uint8_t mode);
uint8_t GetOutputMode();
uint16_t ShowFrame();
uint16_t ResetFrameCounter();
void WaitRetrace();
void SetRetraceWait(bool on);
void SetClearColour(uint8_t colour);
uint8_t GetClearColour();

// The plain output steps, shared with the effect modes.
void CopyScreenToVideo();  // all 65280 bytes of Screen to VideoMemory

// The plain output routines.
void OutputWaitOnly();     // mode 0
void OutputWaitCopy();     // mode 1: wait; copy
void OutputShowRestore();  // mode 3: VideoMemory := DrawTarget, DrawTarget := BackTarget
void OutputShowClear();    // mode 7: VideoMemory := Screen, Screen := ClearColour

// The routine ShowFrame runs for each output mode. Modes 0, 1, 3 and 7 are the
// plain ones of screen.cpp; the effect modes are listed in its initializer.
// An empty entry, and any mode number from 30 up, means "wait; copy".
using OutputRoutine = void (*)();
extern OutputRoutine OutputRoutines[OutputModeCount];
