// Vector maths: the float-to-integer rule, lengths, rotation matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine3d/vecmath.h"

namespace {

// Exact halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 2147483646.5 goes down to
// 2147483646 by the same rule and so stays within 32 bits.
TEST(RoundToInt, NearestWithHalvesToEven) {
  struct Case {
    double in;
    int32_t out;
  } cases[] = {
      {2.5, 2},          {3.5, 4},           {-2.5, -2},         {-3.5, -4},
      {0.5, 0},          {-0.5, 0},          {1.5, 2},           {2.4999999, 2},
      {2.5000001, 3},    {-7.75, -8},        {2147483647.0, INT32_MAX},
      {-2147483648.0, INT32_MIN},            {2147483646.5, 2147483646},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

TEST(RoundToInt, AgreesWithTheLibraryAtEveryMagnitude) {
  // The inline path and the library path meet at 2^30; halves and near-halves
  // at each magnitude, either side of the seam, must round alike.
  uint64_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    // Unsigned overflow wraps modulo 2^64, so each run tests the same sequence of values.
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const int shift = static_cast<int>(seed >> 59);  // 0..31
    // The mask keeps the low `shift` bits, which spreads the samples over the magnitudes: shift 0
    // leaves 0, shift 31 reaches up to 2147483647.
    const double whole = static_cast<double>((seed >> 20) & ((uint64_t{1} << shift) - 1));
    const double fraction[] = {0.0, 0.5, 0.25, 0.75, 0.4999999999, 0.5000000001};
    for (double f : fraction) {
      for (double v : {whole + f, -(whole + f)}) {
        const double r = std::nearbyint(v);
        // The range is tested on the rounded value, before the cast, because casting a double that
        // does not fit is undefined. 2147483647.5 rounds to 2147483648 and expects
        // IntegerIndefinite, while -2147483647.5 rounds to -2147483648 and still fits.
        const int32_t expected = (r >= -2147483648.0 && r <= 2147483647.0) ? static_cast<int32_t>(r) : IntegerIndefinite;
        ASSERT_EQ(RoundToInt(v), expected) << v;
      }
    }
  }
  // 2^30 is 1073741824: 1073741823.5 starts below it and rounds up onto it, and -1073741824.5
  // starts beyond its negative and rounds back onto it.
  for (double v : {1073741823.5, 1073741822.5, -1073741823.5, -1073741824.5, 1073741824.0})
    EXPECT_EQ(RoundToInt(v), static_cast<int32_t>(std::nearbyint(v))) << v;
}

TEST(RoundToInt, OutOfRangeGivesTheIndefiniteValue) {
  // 2147483647.5 lies below 2^31 but its half rounds up to 2^31, one more than fits.
  const double cases[] = {2147483647.5, 1e10, -2147483649.0, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double v : cases) EXPECT_EQ(RoundToInt(v), IntegerIndefinite) << v;
}

TEST(VecMath, LengthNormaliseAndDifference) {
  // A zero vector reports 0.001 instead of 0, so dividing by its length gives 0 and not NaN.
  EXPECT_EQ(VecLength(Vec3{0, 0, 0}), 0.001);
  EXPECT_DOUBLE_EQ(VecLength(Vec3{3, 4, 12}), 13.0);
  EXPECT_DOUBLE_EQ(VecLength(Vec3{-3, 0, -4}), 5.0);

  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{3, 0, 4}, {0.6, 0, 0.8}},
      {{0, -2, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    // The nines make a component that is never written show up, even where the expected result is
    // 0.
    Vec3 out{9, 9, 9};
    VecNormalize(c.in, out);
    EXPECT_DOUBLE_EQ(out.x, c.out.x);
    EXPECT_DOUBLE_EQ(out.y, c.out.y);
    EXPECT_DOUBLE_EQ(out.z, c.out.z);
    // The length must be taken before the first component is overwritten: for {3, 0, 4}, a length
    // recomputed after x became 0.6 would give z as about 0.99 instead of 0.8.
    Vec3 same = c.in;  // normalising in place
    VecNormalize(same, same);
    EXPECT_DOUBLE_EQ(same.x, c.out.x);
    EXPECT_DOUBLE_EQ(same.z, c.out.z);
  }

  Vec3 a{5, -1, 2.5};
  VecSub(a, a, Vec3{1, 2, 3});  // dst may be an argument
  EXPECT_DOUBLE_EQ(a.x, 4);
  EXPECT_DOUBLE_EQ(a.y, -3);
  EXPECT_DOUBLE_EQ(a.z, -0.5);
}

TEST(RotationMatrix, TurnsTheAxesAsStated) {
  struct Case {
    double roll, pitch, yaw;  // degrees
    Vec3 in, out;
  } cases[] = {
      {0, 0, 0, {1, 2, 3}, {1, 2, 3}},
      {0, 0, 90, {1, 0, 0}, {0, 0, -1}},   // yaw about Y
      {0, 0, 90, {0, 0, 1}, {1, 0, 0}},
      {90, 0, 0, {1, 0, 0}, {0, 1, 0}},    // roll about the viewing axis
      {0, 90, 0, {0, 1, 0}, {0, 0, 1}},    // pitch about X
      {0, 180, 0, {0, 1, 0}, {0, -1, 0}},
      // pitch first, then yaw, then roll: (0,1,0) -> (0,0,1) -> (1,0,0) -> (0,1,0)
      {90, 90, 90, {0, 1, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    Mat3 m = RotationMatrix(c.roll * DegToRad, c.pitch * DegToRad, c.yaw * DegToRad);
    Vec3 r = MatTimesVec(m, c.in);
    // A tolerance is needed because the cosine of 90 degrees in doubles is tiny but not zero.
    EXPECT_NEAR(r.x, c.out.x, 1e-9) << c.roll << " " << c.pitch << " " << c.yaw;
    EXPECT_NEAR(r.y, c.out.y, 1e-9) << c.roll << " " << c.pitch << " " << c.yaw;
    EXPECT_NEAR(r.z, c.out.z, 1e-9) << c.roll << " " << c.pitch << " " << c.yaw;
  }
  // Exact comparison works here, since cos 0 is exactly 1, sin 0 is exactly 0 and a negative zero
  // equals zero.
  Mat3 id = RotationMatrix(0, 0, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(id.m[i][j], i == j ? 1.0 : 0.0);
}

// Rz(roll) x Ry(yaw) x Rx(pitch) from the elementary rotations.
Mat3 Product(const Mat3& a, const Mat3& b) {
  // The loops add into r, so a new Mat3 must start with all elements zero.
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

TEST(RotationMatrix, IsTheProductOfTheThreeTurns) {
  const double angles[][3] = {{10, 20, 30}, {-45, 170, 359}, {123.25, -80, 7.5}, {300, 300, 300}};
  for (const auto& a : angles) {
    const double r = a[0] * DegToRad, p = a[1] * DegToRad, w = a[2] * DegToRad;
    Mat3 rz{{{std::cos(r), -std::sin(r), 0}, {std::sin(r), std::cos(r), 0}, {0, 0, 1}}};
    Mat3 ry{{{std::cos(w), 0, std::sin(w)}, {0, 1, 0}, {-std::sin(w), 0, std::cos(w)}}};
    Mat3 rx{{{1, 0, 0}, {0, std::cos(p), -std::sin(p)}, {0, std::sin(p), std::cos(p)}}};
    // The rightmost matrix acts on the vector first, giving pitch, yaw, roll; turns do not
    // commute, so another order gives another matrix.
    Mat3 want = Product(rz, Product(ry, rx));
    Mat3 got = RotationMatrix(r, p, w);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-12) << i << j;
  }
}

}  // namespace

// The parts' angle steps: one wrap, and 360 and 0 themselves stay.
TEST(AngleWrap, OneWrapAtTheEdgesOnly) {
  struct Case {
    double in, up, down;
  } cases[] = {
      {360.0, 360.0, 360.0}, {360.5, 0.5, 360.5}, {721.0, 361.0, 721.0},
      {0.0, 0.0, 0.0},       {-0.5, -0.5, 359.5}, {-361.0, -361.0, -1.0},
  };
  for (const Case& c : cases) {
    // The inputs and results are whole numbers or halves, which doubles hold exactly, so equality
    // needs no tolerance. 721 becomes 361, not 1, because 360 is taken off once.
    EXPECT_EQ(WrapUp(c.in), c.up) << c.in;
    EXPECT_EQ(WrapDown(c.in), c.down) << c.in;
  }
}
