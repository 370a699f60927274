/*
 * Collects generated data as maps from entry name to bytes, either by unpacking an archive image
 * held in memory or by running a command and reading the files it leaves in a folder. When a
 * loader returns false, the map can already hold some of the entries.
 */
#include "support/generated_data.h"

#include <cstdlib>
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
    // A later entry of the same name replaces the earlier one.
    out[e.name] = std::move(bytes);
  }
  return true;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool RunGeneratorInto(const std::string& command, const std::string& entriesDir,
                      std::map<std::string, std::vector<uint8_t>>& entries) {
  if (std::system(command.c_str()) != 0) return false;
  // If the folder cannot be opened, the iterator starts at its end: the loop does nothing and ec
  // turns the result to false.
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(entriesDir, ec))
    entries[e.path().filename().string()] = ReadFileBytes(e.path());
  return !ec;
}

std::string GeneratedDataDir() {
  std::error_code ec;
  const std::filesystem::path dir = TARVE_BINARY_DIR;
  if (std::filesystem::exists(dir / "TARVE.DAT", ec) && std::filesystem::exists(dir / "TARVE.MOD", ec))
    return dir.string();
  return {};
}
