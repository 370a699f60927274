// Small synthetic shows for the flash analysis and the guard: frames of one
// colour, or one colour with a rectangle of another, strung into sequences
// of refreshes with pulses at given refreshes.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/outputs/flash/flash_analyser.h"

struct Rgb {
  uint8_t r, g, b;  // 6-bit components
};

struct TestFrame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(flash::ScreenPixels, 0);
  std::vector<uint8_t> palette = std::vector<uint8_t>(flash::PaletteBytes, 0);
  bool operator==(const TestFrame&) const = default;
};

// The whole screen in colour 0 = `c`; colour 1 (unused) is white.
TestFrame Flat(Rgb c);
// `base` with the rectangle (x, y, w, h) in colour 1 = `inside`.
TestFrame WithRect(Rgb base, Rgb inside, int x, int y, int w, int h);

// `total` refreshes of `base`, with `pulse` shown for `length` refreshes
// from each refresh in `starts`.
std::vector<TestFrame> Pulses(const TestFrame& base, const TestFrame& pulse, const std::vector<int>& starts,
                              int length, int total);
// Pulses every `period` refreshes from refresh `first` to the end.
std::vector<int> Every(int period, int first, int total);

// The analysis of a sequence as one part.
flash::PartFlashes Analyse(const std::vector<TestFrame>& frames);
