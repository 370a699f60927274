// The fixed-point point engine: sine table, rotation, depth window and
// projection with 32-bit products and a 64-bit division.
#include <gtest/gtest.h>

#include "points/points.h"

namespace {

struct PointCase {
  const char* name;
  int16_t a, b, c;           // angles
  int32_t x, y, z;           // the point
  int32_t moveX, moveZ;      // translation (moveY 0)
  bool shown;
  int16_t sx, sy;            // projected position when shown
};

class PointEngine : public ::testing::Test {
 protected:
  void SetUp() override { InitPointEngine(); }
};

TEST_F(PointEngine, SineTableEntries) {
  const struct {
    int i, value;
  } cases[] = {{0, 0}, {1, 18}, {30, 512}, {45, 724}, {90, 1024}, {180, 0}, {270, -1024}, {360, 0}, {450, 1024}};
  for (const auto& c : cases) EXPECT_EQ(SinTable[c.i], c.value) << "entry " << c.i;
}

TEST_F(PointEngine, ProjectsAndRejects) {
  const PointCase cases[] = {
      {"origin at the default distance", 0, 0, 0, 0, 0, 0, 0, 3000, true, 160, 100},
      {"negative x truncates toward zero", 0, 0, 0, -100, 0, 0, 0, 3000, true, 143, 100},
      {"y downwards", 0, 0, 0, 0, 100, 0, 0, 3000, true, 160, 117},
      {"depth exactly at the near limit", 0, 0, 0, 0, 0, 0, 0, 50, false, 0, 0},
      {"just beyond the near limit", 0, 0, 0, 10, 0, 0, 0, 51, true, 260, 100},
      {"depth exactly at the far limit", 0, 0, 0, 0, 0, 0, 0, 100000, false, 0, 0},
      {"just inside the far limit", 0, 0, 0, 0, 0, 0, 0, 99999, true, 160, 100},
      {"angle A turns x into depth", 90, 0, 0, 100, 0, 0, 0, 3000, true, 160, 100},
      {"angle A turns depth into -x", 90, 0, 0, 0, 0, 100, 0, 3000, true, 143, 100},
      {"angle B turns y into x", 0, 90, 0, 0, 100, 0, 0, 3000, true, 177, 100},
      {"angle C turns y into -depth", 0, 0, 90, 0, 100, 0, 0, 3000, true, 160, 100},
      {"angle C turns depth into y", 0, 0, 90, 0, 0, 100, 0, 3000, true, 160, 117},
      {"angle 360 is angle 0", 360, 360, 360, 100, 50, 0, 0, 3000, true, 177, 108},
      // x * cosA = 2^22 * 1024 = 2^32: the product keeps its low 32 bits.
      {"32-bit product wraps", 0, 0, 0, 4194304, 0, 0, 0, 3000, true, 160, 100},
      // x' * 512 = 2^32 is divided in 64 bits; the sum keeps 16 bits.
      {"64-bit division, 16-bit sum", 0, 0, 0, 0, 0, 0, 8388608, 3000, true, -9977, 100},
  };
  for (const PointCase& c : cases) {
    PointObject p;
    PointDefaults(p);
    p.angleA = c.a;
    p.angleB = c.b;
    p.angleC = c.c;
    p.moveX = c.moveX;
    p.moveZ = c.moveZ;
    PreparePointRotation(p);
    p.pointX = c.x;
    p.pointY = c.y;
    p.pointZ = c.z;
    p.screenY = 77;
    ProjectPoint(p);
    if (c.shown) {
      EXPECT_EQ(p.screenX, c.sx) << c.name;
      EXPECT_EQ(p.screenY, c.sy) << c.name;
    } else {
      EXPECT_EQ(p.screenX, -32767) << c.name;
      EXPECT_EQ(p.screenY, 77) << c.name;
      EXPECT_EQ(p.pointY, c.y) << c.name;
    }
  }
}

TEST_F(PointEngine, DefaultsAndTransformedPoint) {
  PointObject p;
  p.moveX = p.moveY = p.moveZ = 1;
  p.angleA = p.angleB = p.angleC = 7;
  p.nearZ = p.farZ = 1;
  PointDefaults(p);
  EXPECT_EQ(p.moveX, 0);
  EXPECT_EQ(p.moveY, 0);
  EXPECT_EQ(p.moveZ, 3000);
  EXPECT_EQ(p.angleA + p.angleB + p.angleC, 0);
  EXPECT_EQ(p.nearZ, 50);
  EXPECT_EQ(p.farZ, 100000);

  // The record's point is replaced by the rotated and moved one: angle B of
  // 90 degrees takes (0, 100, 0) to x' = 100 before the translation.
  p.angleB = 90;
  p.moveX = 5;
  p.moveY = -7;
  PreparePointRotation(p);
  p.pointX = 0;
  p.pointY = 100;
  p.pointZ = 0;
  ProjectPoint(p);
  EXPECT_EQ(p.pointX, 105);
  EXPECT_EQ(p.pointY, -7);
  EXPECT_EQ(p.pointZ, 3000);
}

// A depth window reaching below 0 lets a point through at depth 0, where no
// projection exists: it is rejected like one outside the window, while the
// depths beside it still project.
TEST_F(PointEngine, DepthZeroInsideTheWindowIsRejected) {
  const struct {
    int32_t z, moveX;
    bool shown;
    int16_t sx;
  } cases[] = {{0, 10, false, 0}, {-1, 10, true, 160 - 5120}, {1, 10, true, 160 + 5120}};
  for (const auto& c : cases) {
    PointObject p;
    PointDefaults(p);
    p.nearZ = -100;
    p.moveX = c.moveX;
    p.moveZ = c.z;
    PreparePointRotation(p);
    p.screenY = 77;
    ProjectPoint(p);
    EXPECT_EQ(p.screenX, c.shown ? c.sx : -32767) << "depth " << c.z;
    if (!c.shown) {
      EXPECT_EQ(p.screenY, 77) << "depth " << c.z;
    }
  }
}

// ProjectPoint uses the rotation prepared last, whichever record it came
// from; angles outside 0..360 are taken modulo 360 instead of reading
// outside the table.
TEST_F(PointEngine, PreparedRotationIsShared) {
  PointObject turned, plain;
  PointDefaults(turned);
  PointDefaults(plain);
  turned.angleB = 90;
  PreparePointRotation(turned);
  plain.pointY = 100;
  ProjectPoint(plain);
  EXPECT_EQ(plain.screenX, 177);

  const struct {
    int16_t angle, same;
  } wraps[] = {{450, 90}, {-90, 270}, {-32768, 352}, {32767, 7}};
  for (const auto& w : wraps) {
    PointObject a, b;
    a.angleA = a.angleB = a.angleC = w.angle;
    PreparePointRotation(a);
    const PointRotationValues got = PointRotation;
    b.angleA = b.angleB = b.angleC = w.same;
    PreparePointRotation(b);
    EXPECT_EQ(got.sinA, PointRotation.sinA) << w.angle;
    EXPECT_EQ(got.cosA, PointRotation.cosA) << w.angle;
    EXPECT_EQ(got.cosC, PointRotation.cosC) << w.angle;
  }
}

}  // namespace
