/*
 * Turns frames held in memory into PNG files through libpng. Both public functions choose the
 * colour type and the bytes per row, the indexed one also widening its palette, and hand over to
 * WriteRows. There libpng writes to an OutputFile's stream; an error while writing jumps back to
 * the setjmp and marks the file failed, so that Commit returns a message instead of renaming.
 */
#include "platform/outputs/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>

#include "platform/outputs/output_file.h"

namespace {

// libpng's own handlers print every error and warning; ours only stop.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Runs after a jump as well as after a whole picture, and before Commit closes the stream libpng
  // was given.
  ~PngWrite() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

// Writes rows through libpng into a temporary file and renames it (see
// OutputFile), so a failed write never leaves a PNG under the name.
bool WriteRows(const std::string& path, int width, int height, int colourType, const png_color* palette,
               int paletteSize, const uint8_t* data, int rowBytes, std::string* error) {
  std::string message;
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return false;
  };
  if (width <= 0 || height <= 0) return fail("cannot write " + path + ": no picture");
  OutputFile out;
  if (!out.Open(path, message)) return fail(message);
  // Stays false when PngError jumps out early; volatile keeps its value defined after the jump.
  volatile bool ok = false;
  {
    PngWrite w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (w.png) w.info = png_create_info_struct(w.png);
    // Returning here destroys out, which removes the temporary file.
    if (!w.png || !w.info) return fail("cannot write " + path + ": out of memory");
    if (setjmp(png_jmpbuf(w.png))) {
      out.MarkFailed();
    } else {
      // MarkFailed takes the reason from errno, so one left by earlier work must not be blamed for
      // this write.
      errno = 0;
      png_init_io(w.png, out.Stream());
      png_set_compression_level(w.png, 3);
      png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                   colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      if (palette) png_set_PLTE(w.png, w.info, palette, paletteSize);
      png_write_info(w.png, w.info);
      for (int y = 0; y < height; ++y)
        png_write_row(w.png, const_cast<png_bytep>(data + static_cast<std::size_t>(y) * rowBytes));
      png_write_end(w.png, nullptr);
      ok = true;
    }
  }
  if (!ok) out.MarkFailed();
  if (!out.Commit(message)) return fail(message);
  return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const uint8_t* palette6, std::string* error) {
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].red = Expand6(palette6[3 * i]);
    colours[i].green = Expand6(palette6[3 * i + 1]);
    colours[i].blue = Expand6(palette6[3 * i + 2]);
  }
  return WriteRows(path, width, height, PNG_COLOR_TYPE_PALETTE, colours, 256, pixels, width, error);
}

bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height, std::string* error) {
  // No padding between rows: a width of 320 gives 960 bytes each.
  return WriteRows(path, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0, rgb, width * 3, error);
}
