// The effect output modes: their tables, their set-up and the routine
// ShowFrame runs for each of the modes 2 to 29 (modes 3 and 7 are plain ones
// of screen.cpp).
#pragma once
#include <cstdint>

// One bit shared by the interlaced modes 2, 4, 8, 10 and 15; each toggles it
// after its frame.
extern uint8_t InterlaceParity;
// One bit of the checker copies (modes 16, 17, 18), toggled before every row.
extern uint8_t CheckerRowParity;
// The AND patterns of modes 16, 17 and 18 (bytes FF 00 FF 00 in memory at the
// start), each inverted after every frame of its mode.
extern uint32_t CheckerPatterns[3];
constexpr uint32_t CheckerStartPattern = 0x00FF00FFu;

// Source offsets of the jitter, picked by RandomTable values 0..8.
extern const int16_t JitterOffsets[9];
constexpr int RandomTableSize = 1024;
extern uint8_t RandomTable[RandomTableSize];  // values 0..8
// [0]: its low ten bits are where the next jitter frame starts in RandomTable.
extern uint16_t JitterSeeds[2];

// The zoom of mode 25: source column per destination column, and the source
// row offset (row * 320) per destination row, held in both 16-bit halves.
extern uint16_t ZoomColumns[320];
extern uint32_t ZoomRows[200];

// The block grid of the pixelating modes 12 and 13.
extern uint16_t PixelColumns;
extern uint16_t PixelRows;

// Draws the jitter table and seeds, builds the zoom tables with border 15,
// sets the pixel grid to 320 by 200, the interlace and checker state to their
// start values and the mixing table of mode 27 to the identity.
void InitEffects();

// Stretches the inner region border..319-border, border..199-border over the
// whole screen. Entries that would fall outside the screen (a border below 0
// or above the middle) are held at its edge.
void BuildZoomTables(int16_t border);

// Accepts 5, 10, 20, 40, 80, 160 and 320 block columns; ignores other counts.
void SetPixelation(uint16_t columns);

// The 256x256 mixing table of mode 27, [Screen pixel * 256 + BackBuffer pixel].
// nullptr selects the identity table (entry (r, c) = c), the start value.
void SetEffectMixTable(const uint8_t* table);
const uint8_t* EffectMixTable();
extern const uint8_t* const IdentityMixTable;

// The output routines of the effect modes.
void OutputInterlacedCopy();   // wait; interlaced copy from DrawTarget
void OutputInterlacedShowRestore();   // mode 3 on the interlaced rows
void OutputWaitCopyTwin();   // as mode 1
void OutputShowClearTwin();   // as mode 7
void OutputInterlacedShowClear();   // mode 7 on the interlaced rows of DrawTarget
void OutputCopyThenDim();   // mode 1, then DimScreen
void OutputCopyThenDimInterlaced();  // mode 1, then DimInterlaced
void OutputOverDimmedBackground();  // dim, background, non-zero Screen pixels over it
void OutputPixelate();  // wait; pixelate
void OutputPixelateClear();  // wait; pixelate; clear Screen to 0
void OutputCopyThenSmooth();  // mode 1, then Smooth
void OutputCopyThenSmoothInterlaced();  // mode 1, then SmoothInterlaced
void OutputCheckerCopy();  // checker copy
void OutputCheckerCopyClear();  // checker copy, clearing DrawTarget
void OutputCheckerRestore();  // checker restore of DrawTarget from BackTarget
void OutputSmoothThenCopy();  // Smooth, then mode 1
void OutputSmoothThenShowClear();  // Smooth, then mode 7
void OutputSmoothedOverRestore();  // smoothed non-zero pixels over the screen; restore
void OutputJitter();  // wait; jitter
void OutputJitterClear();  // wait; jitter; clear Screen
void OutputJitterRestore();  // wait; jitter; restore Screen from BackBuffer
void OutputZoomFeedback();  // smoothed zoom feedback, swapping the targets
void OutputDimSmoothThenCopy();  // dimmed in-place smoothing, then mode 1
void OutputMix();  // mixing of Screen and BackBuffer
void OutputDiamonds();  // wait; diamonds
void OutputDiamondsClear();  // wait; diamonds, clearing the sampled pixels
