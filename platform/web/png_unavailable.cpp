// The web edition writes no PNG files (its pictures are on the page; shots,
// recordings and screenshots are the native program's): the writer says so.
#include "platform/outputs/png_writer.h"

namespace {

bool Unavailable(const std::string& path, std::string* error) {
  if (error) *error = path + ": PNG files are written by the native program, not the web edition";
  return false;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t*, int, int, const uint8_t*, std::string* error) {
  return Unavailable(path, error);
}

bool WriteRgbPng(const std::string& path, const uint8_t*, int, int, std::string* error) {
  return Unavailable(path, error);
}
