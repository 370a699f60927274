/*
 * Both tables are filled by integer arithmetic on palette indices; GlassTable searches a finished
 * shade table and reads its entries as brightness, which holds only where index order is
 * brightness order.
 */
#include "matter_shading.h"

#include <cstdlib>

namespace gen {

std::vector<uint8_t> ShadeTable(const RampLayout& layout, int floor) {
  std::vector<uint8_t> t(65536);
  for (int c = 0; c < 256; ++c) {
    int k = layout.RampOf(c);
    int a = layout.first[k], n = layout.last[k] - a;
    int p = c - a;
    for (int s = 0; s < 256; ++s) {
      int q;
      // Without this case, levels above 128 would lift black. For p = 100 and floor = 48, level 0
      // gives 38, level 128 exactly 100 and level 255 reaches n.
      if (p == 0) q = 0;
      else if (s <= 128) q = (p * (floor * 128 + (128 - floor) * s) + 8192) / 16384;
      else q = p + ((n - p) * (s - 128) + 63) / 127;
      t[(c << 8) | s] = static_cast<uint8_t>(a + q);
    }
  }
  return t;
}

std::vector<uint8_t> GlassTable(const std::vector<uint8_t>& shade) {
  std::vector<uint8_t> t(65536);
  for (int screen = 0; screen < 256; ++screen) {
    for (int s = 0; s < 256; ++s) {
      if (screen == 0) {
        t[s] = static_cast<uint8_t>(s);
        continue;
      }
      // Target brightness: most of the background plus a part of the light.
      int target = (screen * 184 + s * 160 + 128) / 256;
      if (target > 255) target = 255;
      // Exhaustive search over m; the strict comparison keeps the lowest m on a tie.
      int best = 0, bestErr = 1 << 30;
      for (int m = 0; m < 256; ++m) {
        int err = std::abs(shade[(m << 8) | s] - target);
        if (err < bestErr) {
          bestErr = err;
          best = m;
        }
      }
      t[(screen << 8) | s] = static_cast<uint8_t>(best);
    }
  }
  return t;
}

}  // namespace gen
