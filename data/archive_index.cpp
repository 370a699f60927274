#include "data/archive_index.h"

#include <cstring>

#include "data/archive.h"

static uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool IndexArchive(const std::vector<uint8_t>& image, std::vector<IndexedEntry>& out, std::string& error) {
  out.clear();
  if (image.size() < 3 || std::memcmp(image.data(), "BIG", 3) != 0) {
    error = "not an archive (no \"BIG\" at the start)";
    return false;
  }
  const uint64_t size = image.size();
  uint64_t pos = 3;
  while (pos < size) {
    if (size - pos < 26) {
      error = "entry header at offset " + std::to_string(pos) + " is cut short";
      return false;
    }
    const uint8_t* h = image.data() + pos;
    IndexedEntry e;
    const int n = h[0] > 12 ? 12 : h[0];
    for (int i = 0; i < n; ++i) e.name.push_back(static_cast<char>(static_cast<uint8_t>(h[1 + i] - NameScramble)));
    e.plainLength = Le32(h + 13);
    e.storedLength = Le32(h + 17);
    const uint64_t endOffset = Le32(h + 21);
    e.packed = h[25] != 0;
    e.dataOffset = static_cast<uint32_t>(pos + 26);
    if (endOffset + 1 <= pos) {
      error = "entry '" + e.name + "' has an end offset before its start";
      return false;
    }
    const uint64_t dataEnd = endOffset + 1 < size ? endOffset + 1 : size;
    e.dataLength = dataEnd > pos + 26 ? static_cast<uint32_t>(dataEnd - pos - 26) : 0;
    out.push_back(e);
    pos = endOffset + 1;
  }
  return true;
}

bool ExtractEntry(const std::vector<uint8_t>& image, const IndexedEntry& e, std::vector<uint8_t>& out,
                  std::string& error) {
  out.clear();
  const uint8_t* data = image.data() + e.dataOffset;
  if (!e.packed) {
    if (e.dataLength < e.plainLength) {
      error = "entry '" + e.name + "' is cut short";
      return false;
    }
    out.assign(data, data + e.plainLength);
    return true;
  }
  if (e.plainLength > DecodeBlockSize || e.storedLength > DecodeBlockSize || e.dataLength < e.storedLength) {
    error = "packed entry '" + e.name + "' is damaged";
    return false;
  }
  out.assign(e.plainLength, 0);
  DecodeRuns(data, e.storedLength, out.data(), e.plainLength);
  return true;
}
