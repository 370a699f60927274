/*
 * Fills two lookup tables that map screen columns and rows to positions inset by the border; a
 * border of 0 gives the identity.
 */
#include <cmath>

#include "video/effects.h"
#include "video/screen.h"
#include "video/draw_probe.h"

uint16_t ZoomColumns[320];
uint32_t ZoomRows[200];

namespace {

// a + i / last * (last - 2a), rounded to nearest (halves to even) and held
// inside 0..last.
int ZoomEntry(int border, int i, int last) {
  // Border 10 with last 319 runs from 10 to 309; a negative border overshoots both ends, hence the
  // clamps.
  const double v = border + static_cast<double>(i) / last * (last - 2 * border);
  const double r = std::nearbyint(v);
  if (!(r >= 0)) return 0;
  if (r > last) return last;
  return static_cast<int>(r);
}

}  // namespace

void BuildZoomTables(int16_t border) {
  Probe2D(Draw2D::ZoomBorder, border);
  for (int i = 0; i < ScreenWidth; ++i)
    ZoomColumns[i] = static_cast<uint16_t>(ZoomEntry(border, i, ScreenWidth - 1));
  for (int i = 0; i < ScreenHeight; ++i) {
    const uint32_t offset = static_cast<uint32_t>(ZoomEntry(border, i, ScreenHeight - 1)) * ScreenWidth;
    // The largest offset, 199 * 320 = 63680, fits 16 bits, so the two copies never overlap.
    ZoomRows[i] = offset | offset << 16;
  }
}
