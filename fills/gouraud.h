// Triangle fills that interpolate a value (colour or shade, 0..255) given at
// each vertex, in 8.8 fixed point along edges and rows. Results as the flat
// fills (fills/flat.h).
#pragma once
#include <cstdint>

// Writes the interpolated value itself as the colour index.
bool FillGouraud(int16_t x1, int16_t y1, int16_t c1, int16_t x2, int16_t y2, int16_t c2,
                 int16_t x3, int16_t y3, int16_t c3);

// pixel = shadeTable[mixTable[screen][s]][s] with s interpolated; mixTable is a
// transparency table, shadeTable a light set.
bool FillGouraudMix(int16_t x1, int16_t y1, int16_t c1, int16_t x2, int16_t y2, int16_t c2,
                    int16_t x3, int16_t y3, int16_t c3,
                    const uint8_t* mixTable, const uint8_t* shadeTable);
