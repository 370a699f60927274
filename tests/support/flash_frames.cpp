/*
 * Builds frames by writing palette entries and pixel indices, copies them into sequences of
 * refreshes, and runs such a sequence through a fresh analyser. Pixels hold palette indices, so
 * Flat sets only colours and WithRect then marks its area with index 1.
 */
#include "support/flash_frames.h"

namespace {

void SetColour(TestFrame& f, int index, Rgb c) {
  f.palette[static_cast<std::size_t>(3 * index)] = c.r;
  f.palette[static_cast<std::size_t>(3 * index + 1)] = c.g;
  f.palette[static_cast<std::size_t>(3 * index + 2)] = c.b;
}

}  // namespace

TestFrame Flat(Rgb c) {
  TestFrame f;
  SetColour(f, 0, c);
  SetColour(f, 1, {63, 63, 63});
  return f;
}

TestFrame WithRect(Rgb base, Rgb inside, int x, int y, int w, int h) {
  TestFrame f = Flat(base);
  SetColour(f, 1, inside);
  // Clipped at the right and bottom only, so x and y must not be negative.
  for (int row = y; row < y + h && row < flash::ScreenHeight; ++row)
    for (int col = x; col < x + w && col < flash::ScreenWidth; ++col)
      f.pixels[static_cast<std::size_t>(row * flash::ScreenWidth + col)] = 1;
  return f;
}

std::vector<TestFrame> Pulses(const TestFrame& base, const TestFrame& pulse, const std::vector<int>& starts,
                              int length, int total) {
  std::vector<TestFrame> out(static_cast<std::size_t>(total), base);
  // A pulse that starts near the end is cut off at total.
  for (int s : starts)
    for (int i = s; i < s + length && i < total; ++i) out[static_cast<std::size_t>(i)] = pulse;
  return out;
}

std::vector<int> Every(int period, int first, int total) {
  std::vector<int> out;
  // Every(10, 5, 30) gives 5, 15 and 25; the period must be positive for the loop to end.
  for (int i = first; i < total; i += period) out.push_back(i);
  return out;
}

flash::PartFlashes Analyse(const std::vector<TestFrame>& frames) {
  flash::FlashAnalyser a;
  for (const TestFrame& f : frames) a.Refresh(f.pixels.data(), f.palette.data());
  return a.Summary({}).at(0);
}
