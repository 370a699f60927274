// Triangle fills that interpolate nothing along a row: of each corner
// (fills/vertex.h) they read x and y alone.
//
// Every fill writes into DrawTarget (320 bytes per row), clips against ClipRect
// and returns true when the triangle passed the set-up tests and its rows were
// processed (whether or not a pixel showed), false when it was rejected.
// Tables are 256x256-byte blocks, entry [row][column] at byte row*256 + column.
#pragma once
#include <cstdint>

#include "fills/vertex.h"

// One colour (the low byte of colour).
bool FillFlat(const FillVertex& a, const FillVertex& b, const FillVertex& c, int16_t colour);

// pixel = shadeTable[mixTable[screen][shade]][shade]; mixTable is a
// transparency table, shadeTable a light set. Only the low byte of shade counts.
bool FillFlatMix(const FillVertex& a, const FillVertex& b, const FillVertex& c, int16_t shade,
                 const uint8_t* mixTable, const uint8_t* shadeTable);
