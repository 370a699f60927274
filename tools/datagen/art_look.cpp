#include "art_look.h"

namespace gen {

double ChromeHorizon(const Vec3& n, double horizonTilt, double offset) {
  // Viewer looks along -z; the reflected ray r = v - 2 (v.n) n with v = (0, 0, -1).
  Vec3 r = Reflect(Vec3{0, 0, -1}, n);
  double up = -r.y + r.x * horizonTilt + offset;  // > 0: the ray goes up into the sky
  if (up >= 0) {
    // Sky: bright at the horizon, darker and bluer overhead.
    double t = Clamp01(up * 1.6);
    return 0.92 - 0.45 * t + 0.08 * PowInt(1.0 - t, 12);
  }
  // Ground: dark just under the horizon, a little lighter further down.
  double t = Clamp01(-up * 2.0);
  return 0.16 + 0.22 * t - 0.12 * PowInt(1.0 - t, 8);
}

}  // namespace gen
