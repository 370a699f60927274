// The generator's small vector kit: squares, lengths, integer powers and 3D
// vectors. Only the basic IEEE operations (+ - * / sqrt), so the results are
// the same bytes on every machine and compiler.
#pragma once
#include <cmath>

// No fused multiply-adds: every product is rounded before it is added, as
// the same source gives on every machine.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace gen {

inline double Sqr(double v) { return v * v; }
inline double Length(double x, double y) { return std::sqrt(x * x + y * y); }
inline double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// Integer power by repeated squaring (specular highlights).
inline double PowInt(double b, int n) {
  double r = 1.0;
  while (n > 0) {
    if (n & 1) r *= b;
    b *= b;
    n >>= 1;
  }
  return r;
}

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 Normalize(Vec3 a) {
  double l = Length(a.x, a.y, a.z);
  return l > 0 ? a * (1.0 / l) : Vec3{0, 0, 1};
}
inline Vec3 Reflect(Vec3 d, Vec3 n) { return d - n * (2.0 * Dot(d, n)); }

}  // namespace gen
