/*
 * Brings the graphics state up before a test and closes it afterwards, and supplies noise, copies
 * and PNG dumps of the buffers. The fixed random seed comes first, so whatever draws on it later
 * in the set-up or the test repeats from run to run.
 */
#include "support/graphics_fixture.h"

#include <filesystem>

#include "data/memory.h"
#include "platform/outputs/png_writer.h"
#include "video/effects.h"
#include "video/palette.h"
#include "video/screen.h"

void GraphicsTest::SetUp() {
  SeedRandom(12345);
  PrepareGraphics();
  ASSERT_TRUE(InitGraphics(3));
  SetRetraceWait(false);
  SetOutputMode(1);
  InitEffects();
  InitDimTable();
}

void GraphicsTest::TearDown() {
  SetOutputMode(1);
  CloseGraphics();
}

void FillNoise(uint8_t* buffer, uint32_t seed, uint8_t lowest) {
  uint32_t s = seed * 2654435761u + 1;
  for (uint32_t p = 0; p < 65280; ++p) {
    s = s * 1664525u + 1013904223u;
    uint8_t v = static_cast<uint8_t>(s >> 24);
    // Bytes below lowest are lifted by it: with lowest 16, a 5 becomes 21 and a 16 stays.
    buffer[p] = v < lowest ? static_cast<uint8_t>(v + lowest) : v;
  }
}

std::vector<uint8_t> Snapshot(const uint8_t* buffer, uint32_t size) {
  return std::vector<uint8_t>(buffer, buffer + size);
}

void SaveFrameIn(const std::string& base, const std::string& name, const uint8_t* pixels,
                 const uint8_t* palette6) {
  uint8_t grey[768];
  if (palette6 == nullptr) {
    // Dividing by 4 brings the ramp into the 6-bit range, 255 becoming 63.
    for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = static_cast<uint8_t>(i / 4);
    palette6 = grey;
  }
  const std::filesystem::path dir = std::filesystem::path(base) / "images";
  std::filesystem::create_directories(dir);
  WriteIndexedPng((dir / (name + ".png")).string(), pixels, 320, 200, palette6);
}
