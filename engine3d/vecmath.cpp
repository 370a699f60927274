/*
 * Does the vector and rotation arithmetic in doubles, and the rounding that falls outside
 * RoundToInt's inline range; both rounding paths follow the mode InitFpu sets.
 */
#include "engine3d/vecmath.h"

#include <cfenv>
#include <cmath>

double VecLength(const Vec3& v) {
  double len = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
  // Keeps VecNormalize from dividing by zero: a zero vector comes out zero, not NaN.
  return len == 0.0 ? 0.001 : len;
}

void VecNormalize(const Vec3& src, Vec3& dst) {
  const double len = VecLength(src);
  const Vec3 s = src;  // dst may be the same record
  dst.x = s.x / len;
  dst.y = s.y / len;
  dst.z = s.z / len;
}

void VecSub(Vec3& dst, const Vec3& a, const Vec3& b) {
  // Built whole first, so dst may be a or b.
  const Vec3 r{a.x - b.x, a.y - b.y, a.z - b.z};
  dst = r;
}

Mat3 RotationMatrix(double roll, double pitch, double yaw) {
  const double sr = std::sin(roll), cr = std::cos(roll);
  const double sp = std::sin(pitch), cp = std::cos(pitch);
  const double sw = std::sin(yaw), cw = std::cos(yaw);
  Mat3 r;
  r.m[0][0] = cw * cr;
  r.m[0][1] = sw * sp * cr - sr * cp;
  r.m[0][2] = sw * cp * cr + sp * sr;
  r.m[1][0] = cw * sr;
  r.m[1][1] = sw * sp * sr + cp * cr;
  r.m[1][2] = sw * sr * cp - sp * cr;
  r.m[2][0] = -sw;
  r.m[2][1] = sp * cw;
  r.m[2][2] = cp * cw;
  return r;
}

int32_t RoundToIntSlow(double v) {
  const double r = std::nearbyint(v);
  // NaN fails both comparisons and is caught too; 2147483647.5 has already rounded to 2147483648
  // and is refused.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return IntegerIndefinite;
  return static_cast<int32_t>(r);
}

void InitFpu() { std::fesetround(FE_TONEAREST); }
