// tarvegen OUT.DAT [--entries DIR]: generates every entry of the demo's
// archive and writes the archive (and optionally each entry as a file).
#include <cstdio>
#include <filesystem>
#include <string>

#include "datagen.h"
#include "generate_threaded.h"
#include "platform/outputs/output_file.h"

// Through a temporary file of its own, created exclusively beside the
// output and renamed over it when whole (OutputFile).
static bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  OutputFile out;
  std::string error;
  if (!out.Open(path.string(), error)) {
    std::fprintf(stderr, "tarvegen: %s\n", error.c_str());
    return false;
  }
  out.Write(bytes.data(), bytes.size());
  if (!out.Commit(error)) {
    std::fprintf(stderr, "tarvegen: %s\n", error.c_str());
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--entries")) {
    std::fprintf(stderr, "usage: tarvegen OUT.DAT [--entries DIR]\n");
    return 2;
  }
  EntryList entries = GenerateAllOnThreads();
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
