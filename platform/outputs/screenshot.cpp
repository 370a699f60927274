// Numbered screenshots (see screenshot.h).
#include "platform/outputs/screenshot.h"

#include <cstdio>
#include <filesystem>

#include "data/printable.h"
#include "platform/outputs/png_writer.h"

bool SaveScreenshot(const std::string& dir, const uint8_t* pixels, const uint8_t* palette) {
  std::error_code ec;
  // A failure here is not reported at once: the write below then fails and says so.
  std::filesystem::create_directories(dir, ec);
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "tarve-%04d.png", n);
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    // With 0001 and 0002 taken, the picture becomes tarve-0003.png.
    if (std::filesystem::exists(path, ec)) continue;
    if (WriteIndexedPng(path.string(), pixels, 320, 200, palette)) {
      std::fprintf(stderr, "tarve: saved %s\n", Printable(path.string()).c_str());
      return true;
    }
    // A failed write ends the search, since only a taken name moves on to the next number.
    std::fprintf(stderr, "tarve: cannot write %s\n", Printable(path.string()).c_str());
    return false;
  }
  return false;
}
