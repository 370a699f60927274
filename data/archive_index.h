// A bounds-checked reading of a whole archive image in memory, for the
// archive tool and the tests (the demo itself reads through archive.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct IndexedEntry {
  std::string name;        // plain name as stored (unscrambled)
  uint32_t plainLength = 0;
  uint32_t storedLength = 0;
  bool packed = false;
  uint32_t dataOffset = 0;  // offset of the entry's data in the image
  uint32_t dataLength = 0;  // bytes of data present in the image
};

// False with a message when the image is not an archive or its chain of
// headers is damaged.
bool IndexArchive(const std::vector<uint8_t>& image, std::vector<IndexedEntry>& out, std::string& error);

// The plain bytes of one entry; false with a message when its data is cut short.
bool ExtractEntry(const std::vector<uint8_t>& image, const IndexedEntry& e, std::vector<uint8_t>& out,
                  std::string& error);
