// The artwork's names for the generator's maths (gen_common.h) and its small
// vector kit. Everything uses only the basic IEEE operations (+ - * / sqrt,
// nearbyint), so the results are the same bytes on every machine and
// compiler; the library's sin, exp and pow are not used.
#pragma once
#include <cmath>

// No fused multiply-adds: every product is rounded before it is added, as
// the same source gives on every machine.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif
#include <cstdint>

#include "gen_common.h"

namespace art {

// The elementary functions and small helpers are the generator's one kit
// (gen_common.h); the artwork calls them by these names.
using gen::Pi;
using gen::Sin;
using gen::Cos;
using gen::Atan2;  // -Pi..Pi
using gen::Exp;
using gen::Log;    // x > 0
using gen::Pow;    // 0 for a base <= 0
inline double Clamp(double v, double lo, double hi) { return gen::Clampd(v, lo, hi); }
inline double Clamp01(double v) { return gen::Clampd(v, 0.0, 1.0); }
inline int ClampI(int v, int lo, int hi) { return gen::Clamp(v, lo, hi); }
inline double Mix(double a, double b, double t) { return gen::Lerp(a, b, t); }
inline double SmoothStep(double e0, double e1, double x) { return gen::Smoothstep(e0, e1, x); }
// Rounds to the nearest integer, halves to even (the default rounding mode).
inline int Round(double v) { return gen::RoundInt(v); }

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

}  // namespace art
