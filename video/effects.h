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
void EffectMode2();   // wait; interlaced copy from DrawTarget
void EffectMode4();   // mode 3 on the interlaced rows
void EffectMode5();   // as mode 1
void EffectMode6();   // as mode 7
void EffectMode8();   // mode 7 on the interlaced rows of DrawTarget
void EffectMode9();   // mode 1, then DimScreen
void EffectMode10();  // mode 1, then DimInterlaced
void EffectMode11();  // dim, background, non-zero Screen pixels over it
void EffectMode12();  // wait; pixelate
void EffectMode13();  // wait; pixelate; clear Screen to 0
void EffectMode14();  // mode 1, then Smooth
void EffectMode15();  // mode 1, then SmoothInterlaced
void EffectMode16();  // checker copy
void EffectMode17();  // checker copy, clearing DrawTarget
void EffectMode18();  // checker restore of DrawTarget from BackTarget
void EffectMode19();  // Smooth, then mode 1
void EffectMode20();  // Smooth, then mode 7
void EffectMode21();  // smoothed non-zero pixels over the screen; restore
void EffectMode22();  // wait; jitter
void EffectMode23();  // wait; jitter; clear Screen
void EffectMode24();  // wait; jitter; restore Screen from BackBuffer
void EffectMode25();  // smoothed zoom feedback, swapping the targets
void EffectMode26();  // dimmed in-place smoothing, then mode 1
void EffectMode27();  // mixing of Screen and BackBuffer
void EffectMode28();  // wait; diamonds
void EffectMode29();  // wait; diamonds, clearing the sampled pixels
