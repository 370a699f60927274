/*
 * Writes 8-bit PNG files through libpng, either indexed with a 256-colour palette or as RGB
 * triples. The two public functions only choose the colour type, palette and row stride; one
 * shared routine does the writing and reports success as a bool. Rows are read straight from the
 * caller's buffer, so it must hold height full rows with no padding.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace {

struct PngFile {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngFile() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

// Writes rows through libpng into path + ".tmp", then renames it, so a failed
// write never leaves a half-written PNG behind.
bool WriteRows(const std::string& path, int width, int height, int colourType,
               const png_color* palette, int paletteSize, const uint8_t* data, int rowBytes) {
  if (width <= 0 || height <= 0) return false;
  const std::string tmp = path + ".tmp";
  // Volatile because it is changed after setjmp: a plain local would have no certain value once
  // libpng had jumped back.
  volatile bool ok = false;
  {
    PngFile f;
    f.file = std::fopen(tmp.c_str(), "wb");
    if (!f.file) return false;
    f.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!f.png) return false;
    f.info = png_create_info_struct(f.png);
    if (!f.info) return false;
    // libpng reports an error by jumping back to here, where setjmp then returns non-zero. PngFile
    // is built before this point, so its destructor still frees the libpng structures.
    if (setjmp(png_jmpbuf(f.png))) {
      ok = false;
    } else {
      png_init_io(f.png, f.file);
      png_set_compression_level(f.png, 3);
      png_set_IHDR(f.png, f.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                   colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      if (palette) png_set_PLTE(f.png, f.info, palette, paletteSize);
      png_write_info(f.png, f.info);
      for (int y = 0; y < height; ++y)
        png_write_row(f.png, const_cast<png_bytep>(data + static_cast<std::size_t>(y) * rowBytes));
      png_write_end(f.png, nullptr);
      ok = true;
    }
    // Closing flushes the last buffered bytes, so a full disk may show only now. It must come
    // before the rename.
    if (f.file && std::fclose(f.file) != 0) ok = false;
    f.file = nullptr;
  }
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t* palette6) {
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].red = Expand6(palette6[3 * i]);
    colours[i].green = Expand6(palette6[3 * i + 1]);
    colours[i].blue = Expand6(palette6[3 * i + 2]);
  }
  return WriteRows(path, width, height, PNG_COLOR_TYPE_PALETTE, colours, 256, pixels, width);
}

bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height) {
  return WriteRows(path, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0, rgb, width * 3);
}
