// The engine's vector toolkit: 3D vectors of doubles, rotation matrices built
// from three angles, and the one rule by which floating-point results become
// integers.
#pragma once
#include <cstdint>

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

// Three rows of three. Row 0 gives camera-space x (screen right), row 1 y
// (screen down), row 2 z (depth, away from the viewer).
struct Mat3 {
  double m[3][3] = {};
};

// Degrees to radians, this exact decimal (not the full-precision pi/180).
constexpr double DegToRad = 0.01745329252;

// A mesh's angles in degrees after a step: above 360 after a step up, take
// 360 off once (360 itself stays); below 0 after a step down, add 360 once.
constexpr double WrapUp(double angle) { return angle > 360.0 ? angle - 360.0 : angle; }
constexpr double WrapDown(double angle) { return angle < 0.0 ? angle + 360.0 : angle; }

// Length; 0.001 when the square root is exactly 0.
double VecLength(const Vec3& v);
// dst := src / length(src); dst may be src.
void VecNormalize(const Vec3& src, Vec3& dst);
// dst := a - b.
void VecSub(Vec3& dst, const Vec3& a, const Vec3& b);

// Rz(roll) x Ry(yaw) x Rx(pitch), angles in radians: a point is turned about
// X first, then about Y, then about Z.
Mat3 RotationMatrix(double roll, double pitch, double yaw);

// Row i dotted with v, summed x, then y, then z.
inline double RowDot(const Mat3& a, int row, const Vec3& v) {
  return (a.m[row][0] * v.x + a.m[row][1] * v.y) + a.m[row][2] * v.z;
}
// a . b, summed x, then y, then z.
inline double VecDot(const Vec3& a, const Vec3& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
inline Vec3 MatTimesVec(const Mat3& a, const Vec3& v) {
  return Vec3{RowDot(a, 0, v), RowDot(a, 1, v), RowDot(a, 2, v)};
}

// The value a conversion answers when the rounded result does not fit in 32
// bits (or is not a number), as the coprocessor's integer store does.
constexpr int32_t IntegerIndefinite = INT32_MIN;

// Nearest integer, halves to the even neighbour (the default rounding mode).
// Values well inside the 32-bit range take the inline path: adding and
// taking away 1.5 * 2^52 leaves v rounded to an integer in the current
// (nearest) mode, exactly as the library's nearbyint does, without a call.
int32_t RoundToIntSlow(double v);
inline int32_t RoundToInt(double v) {
  constexpr double Shift = 6755399441055744.0;  // 1.5 * 2^52
  if (v > -1073741824.0 && v < 1073741824.0) return static_cast<int32_t>((v + Shift) - Shift);
  return RoundToIntSlow(v);
}

// The floating-point set-up of the start-up: rounding to nearest. Results are
// computed in double precision throughout.
void InitFpu();
