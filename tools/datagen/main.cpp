// tarvegen OUT.DAT [--entries DIR]: generates every entry of the demo's
// archive and writes the archive (and optionally each entry as a file).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "datagen.h"

static bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--entries")) {
    std::fprintf(stderr, "usage: tarvegen OUT.DAT [--entries DIR]\n");
    return 2;
  }
  EntryList entries = GenerateAll();
  for (const ArchiveInput& e : entries) {
    if (!ValidEntryName(e.name)) {
      std::fprintf(stderr, "tarvegen: bad entry name '%s'\n", e.name.c_str());
      return 1;
    }
  }
  if (argc == 4) {
    std::filesystem::create_directories(argv[3]);
    for (const ArchiveInput& e : entries) {
      if (!WriteFile(std::filesystem::path(argv[3]) / e.name, e.data)) {
        std::fprintf(stderr, "tarvegen: cannot write %s\n", e.name.c_str());
        return 1;
      }
    }
  }
  if (!WriteFile(argv[1], BuildArchive(entries))) {
    std::fprintf(stderr, "tarvegen: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("tarvegen: %zu entries written to %s\n", entries.size(), argv[1]);
  return 0;
}
