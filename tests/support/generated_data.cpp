#include "support/generated_data.h"

#include <fstream>

#include "data/archive_index.h"

bool LoadArchiveEntries(const std::string& archive, std::map<std::string, std::vector<uint8_t>>& out) {
  std::ifstream f(archive, std::ios::binary);
  if (!f) return false;
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<IndexedEntry> index;
  std::string error;
  if (!IndexArchive(image, index, error)) return false;
  for (const IndexedEntry& e : index) {
    std::vector<uint8_t> bytes;
    if (!ExtractEntry(image, e, bytes, error)) return false;
    out[e.name] = std::move(bytes);
  }
  return true;
}
