// Affine texture-mapped triangle fills. texture and envMap are 256x256 texture
// blocks (texel (u, v) at byte v*256 + u; light level (envU, envV) at byte
// envU*256 + envV), shadeTable a light set (entry [colour][shade] at byte
// colour*256 + shade). Results as the flat fills (fills/flat.h).
#pragma once
#include <cstdint>

// texel
bool FillTextured(int16_t x1, int16_t y1, int16_t u1, int16_t v1,
                  int16_t x2, int16_t y2, int16_t u2, int16_t v2,
                  int16_t x3, int16_t y3, int16_t u3, int16_t v3,
                  const uint8_t* texture);

// shadeTable[texel][shade], one shade for the whole triangle
bool FillTexturedShaded(int16_t x1, int16_t y1, int16_t u1, int16_t v1,
                        int16_t x2, int16_t y2, int16_t u2, int16_t v2,
                        int16_t x3, int16_t y3, int16_t u3, int16_t v3,
                        int16_t shade, const uint8_t* texture, const uint8_t* shadeTable);

// shadeTable[texel][s], s interpolated from the vertex shades
bool FillTexturedGouraud(int16_t x1, int16_t y1, int16_t u1, int16_t v1, int16_t s1,
                         int16_t x2, int16_t y2, int16_t u2, int16_t v2, int16_t s2,
                         int16_t x3, int16_t y3, int16_t u3, int16_t v3, int16_t s3,
                         const uint8_t* texture, const uint8_t* shadeTable);

// shadeTable[texel][envMap[envU][envV]]
bool FillTexturedEnv(int16_t x1, int16_t y1, int16_t u1, int16_t v1, int16_t envU1, int16_t envV1,
                     int16_t x2, int16_t y2, int16_t u2, int16_t v2, int16_t envU2, int16_t envV2,
                     int16_t x3, int16_t y3, int16_t u3, int16_t v3, int16_t envU3, int16_t envV3,
                     const uint8_t* texture, const uint8_t* envMap, const uint8_t* shadeTable);
