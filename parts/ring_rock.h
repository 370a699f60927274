// A look at the ring-and-rock part while it runs (for its tests and tools).
#pragma once
#include "engine3d/object.h"
#include "engine3d/scene.h"

struct RingRockView {
  const Mesh* ring = nullptr;  // nullptr while the part is not running
  const Mesh* rock = nullptr;
  const Camera* camera = nullptr;
  double spin = 0.0;           // the ring's yaw decrement per step
  double rollSpeed = 0.0;      // the view's roll increment per step
};
RingRockView RingRockNow();
