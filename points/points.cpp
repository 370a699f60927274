#include "points/points.h"

#include <cmath>

int32_t SinTable[SinTableSize];
PointRotationValues PointRotation = {0, 1024, 0, 1024, 0, 1024};

namespace {

constexpr double DegreeFactor = 0.01745329252;
constexpr int32_t ProjectionScale = 512;
constexpr int16_t CentreX = 160, CentreY = 100;

// Angles are whole degrees 0..360; anything else is brought into 0..359 so
// that neither the sine nor the cosine (a + 90) reads outside the table.
inline int TableAngle(int16_t a) {
  if (a >= 0 && a <= 360) return a;
  const int r = a % 360;
  return r < 0 ? r + 360 : r;
}

// 32-bit products and sums keep their low 32 bits, as the integer unit does.
inline uint32_t Mul(int32_t a, int32_t b) { return static_cast<uint32_t>(a) * static_cast<uint32_t>(b); }
inline int32_t Shift10(uint32_t sum) { return static_cast<int32_t>(sum) >> 10; }
inline int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// (v * 512) div z + centre: the product in 64 bits, the division truncating,
// the sum in 16 bits.
inline int16_t Project(int32_t v, int32_t z, int16_t centre) {
  const int64_t q = static_cast<int64_t>(v) * ProjectionScale / z;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(q) + static_cast<uint16_t>(centre)));
}

}  // namespace

void InitPointEngine() {
  for (int i = 0; i < SinTableSize; ++i)
    SinTable[i] = static_cast<int32_t>(std::nearbyint(std::sin(i * DegreeFactor) * 1024.0));
}

void PointDefaults(PointObject& p) {
  p.moveX = 0;
  p.moveY = 0;
  p.moveZ = 3000;
  p.angleA = 0;
  p.angleB = 0;
  p.angleC = 0;
  p.nearZ = 50;
  p.farZ = 100000;
}

void PreparePointRotation(const PointObject& p) {
  const int a = TableAngle(p.angleA), b = TableAngle(p.angleB), c = TableAngle(p.angleC);
  PointRotation.sinA = SinTable[a];
  PointRotation.cosA = SinTable[a + 90];
  PointRotation.sinB = SinTable[b];
  PointRotation.cosB = SinTable[b + 90];
  PointRotation.sinC = SinTable[c];
  PointRotation.cosC = SinTable[c + 90];
}

void ProjectPoint(PointObject& p) {
  const PointRotationValues& r = PointRotation;
  const int32_t x = p.pointX, y = p.pointY, z = p.pointZ;
  p.screenX = -32767;
  const int32_t t1 = Shift10(Mul(x, r.cosA) - Mul(z, r.sinA));
  const int32_t t2 = Shift10(Mul(x, r.sinA) + Mul(z, r.cosA));
  const int32_t xr = Add(Shift10(Mul(t1, r.cosB) + Mul(y, r.sinB)), p.moveX);
  p.pointX = xr;
  const int32_t t3 = Shift10(Mul(y, r.cosB) - Mul(t1, r.sinB));
  const int32_t zr = Add(Shift10(Mul(t2, r.cosC) - Mul(t3, r.sinC)), p.moveZ);
  p.pointZ = zr;
  // A window reaching below 0 would let depth 0 through, where nothing can be
  // projected (the division would fault): such a point is rejected too.
  if (zr <= p.nearZ || zr >= p.farZ || zr == 0) return;
  const int32_t yr = Add(Shift10(Mul(t2, r.sinC) + Mul(t3, r.cosC)), p.moveY);
  p.pointY = yr;
  p.screenY = Project(yr, zr, CentreY);
  p.screenX = Project(xr, zr, CentreX);
}
