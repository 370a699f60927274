/*
 * The depth changes once per call but the angles once for each of FrameSteps, so a count of 0
 * still glides the ball without turning it.
 */
#include "control/ball.h"

#include "control/shared_objects.h"
#include "control/timer.h"

bool AddBall(Scene& scene) {
  Mesh* ball = BallObject;
  if (ball == nullptr) return false;
  // After a cue, the glide from 400 reaches 650 in ten calls.
  if (SyncValue == 1) ball->posZ = BallJumpDepth;
  else if (ball->posZ < BallRestDepth) ball->posZ = ball->posZ + BallGlideStep;
  for (uint16_t i = 0; i < FrameSteps; ++i) {
    ball->pitch = ball->pitch + 0.5;
    if (ball->pitch > 360.0) ball->pitch = ball->pitch - 360.0;
    ball->roll = ball->roll - 1.0;
    if (ball->roll < 0.0) ball->roll = ball->roll + 360.0;
    ball->yaw = ball->yaw + 1.25;
    if (ball->yaw > 360.0) ball->yaw = ball->yaw - 360.0;
  }
  return AddObject(scene, BallObject);
}
