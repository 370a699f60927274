// An integer-only rotate-and-project for point clouds and line figures: three
// whole-degree rotations with sines scaled by 1024, a translation, a depth
// window and a projection with scale 512 about the centre (160, 100).
#pragma once
#include <cstdint>

constexpr int SinTableSize = 451;

// Entry i (degrees, 0..450) = sin(i degrees) * 1024 rounded; the cosine of a
// is SinTable[a + 90].
extern int32_t SinTable[SinTableSize];

struct PointObject {
  int16_t screenX = 0;  // projected x; -32767 when the point was rejected
  int16_t screenY = 0;  // projected y; unchanged when the point was rejected
  int32_t pointX = 0, pointY = 0, pointZ = 0;  // input, replaced by the transformed point
  int32_t moveX = 0, moveY = 0, moveZ = 3000;  // translation after the rotation
  int16_t angleA = 0, angleB = 0, angleC = 0;  // whole degrees 0..360
  int32_t nearZ = 50;      // transformed z at or below this: rejected
  int32_t farZ = 100000;   // transformed z at or above this: rejected
};

struct PointRotationValues {
  int32_t sinA, cosA, sinB, cosB, sinC, cosC;
};

// The rotation of the last prepared PointObject, one for the whole program.
extern PointRotationValues PointRotation;

// Fills SinTable; run once at start-up.
void InitPointEngine();
void PointDefaults(PointObject& p);
void PreparePointRotation(const PointObject& p);
void ProjectPoint(PointObject& p);
