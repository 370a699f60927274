// The shared ball: BallObject turning in front of the camera, jumping close
// on music cue 1 and gliding back to its resting depth.
#pragma once
#include "engine3d/scene.h"

constexpr double BallRestDepth = 650.0;
constexpr double BallJumpDepth = 400.0;
constexpr double BallGlideStep = 25.0;

// Animates the ball's first mesh for this frame (SyncValue, FrameSteps) and
// answers AddObject of the scene with it. Call once per frame, after the
// frame's SyncValue is read and before DrawScene.
bool AddBall(Scene& scene);
