// The sixth part. The camera drifts and turns inside a textured cave while two
// textured rocks tumble near it under one moving light; the light level rises
// over the first frames and a short focal length gives a wide view. When fewer
// than 500 ticks remain the screen flashes white, the cave is gone, the camera
// turns back towards rest and the rocks settle near fixed places while every
// shown frame is darkened into the next one, leaving fading trails.
#include <cmath>

#include "control/demo.h"
#include "control/timer.h"
#include "control/toolkit.h"
#include "data/program_end.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "engine3d/scene.h"
#include "engine3d/texture.h"
#include "engine3d/vecmath.h"
#include "parts/parts.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

constexpr Output::Mode PlainMode = Output::WaitCopy;
constexpr Output::Mode TrailMode = Output::CopyThenDim;
constexpr int16_t TrailTicks = 500;  // the last ticks of the part
constexpr double AmbientStep = 8.25;
constexpr double WideFocal = 128.0;
constexpr double DarkAmbient = -128.0;

struct State {
  Palette p;
  Texture caveTexture = nullptr;
  Texture rockTexture = nullptr;
  LightSet lightSet = nullptr;
  Object3D cave = nullptr;
  Object3D rockA = nullptr;
  Object3D rockB = nullptr;
  Vec3 light1, light2;
  int16_t lightSlot = -1;
  Camera camera;
  int16_t a = 0, b = 90;
  double savedAmbient = 0.0;
  Scene scene;
};

State s;

// Angles in degrees. Wrap: above 360 after a step, take 360 off once.
int16_t Advance(int16_t angle) {
  angle = static_cast<int16_t>(angle + 2);
  return angle > 360 ? static_cast<int16_t>(angle - 360) : angle;
}
double Sin(int16_t angle) { return std::sin(angle * DegToRad); }
double Cos(int16_t angle) { return std::cos(angle * DegToRad); }

void Tumble(Mesh& rock, double pitch, double roll, double yaw) {
  rock.pitch = WrapUp(rock.pitch + pitch);
  rock.roll = WrapUp(rock.roll + roll);
  rock.yaw = WrapUp(rock.yaw + yaw);
}
// One step towards the target from both sides: above it lower by the step,
// then below it raise by the step.
double Approach(double v, double target, double step) {
  if (v > target) v -= step;
  if (v < target) v += step;
  return v;
}
void AimSecondLight() { s.light2 = Vec3{Sin(s.a) * 256.0, Cos(s.a) * 512.0, Sin(s.b) * 1024.0}; }

void SetUp() {
  s = State{};
  ResetPartTicks();
  SetOutputMode(PlainMode);
  SetRetraceWait(false);
  if (!CreateScene(s.scene, SceneCapacity)) Fail("Not enough memory for the scene");

  if (!LoadTexture("PLATEOX2", s.caveTexture, s.p)) FailFile("PLATEOX2.TEX");
  if (!LoadTexture("TUNEL4", s.rockTexture, s.p)) FailFile("TUNEL4.TEX");
  SetWholePalette(s.p);
  BuildDimTable(0.9, s.p);
  if (!LoadLightSet(s.lightSet, "MIX2")) FailFile("MIX2.LGT");

  if (!LoadObject(s.cave, "CUEVA")) FailFile("CUEVA.3DN");
  s.cave->posZ = 6500.0;
  s.cave->nearZ = 50.0;
  SetDrawMode(s.cave, -1, ModeTexturedGouraud);
  SetTexture(s.cave, -1, s.caveTexture);
  SetShadeTable(s.cave, -1, s.lightSet);

  if (!LoadObject(s.rockA, "ROCA2")) FailFile("ROCA2.3DN");
  s.rockA->posZ = 6500.0;
  s.rockA->nearZ = 25.0;
  ScaleMesh(s.rockA, -1, 2.0);
  ShrinkTexCoords(s.rockA, -1, 2.0);
  SetDrawMode(s.rockA, -1, ModeTexturedGouraud);
  SetTexture(s.rockA, -1, s.rockTexture);
  SetShadeTable(s.rockA, -1, s.lightSet);

  if (!CloneObject(s.rockA, s.rockB)) Fail("Not enough memory for the second rock");
  s.rockB->posZ = 6250.0;

  s.light1 = Vec3{50.0, -50.0, -100.0};
  s.lightSlot = AddLight(s.scene);
  s.camera = Camera{};
  s.camera.position.z = 6000.0;
  s.savedAmbient = s.scene.ambient;
  s.scene.focal = WideFocal;
  s.scene.ambient = DarkAmbient;
  s.a = 0;
  s.b = 90;
  FrameSteps = ResetFrameCounter();
}

void CaveFrame() {
  if (s.scene.ambient < s.savedAmbient) s.scene.ambient += AmbientStep;
  for (uint16_t step = 0; step < FrameSteps; ++step) {
    Vec3& angles = s.camera.angles;  // roll, pitch, yaw
    angles.z = WrapDown(angles.z - 1.95);
    angles.x = WrapUp(angles.x + 0.85);
    angles.y = WrapUp(angles.y + 0.4);
    s.camera.position.x = Sin(s.a) * 1024.0;
    s.a = Advance(s.a);
    s.camera.position.y = Cos(s.a) * 256.0;
    AimSecondLight();
    s.b = Advance(s.b);
    const double lz = s.light2.z;
    Tumble(*s.rockA, 1.0, 2.0, 3.0);
    s.rockA->posX = lz;
    s.rockA->posY = lz / 2.0;
    Tumble(*s.rockB, 3.0, 2.0, 1.0);
    s.rockB->posX = -(lz / 2.0);
    s.rockB->posY = -lz;
  }
  TestEscape();
  SetCamera(s.scene, s.camera);
  AimLight(s.scene, s.lightSlot, s.light1, s.light2);
  AddObject(s.scene, s.cave);
  AddObject(s.scene, s.rockA);
  AddObject(s.scene, s.rockB);
  DrawScene(s.scene, true);
  FrameSteps = ShowFrame();
}

void ChangeOver() {
  SetRetraceWait(true);
  PaletteWhite();
  SetWholePalette(s.p);  // the white shows until this is uploaded at the next retrace
  SetOutputMode(TrailMode);
}

void TrailFrame() {
  Vec3& angles = s.camera.angles;
  if (angles.y > 0.0) angles.y -= 5.0;
  if (angles.x > 0.0) angles.x -= 5.0;
  if (angles.z > 0.0) angles.z -= 5.0;
  s.camera.position.x = Approach(s.camera.position.x, 0.0, 10.0);
  s.camera.position.y = Approach(s.camera.position.y, 0.0, 10.0);

  Tumble(*s.rockA, 2.0, 4.0, 6.0);
  s.rockA->posX = Approach(s.rockA->posX, 250.0, 50.0);
  s.rockA->posY = Approach(s.rockA->posY, 100.0, 50.0);
  Tumble(*s.rockB, 6.0, 4.0, 2.0);
  s.rockB->posX = Approach(s.rockB->posX, -100.0, 50.0);
  s.rockB->posY = Approach(s.rockB->posY, -50.0, 50.0);

  AimSecondLight();
  s.b = Advance(s.b);
  s.a = Advance(s.a);

  AimLight(s.scene, s.lightSlot, s.light1, s.light2);
  SetCamera(s.scene, s.camera);
  AddObject(s.scene, s.rockA);
  AddObject(s.scene, s.rockB);
  DrawScene(s.scene, true);
  TestEscape();
  ShowFrame();
}

// Gives back whatever is still held; also when the part ends the program by
// Escape or a failure.
void Release() {
  FreeLightSet(s.lightSet);
  FreeTexture(s.caveTexture);
  FreeTexture(s.rockTexture);
  FreeScene(s.scene);
  if (s.cave) FreeObject(s.cave);
  if (s.rockB) FreeClone(s.rockB);
  if (s.rockA) FreeObject(s.rockA);
  s.cave = s.rockA = s.rockB = nullptr;
}

struct Holdings {
  ~Holdings() { Release(); }
};

void TearDown() {
  PaletteWhite();
  FreeLightSet(s.lightSet);
  FreeTexture(s.caveTexture);
  FreeTexture(s.rockTexture);
  RemoveLight(s.scene, s.lightSlot);
  FreeScene(s.scene);
  FreeObject(s.cave);
  FreeClone(s.rockB);
  FreeObject(s.rockA);
  s.cave = s.rockA = s.rockB = nullptr;
}

}  // namespace

void PartCaveRocks() {
  Holdings holdings;
  SetUp();
  while (PartTicksLeft() >= TrailTicks) CaveFrame();
  ChangeOver();
  do {
    TrailFrame();
  } while (!PartTimeUp());
  TearDown();
}
