// Affine texture-mapped triangle fills. texture and envMap are 256x256 texture
// blocks (texel (u, v) at byte v*256 + u; light level (envU, envV) at byte
// envU*256 + envV), shadeTable a light set (entry [colour][shade] at byte
// colour*256 + shade). Results as the flat fills (fills/flat.h).
#pragma once
#include <cstdint>

#include "fills/vertex.h"

// texel; reads the corners' x, y, u, v
bool FillTextured(const FillVertex& a, const FillVertex& b, const FillVertex& c, const uint8_t* texture);

// shadeTable[texel][shade], one shade for the whole triangle; reads x, y, u, v
bool FillTexturedShaded(const FillVertex& a, const FillVertex& b, const FillVertex& c, int16_t shade,
                        const uint8_t* texture, const uint8_t* shadeTable);

// shadeTable[texel][s], s interpolated from the vertex shades; reads x, y, u, v, s
bool FillTexturedGouraud(const FillVertex& a, const FillVertex& b, const FillVertex& c, const uint8_t* texture,
                         const uint8_t* shadeTable);

// shadeTable[texel][envMap[envU][envV]]; reads x, y, u, v, envU, envV
bool FillTexturedEnv(const FillVertex& a, const FillVertex& b, const FillVertex& c, const uint8_t* texture,
                     const uint8_t* envMap, const uint8_t* shadeTable);
