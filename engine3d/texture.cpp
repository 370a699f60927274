/*
 * Loads textures and light sets from archive entries into blocks of TableBytes. Each loader checks
 * the magic before reading the table and sets the caller's handle only on success, giving back
 * entry and block on failure. The caller then owns the block until the matching Free call.
 */
#include "engine3d/texture.h"

#include <cstring>
#include <string>

#include "data/archive.h"
#include "data/memory.h"

namespace {

std::string EntryName(std::string_view name, const char* extension) {
  std::string entry(name);
  if (entry.find('.') == std::string::npos) entry += extension;
  return entry;
}

}  // namespace

bool LoadTexture(std::string_view name, Texture& texture, Palette& palette) {
  ArchiveFile f;
  if (OpenEntry(f, EntryName(name, ".TEX")) != EntryOpened) return false;
  // Zeroed, so a short read cannot match on leftover bytes.
  uint8_t magic[3] = {};
  ReadEntry(f, magic, sizeof magic);
  if (std::memcmp(magic, "TEX", 3) != 0) {
    CloseEntry(f);
    return false;
  }
  uint8_t* block = nullptr;
  if (!GetBlock(block, TableBytes)) {
    CloseEntry(f);
    return false;
  }
  ReadEntry(f, block, TableBytes - 1);
  // This read steps over the last texel, so that the palette read starts at the right byte;
  // block[65535] is not written.
  uint8_t dropped;
  ReadEntry(f, &dropped, 1);
  ReadEntry(f, palette.bytes, sizeof palette.bytes);
  CloseEntry(f);
  texture = block;
  return true;
}

void FreeTexture(Texture& texture) { FreeBlock(texture, TableBytes); }

bool LoadLightSet(LightSet& lightSet, std::string_view name) {
  uint8_t* block = nullptr;
  if (!GetBlock(block, TableBytes)) return false;
  ArchiveFile f;
  if (OpenEntry(f, EntryName(name, ".LGT")) != EntryOpened) {
    FreeBlock(block, TableBytes);
    return false;
  }
  uint8_t magic[5] = {};
  ReadEntry(f, magic, sizeof magic);
  if (std::memcmp(magic, "LIGHT", 5) != 0) {
    CloseEntry(f);
    FreeBlock(block, TableBytes);
    return false;
  }
  ReadEntry(f, block, TableBytes - 1);
  CloseEntry(f);
  lightSet = block;
  return true;
}

void FreeLightSet(LightSet& lightSet) { FreeBlock(lightSet, TableBytes); }
