// tarvemod OUT.MOD: composes the demo's music and writes the module file.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "composition.h"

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
  const std::filesystem::path path = argv[1];
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "tarvemod: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::fprintf(stderr, "tarvemod: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("tarvemod: %zu bytes written to %s\n", bytes.size(), path.c_str());
  return 0;
}
