// Angles in degrees stepped as the parts step them, for tests that follow a
// part's motion frame by frame: a step up comes back by 360 once the angle is
// above 360 (360 itself stays), a step down goes up by 360 once it is below 0;
// one wrap only, in the angle's own type (whole degrees or fractions).
#pragma once
#include <type_traits>

template <class T>
constexpr T TurnUp(T angle, std::type_identity_t<T> step) {
  angle += step;
  return angle > 360 ? static_cast<T>(angle - 360) : angle;
}

template <class T>
constexpr T TurnDown(T angle, std::type_identity_t<T> step) {
  angle -= step;
  return angle < 0 ? static_cast<T>(angle + 360) : angle;
}
