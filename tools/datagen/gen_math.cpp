/*
 * Provides rounding, interpolation, integer roots and elementary functions worked out from basic
 * arithmetic and short series. Sin and Cos share one reduction to a small angle and a quarter
 * turn, Atan2 rests on Atan, and Pow chains Log and Exp. Arguments are first brought into a small
 * range, which keeps the series short. No state is kept between calls.
 */
#include "gen_math.h"

#include <cmath>

namespace gen {

int RoundInt(double v) { return static_cast<int>(std::nearbyint(v)); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

double Clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

double Smoothstep(double e0, double e1, double x) {
  // Equal edges would divide by zero; swapped edges give a falling step.
  double t = Clampd((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Negative input still lands at or above 0: -0.25 gives 0.75.
double Fract(double x) { return x - std::floor(x); }

uint64_t ISqrt(uint64_t v) {
  uint64_t r = 0;
  uint64_t bit = uint64_t(1) << 62;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    // r + bit is what setting the next binary digit of the root would cost; if it fits in the
    // remainder, the digit is set.
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return r;
}

uint64_t ISqrtRound(uint64_t v) {
  uint64_t r = ISqrt(v);
  // sqrt(v) >= r + 0.5  <=>  v >= r*r + r + 0.25  <=>  v > r*r + r (integers)
  return v > r * r + r ? r + 1 : r;
}

// ---- elementary functions ---------------------------------------------------

namespace {

constexpr double HalfPi = 1.57079632679489661923;
constexpr double Ln2 = 0.69314718055994530942;

// Taylor polynomials on |s| <= pi/4, Horner form.
double SinPoly(double s) {
  double s2 = s * s;
  double r = 1.0 / 355687428096000.0;  // 1/17!
  r = r * s2 - 1.0 / 1307674368000.0;  // 1/15!
  r = r * s2 + 1.0 / 6227020800.0;     // 1/13!
  r = r * s2 - 1.0 / 39916800.0;       // 1/11!
  r = r * s2 + 1.0 / 362880.0;         // 1/9!
  r = r * s2 - 1.0 / 5040.0;           // 1/7!
  r = r * s2 + 1.0 / 120.0;
  r = r * s2 - 1.0 / 6.0;
  r = r * s2;
  return s + s * r;
}

double CosPoly(double s) {
  double s2 = s * s;
  double r = 1.0 / 6402373705728000.0;  // 1/18!
  r = r * s2 - 1.0 / 20922789888000.0;  // 1/16!
  r = r * s2 + 1.0 / 87178291200.0;     // 1/14!
  r = r * s2 - 1.0 / 479001600.0;       // 1/12!
  r = r * s2 + 1.0 / 3628800.0;         // 1/10!
  r = r * s2 - 1.0 / 40320.0;
  r = r * s2 + 1.0 / 720.0;
  r = r * s2 - 1.0 / 24.0;
  r = r * s2 + 0.5;
  return 1.0 - s2 * r;
}

}  // namespace

namespace {

// x reduced to s in about -pi/4..pi/4 and its quarter turn, 0 to 3.
int QuarterTurn(double x, double& s) {
  // For x = 5, k is 1 and r is about -1.283, so q is -1, s is about 0.288 and the quarter is 3.
  double k = std::nearbyint(x / TwoPi);
  double r = x - k * TwoPi;
  double q = std::nearbyint(r / HalfPi);
  s = r - q * HalfPi;
  return Wrap(static_cast<int>(q), 4);
}

// The sine of s plus quarter turns.
double SinTurned(double s, int quarter) {
  // The mask lets Cos pass quarter + 1, where 4 must count as 0.
  switch (quarter & 3) {
    case 0: return SinPoly(s);
    case 1: return CosPoly(s);
    case 2: return -SinPoly(s);
    default: return -CosPoly(s);
  }
}

}  // namespace

double Sin(double x) {
  double s;
  const int quarter = QuarterTurn(x, s);
  return SinTurned(s, quarter);
}

// The cosine is the sine a quarter turn on.
double Cos(double x) {
  double s;
  const int quarter = QuarterTurn(x, s);
  return SinTurned(s, quarter + 1);
}

double SinDeg(double deg) { return Sin(deg * (Pi / 180.0)); }
double CosDeg(double deg) { return Cos(deg * (Pi / 180.0)); }

double Atan(double x) {
  bool neg = x < 0;
  if (neg) x = -x;
  bool inv = x > 1.0;
  // Uses atan(x) = pi/2 - atan(1/x), undone after the series.
  if (inv) x = 1.0 / x;
  // Two halvings of the angle bring x below tan(pi/16).
  double y = x / (1.0 + std::sqrt(1.0 + x * x));
  y = y / (1.0 + std::sqrt(1.0 + y * y));
  double y2 = y * y;
  double sum = 0.0;
  for (int n = 27; n >= 1; n -= 2) sum = sum * y2 + ((n / 2) % 2 == 0 ? 1.0 : -1.0) / n;
  double r = 4.0 * y * sum;
  if (inv) r = HalfPi - r;
  return neg ? -r : r;
}

double Atan2(double y, double x) {
  if (x > 0) return Atan(y / x);
  if (x < 0) return y >= 0 ? Atan(y / x) + Pi : Atan(y / x) - Pi;
  if (y > 0) return HalfPi;
  if (y < 0) return -HalfPi;
  return 0.0;
}

double Exp(double x) {
  x = Clampd(x, -700.0, 700.0);
  // Splits x into k * Ln2 + r with r at most about 0.35 in size, so 22 terms are ample and ldexp
  // supplies 2^k.
  double k = std::nearbyint(x / Ln2);
  double r = x - k * Ln2;
  double sum = 1.0;
  for (int n = 22; n >= 1; --n) sum = 1.0 + sum * r / n;
  return std::ldexp(sum, static_cast<int>(k));
}

double Log(double x) {
  if (x <= 0) return -745.0;
  int e = 0;
  double m = std::frexp(x, &e);
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    e -= 1;
  }
  double z = (m - 1.0) / (m + 1.0);
  double z2 = z * z;
  double sum = 0.0;
  for (int n = 25; n >= 1; n -= 2) sum = sum * z2 + 1.0 / n;
  // The sum is the series of ln(m) in z, and e * Ln2 adds back the power of two.
  return 2.0 * z * sum + e * Ln2;
}

double Pow(double x, double y) {
  // Log would answer -745 here, and a zero or negative y would then not give 0.
  if (x <= 0) return 0.0;
  return Exp(y * Log(x));
}

}  // namespace gen
