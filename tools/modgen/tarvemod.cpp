// tarvemod OUT.MOD: composes the demo's music and writes the module file.
#include <cstdio>
#include <exception>
#include <string>

#include "composition.h"
#include "platform/outputs/output_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarvemod OUT.MOD\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes = modgen::TarveModule();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvemod: %s\n", e.what());
    return 1;
  }
  // Through a temporary file of its own, created exclusively beside the
  // output and renamed over it when whole.
  const std::string path = argv[1];
  OutputFile out;
  std::string error;
  if (!out.Open(path, error)) {
    std::fprintf(stderr, "tarvemod: %s\n", error.c_str());
    return 1;
  }
  out.Write(bytes.data(), bytes.size());
  if (!out.Commit(error)) {
    std::fprintf(stderr, "tarvemod: %s\n", error.c_str());
    return 1;
  }
  std::printf("tarvemod: %zu bytes written to %s\n", bytes.size(), path.c_str());
  return 0;
}
