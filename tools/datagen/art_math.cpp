#include "art_math.h"

namespace art {

namespace {

// sin and cos of r for |r| <= Pi/4 (Taylor series, error below 1e-16).
double SinSmall(double r) {
  double r2 = r * r;
  double t = r, s = r;
  for (int k = 1; k <= 8; ++k) {
    t = -t * r2 / ((2.0 * k) * (2.0 * k + 1.0));
    s += t;
  }
  return s;
}

double CosSmall(double r) {
  double r2 = r * r;
  double t = 1.0, s = 1.0;
  for (int k = 1; k <= 8; ++k) {
    t = -t * r2 / ((2.0 * k - 1.0) * (2.0 * k));
    s += t;
  }
  return s;
}

// Quadrant and remainder of x / (Pi/2).
void Reduce(double x, long& q, double& r) {
  const double halfPi = Pi / 2.0;
  double k = std::nearbyint(x / halfPi);
  r = x - k * halfPi;
  q = static_cast<long>(k) & 3;
}

// atan of z for 0 <= z <= 1.
double AtanUnit(double z) {
  // Two halvings of the angle: atan z = 2 atan(z / (1 + sqrt(1 + z^2))).
  z = z / (1.0 + std::sqrt(1.0 + z * z));
  z = z / (1.0 + std::sqrt(1.0 + z * z));
  double z2 = z * z, t = z, s = z;
  for (int k = 1; k <= 12; ++k) {
    t = -t * z2;
    s += t / (2.0 * k + 1.0);
  }
  return 4.0 * s;
}

}  // namespace

double Sin(double x) {
  long q;
  double r;
  Reduce(x, q, r);
  switch (q) {
    case 0: return SinSmall(r);
    case 1: return CosSmall(r);
    case 2: return -SinSmall(r);
    default: return -CosSmall(r);
  }
}

double Cos(double x) {
  long q;
  double r;
  Reduce(x, q, r);
  switch (q) {
    case 0: return CosSmall(r);
    case 1: return -SinSmall(r);
    case 2: return -CosSmall(r);
    default: return SinSmall(r);
  }
}

double Atan2(double y, double x) {
  double ax = std::fabs(x), ay = std::fabs(y);
  if (ax == 0.0 && ay == 0.0) return 0.0;
  double a = ay <= ax ? AtanUnit(ay / ax) : Pi / 2.0 - AtanUnit(ax / ay);
  if (x < 0) a = Pi - a;
  return y < 0 ? -a : a;
}

double Exp(double x) {
  if (x < -700.0) return 0.0;
  if (x > 700.0) x = 700.0;
  const double ln2 = 0.69314718055994530942;
  double k = std::nearbyint(x / ln2);
  double r = x - k * ln2;  // |r| <= ln2 / 2
  double t = 1.0, s = 1.0;
  for (int i = 1; i <= 16; ++i) {
    t = t * r / i;
    s += t;
  }
  return std::ldexp(s, static_cast<int>(k));
}

double Log(double x) {
  if (x <= 0.0) return -1e300;
  int e;
  double m = std::frexp(x, &e);  // x = m * 2^e, 0.5 <= m < 1
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    e -= 1;
  }
  // log m = 2 atanh((m - 1) / (m + 1))
  double z = (m - 1.0) / (m + 1.0), z2 = z * z, t = z, s = z;
  for (int k = 1; k <= 20; ++k) {
    t *= z2;
    s += t / (2.0 * k + 1.0);
  }
  return 2.0 * s + e * 0.69314718055994530942;
}

}  // namespace art
