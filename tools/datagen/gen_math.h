// The data generator's kit: rounding, small helpers and elementary functions
// computed from the basic operations only (so the bytes do not depend on the C
// library's sin/cos/exp).
//
// Only +, -, *, /, sqrt, floor and integer hashing, in a fixed order: the
// same inputs give the same bits on every IEEE-754 machine.
#pragma once
#include <cmath>
#include <cstdint>

namespace gen {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 6.28318530717958647692;

int RoundInt(double v);  // nearest, halves to even
int Clamp(int v, int lo, int hi);
double Clampd(double v, double lo, double hi);
inline double Clamp01(double v) { return Clampd(v, 0.0, 1.0); }
double Lerp(double a, double b, double t);
double Smoothstep(double e0, double e1, double x);
double Fract(double x);  // x - floor(x)
// Periodic wrap of an integer into 0..n-1.
inline int Wrap(int v, int n) {
  int r = v % n;
  return r < 0 ? r + n : r;
}
// Integer square root (floor) and rounded square root of a 64-bit value.
uint64_t ISqrt(uint64_t v);
uint64_t ISqrtRound(uint64_t v);

// ---- elementary functions ---------------------------------------------------
double Sin(double rad);
double Cos(double rad);
double SinDeg(double deg);
double CosDeg(double deg);
double Atan(double x);
double Atan2(double y, double x);  // -pi..pi
double Exp(double x);
double Log(double x);              // x > 0
double Pow(double x, double y);    // x > 0; Pow(0, y>0) = 0

}  // namespace gen
