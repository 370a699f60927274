// Test fixture for the fills and primitives: a screen-sized buffer made the
// draw target, blank everywhere, with helpers to compare what was drawn.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fills/edges.h"
#include "video/screen.h"

struct FillCanvas {
  static constexpr uint8_t Blank = 0xEE;

  FillCanvas() : pixels(FullBufferSize, Blank), saved(DrawTarget) {
    DrawTarget = pixels.data();
    for (int y = 0; y < ScreenHeight; ++y) RowOffset[y] = static_cast<uint16_t>(y * ScreenWidth);
    InitFills();
  }
  ~FillCanvas() { DrawTarget = saved; }
  FillCanvas(const FillCanvas&) = delete;
  FillCanvas& operator=(const FillCanvas&) = delete;

  uint8_t at(int x, int y) const { return pixels[y * ScreenWidth + x]; }
  void clear(uint8_t v = Blank) { pixels.assign(FullBufferSize, v); }
  int changed() const {
    int n = 0;
    for (uint8_t p : pixels) n += p != Blank;
    return n;
  }

  std::vector<uint8_t> pixels;
  uint8_t* saved;
};

// A run of pixels in one row, with the value of each (empty: only coverage).
struct RowRun {
  int y, first, last;
  std::vector<int> values = {};
};

// Empty when the canvas shows exactly the runs (with their values where
// given) and nothing else changed; otherwise a description of the first
// differences.
inline std::string CompareRuns(const FillCanvas& c, const std::vector<RowRun>& runs) {
  std::vector<int> expect(FullBufferSize, -1);  // -1: untouched
  for (const RowRun& r : runs)
    for (int x = r.first; x <= r.last; ++x)
      expect[r.y * ScreenWidth + x] = r.values.empty() ? -2 : r.values[x - r.first];
  std::ostringstream out;
  int shown = 0;
  for (uint32_t i = 0; i < FullBufferSize && shown < 8; ++i) {
    const int got = c.pixels[i];
    const int want = expect[i];
    const bool ok = want == -1 ? got == FillCanvas::Blank : want == -2 ? got != FillCanvas::Blank : got == want;
    if (ok) continue;
    out << "(" << i % ScreenWidth << "," << i / ScreenWidth << "): got " << got << ", want "
        << (want == -1 ? "untouched" : want == -2 ? "drawn" : std::to_string(want)) << "\n";
    ++shown;
  }
  return out.str();
}
