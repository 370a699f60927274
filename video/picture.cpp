/*
 * Reads pictures and transparency tables from archive entries, checking the magic before the data
 * is read and closing the entry on every path once it is open.
 */
#include "video/picture.h"

#include <cstring>
#include <string>

#include "data/archive.h"
#include "data/memory.h"

namespace {

// A name with a dot anywhere in it is used as given.
std::string WithExtension(std::string_view name, const char* extension) {
  std::string full(name);
  if (full.find('.') == std::string::npos) full += extension;
  return full;
}

}  // namespace

bool LoadPicture(std::string_view name, uint8_t* pixels, Palette& palette) {
  ArchiveFile f;
  if (OpenEntry(f, WithExtension(name, ".IMG")) != EntryOpened) return false;
  char magic[3] = {};
  ReadEntry(f, magic, sizeof magic);
  if (std::memcmp(magic, "IMG", 3) != 0) {
    CloseEntry(f);
    return false;
  }
  ReadEntry(f, palette.bytes, sizeof palette.bytes);
  // A byte of 0xFF, for example, becomes 63, the top of the 6-bit range.
  for (uint8_t& b : palette.bytes) b &= 0x3F;
  ReadEntry(f, pixels, static_cast<uint16_t>(PicturePixels));
  CloseEntry(f);
  return true;
}

bool LoadTranspTable(TranspTable& table, std::string_view name) {
  ArchiveFile f;
  if (OpenEntry(f, WithExtension(name, ".TRN")) != EntryOpened) return false;
  if (!GetBlock(table, TranspTableRequest)) {
    CloseEntry(f);
    return false;
  }
  // The last entry (row 255, column 255) is not in the file.
  table[TranspTableRequest] = 0;
  char magic[12] = {};
  ReadEntry(f, magic, sizeof magic);
  if (std::memcmp(magic, "TRANSPARENCY", 12) != 0) {
    CloseEntry(f);
    return false;
  }
  ReadEntry(f, table, static_cast<uint16_t>(TranspTableRequest));
  CloseEntry(f);
  // Replaces whatever the file held in row 0, so a colour drawn over screen colour 0 comes out
  // unchanged.
  for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c);
  return true;
}

void FreeTranspTable(TranspTable& table) { FreeBlock(table, TranspTableRequest); }
