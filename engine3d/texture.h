// Textures (".TEX": 256x256 texels with their palette) and light sets
// (".LGT": shade tables). Each is one 65536-byte block of 256 rows of 256
// bytes: a texel (u, v) at byte v*256 + u; a shade entry (colour c, level s)
// at byte c*256 + s.
#pragma once
#include <cstdint>
#include <string_view>

#include "video/palette.h"

using Texture = uint8_t*;
using LightSet = uint8_t*;

constexpr uint32_t TableBytes = 65536;

// Appends ".TEX" when the name holds no "."; the palette that follows the
// texels goes into palette. The last texel (column 255 of row 255) is not
// loaded. False on a missing entry, a wrong magic or a lack of memory.
bool LoadTexture(std::string_view name, Texture& texture, Palette& palette);
void FreeTexture(Texture& texture);

// Appends ".LGT" when the name holds no "."; the table's last byte (colour
// 255 at level 255) is not loaded. Note the order: handle first.
bool LoadLightSet(LightSet& lightSet, std::string_view name);
void FreeLightSet(LightSet& lightSet);
