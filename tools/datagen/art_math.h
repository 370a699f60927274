// Small maths for the generated artwork. Everything here uses only the basic
// IEEE operations (+ - * / sqrt, nearbyint), so the results are the same bytes
// on every machine and compiler; the library's sin, exp and pow are not used.
#pragma once
#include <cmath>

// No fused multiply-adds: every product is rounded before it is added, as
// the same source gives on every machine.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif
#include <cstdint>

namespace art {

constexpr double Pi = 3.14159265358979323846;

inline double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double Clamp01(double v) { return Clamp(v, 0.0, 1.0); }
inline int ClampI(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double Mix(double a, double b, double t) { return a + (b - a) * t; }
inline double SmoothStep(double e0, double e1, double x) {
  double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}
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

double Sin(double x);
double Cos(double x);
double Atan2(double y, double x);  // -Pi..Pi
double Exp(double x);
double Log(double x);              // x > 0
inline double Pow(double b, double e) { return b <= 0.0 ? 0.0 : Exp(e * Log(b)); }

// Rounds to the nearest integer, halves to even (the default rounding mode).
inline int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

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

}  // namespace art
