/*
 * Builds colour ramps by walking the key colours at even steps of brightness rather than even
 * steps of key number, and turns a brightness into an index on such a ramp, dithered by texel
 * position if wanted.
 */
#include "gen_palette.h"

#include "gen_math.h"

namespace gen {

double Luma(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

void BuildRamp(uint8_t* palette, int first, int last, const std::vector<Key>& keys) {
  int n = static_cast<int>(keys.size());
  std::vector<double> lum(n);
  for (int k = 0; k < n; ++k) {
    lum[k] = Luma(keys[k].r, keys[k].g, keys[k].b);
    // Keeps the brightnesses from falling, so that the search below can walk forward only.
    if (k > 0 && lum[k] < lum[k - 1]) lum[k] = lum[k - 1];
  }
  for (int i = first; i <= last; ++i) {
    double t = last > first ? static_cast<double>(i - first) / (last - first) : 0.0;
    double target = lum[0] + t * (lum[n - 1] - lum[0]);
    // k stops at n - 2 so that key k + 1 exists, which takes at least two keys.
    int k = 0;
    while (k < n - 2 && target > lum[k + 1]) ++k;
    double span = lum[k + 1] - lum[k];
    // Two keys of equal brightness have no span to divide by, so the first of them is taken.
    double u = span > 1e-9 ? Clampd((target - lum[k]) / span, 0.0, 1.0) : 0.0;
    const Key& a = keys[k];
    const Key& b = keys[k + 1];
    palette[3 * i + 0] = static_cast<uint8_t>(Clamp(RoundInt(Lerp(a.r, b.r, u)), 0, 63));
    palette[3 * i + 1] = static_cast<uint8_t>(Clamp(RoundInt(Lerp(a.g, b.g, u)), 0, 63));
    palette[3 * i + 2] = static_cast<uint8_t>(Clamp(RoundInt(Lerp(a.b, b.b, u)), 0, 63));
  }
}

double Bayer4(int x, int y) {
  static const int m[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  // Gives -0.46875 to 0.46875 in sixteen even steps, centred on 0. The masks also work for
  // negative coordinates.
  return (m[((y & 3) << 2) | (x & 3)] + 0.5) / 16.0 - 0.5;
}

int RampIndex(double t, int first, int last, int x, int y, double dither) {
  double v = first + Clampd(t, 0.0, 1.0) * (last - first);
  if (dither > 0) v += dither * Bayer4(x, y);
  // Dither can push v past the ramp's end: 127 plus a strength of 2 gives up to 127.94, which
  // would round into the next ramp at 128.
  return Clamp(RoundInt(v), first, last);
}

}  // namespace gen
