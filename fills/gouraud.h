// Triangle fills that interpolate a value (colour or shade, 0..255) given at
// each vertex (its s), in 8.8 fixed point along edges and rows. Results as the flat
// fills (fills/flat.h).
#pragma once
#include <cstdint>

#include "fills/vertex.h"

// Writes the interpolated value itself as the colour index.
bool FillGouraud(const FillVertex& a, const FillVertex& b, const FillVertex& c);

// pixel = shadeTable[mixTable[screen][s]][s] with s interpolated; mixTable is a
// transparency table, shadeTable a light set.
bool FillGouraudMix(const FillVertex& a, const FillVertex& b, const FillVertex& c, const uint8_t* mixTable,
                    const uint8_t* shadeTable);
