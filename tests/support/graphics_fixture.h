// Test fixture for the drawing and output tests: the graphics mode set with
// both off-screen buffers (no retrace waits), the effect tables and the dim
// table at their start values, plus small helpers over the 320-wide buffers.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

inline uint8_t& Px(uint8_t* buffer, int x, int y) { return buffer[y * 320 + x]; }

// Fills a whole 65280-byte buffer with a fixed pseudo-random pattern.
void FillNoise(uint8_t* buffer, uint32_t seed, uint8_t lowest = 0);
std::vector<uint8_t> Snapshot(const uint8_t* buffer, uint32_t size = 65280);

// Writes the first 64000 bytes through a palette (a grey ramp when none) to
// <dir>/images/<name>.png, for looking at the results.
void SaveFrameIn(const std::string& dir, const std::string& name, const uint8_t* pixels,
                 const uint8_t* palette6 = nullptr);
#ifdef TARVE_BINARY_DIR
inline void SaveFrame(const std::string& name, const uint8_t* pixels, const uint8_t* palette6 = nullptr) {
  SaveFrameIn(TARVE_BINARY_DIR, name, pixels, palette6);
}
#endif
