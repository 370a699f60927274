// One-colour primitives: a clipped pixel, a line with its separate clipping
// step, clipped horizontal and vertical runs, filled and outlined boxes. All
// write into DrawTarget and clip against ClipRect, except the line pair, which
// clips against the full screen (columns 0..319, rows 0..199).
#pragma once
#include <cstdint>

struct LineEnds {
  int16_t x1, y1, x2, y2;
};

// The last line ClipLine accepted; draw it with DrawLine.
extern LineEnds ClippedLine;

void PutPixel(int16_t x, int16_t y, uint8_t colour);

// True when part of the line is on the screen; ClippedLine then holds it.
// False leaves ClippedLine unchanged.
bool ClipLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Bresenham line between two on-screen ends (callers clip with ClipLine first).
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);

void HLine(int16_t x1, int16_t y, int16_t x2, uint8_t colour);
void VLine(int16_t x, int16_t y1, int16_t y2, uint8_t colour);
void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void FrameBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
