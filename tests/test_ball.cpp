// The shared ball: the jump on cue 1, the glide back, the steady turn.
#include <gtest/gtest.h>

#include <vector>

#include "control/ball.h"
#include "control/shared_objects.h"
#include "control/timer.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/scene.h"

namespace {

// Drives AddBall frame by frame on a one-triangle mesh and checks the mesh's depth and angles and
// the scene's face list. The fixture puts its own mesh in the global BallObject, and the frame
// helper sets the global SyncValue as the cue before it calls AddBall. FrameSteps sets how many
// turning steps one call takes. The old BallObject comes back after each test.
class BallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    verts_ = {{-10, -10, 0, 0, 0, 65536, 0, 0}, {-10, 10, 0, 0, 0, 65536, 0, 0}, {10, -10, 0, 0, 0, 65536, 0, 0}};
    faces_ = {{nullptr, 0, 1, 2, 0}};
    screen_.resize(3);
    ball_ = Mesh{};
    ball_.meshCount = 1;
    ball_.vertexCount = 3;
    ball_.faceCount = 1;
    // The mesh points into the three vectors, so they are filled first and must not grow while a
    // test runs.
    ball_.vertices = verts_.data();
    ball_.faces = faces_.data();
    ball_.screenVerts = screen_.data();
    ResetMeshSettings(&ball_, 0);
    ball_.posZ = BallRestDepth;
    SetDrawMode(&ball_, -1, ModeWire);
    // Put back in TearDown; otherwise BallObject would point at a destroyed fixture's mesh.
    savedBall_ = BallObject;
    BallObject = &ball_;
    FrameSteps = 1;
    SyncValue = -1;
    ASSERT_TRUE(CreateScene(scene_, SceneCapacity));
  }
  void TearDown() override {
    FreeScene(scene_);
    BallObject = savedBall_;
    SyncValue = -1;
  }
  // One frame: the cue, AddBall, then the drawing empties the list.
  bool Frame(int16_t cue) {
    SyncValue = cue;
    bool ok = AddBall(scene_);
    // AddBall leaves its face in the list, so without this the count would climb from frame to
    // frame.
    scene_.listCount = 0;
    return ok;
  }

  std::vector<MeshVertex> verts_;
  std::vector<MeshFace> faces_;
  std::vector<ScreenVertex> screen_;
  Mesh ball_{};
  Object3D savedBall_ = nullptr;
  Scene scene_;
};

TEST_F(BallTest, JumpsOnCueOneAndGlidesBackInTenFrames) {
  struct Case {
    std::vector<int16_t> cues;
    double startZ;
    std::vector<double> depths;  // after each frame
  } cases[] = {
      {{1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 650,
       {400, 400, 425, 450, 475, 500, 525, 550, 575, 600, 625, 650, 650, 650}},
      {{2, 0, -1, 13}, 650, {650, 650, 650, 650}},  // other cues leave the depth alone
      {{-1, 2, 1, 0}, 500, {525, 550, 400, 425}},   // other cues glide as no cue
      {{-1, -1}, 640, {665, 665}},                  // the glide is not capped
  };
  for (const Case& c : cases) {
    ball_.posZ = c.startZ;
    for (std::size_t i = 0; i < c.cues.size(); ++i) {
      ASSERT_TRUE(Frame(c.cues[i]));
      EXPECT_EQ(ball_.posZ, c.depths[i]) << "frame " << i << " start " << c.startZ;
    }
  }
}

TEST_F(BallTest, TurnsAndWrapsEveryStep) {
  struct Case {
    double pitch, roll, yaw;
    uint16_t steps;
    // One step adds 0.5 to pitch, takes 1 from roll and adds 1.25 to yaw: pitch 359.75 becomes
    // 360.25 and wraps to 0.25.
    double pitchAfter, rollAfter, yawAfter;
  } cases[] = {
      {0, 0, 0, 1, 0.5, 359, 1.25},
      {359.75, 0.5, 359, 1, 0.25, 359.5, 0.25},
      {359.5, 1, 358.75, 1, 360, 0, 360},  // exactly 360 and exactly 0 stay
      {10, 10, 10, 2, 11, 8, 12.5},
      {359.75, 0.5, 359.5, 3, 1.25, 357.5, 3.25},  // each step wraps on its own
  };
  for (const Case& c : cases) {
    ball_.pitch = c.pitch;
    ball_.roll = c.roll;
    ball_.yaw = c.yaw;
    FrameSteps = c.steps;
    ASSERT_TRUE(Frame(-1));
    EXPECT_DOUBLE_EQ(ball_.pitch, c.pitchAfter) << c.pitch << " x" << c.steps;
    EXPECT_DOUBLE_EQ(ball_.roll, c.rollAfter) << c.roll << " x" << c.steps;
    EXPECT_DOUBLE_EQ(ball_.yaw, c.yawAfter) << c.yaw << " x" << c.steps;
  }
  EXPECT_EQ(ball_.posZ, BallRestDepth);
}

TEST_F(BallTest, AddsItsFacesOrIsMissingWhenTheListIsFull) {
  // Called directly, as Frame would empty the list before it could be looked at.
  ASSERT_TRUE(AddBall(scene_));
  EXPECT_EQ(scene_.listCount, 1);
  EXPECT_EQ(scene_.faceList[0].mesh, &ball_);
  scene_.listCount = SceneCapacity;
  EXPECT_FALSE(AddBall(scene_));
  // Two calls of 0.5 each, the refused one included.
  EXPECT_EQ(ball_.pitch, 1.0);  // it still turned
  scene_.listCount = 0;
}

}  // namespace
