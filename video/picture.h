// Full-screen pictures (".IMG") and transparency tables (".TRN").
#pragma once
#include <cstdint>
#include <string_view>

#include "video/palette.h"

// A transparency table: 256 rows of 256 bytes in one block, entry (row r,
// column c) at r * 256 + c; the row is the colour already on the screen, the
// column the colour or shade drawn. Row 0 is the identity.
using TranspTable = uint8_t*;
constexpr uint32_t TranspTableRequest = 65535;  // the block request; 65536 bytes result
constexpr uint32_t PicturePixels = 64000;

// Reads a picture: its palette (each byte cut to 6 bits) and 320x200 pixels.
// False for a missing entry or a wrong magic (nothing written then).
bool LoadPicture(std::string_view name, uint8_t* pixels, Palette& palette);

// Allocates the table's block and reads a transparency file into it. False
// for a missing entry, no memory, or a wrong magic (the block then stays
// allocated and the pointer set).
bool LoadTranspTable(TranspTable& table, std::string_view name);
void FreeTranspTable(TranspTable& table);
