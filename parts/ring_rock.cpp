// The eleventh part. A large mirrored ring, close to the viewer, spins ever
// faster and after a while sinks slowly; a rock tumbles in front of it,
// following the moving light on a small loop, and the whole view starts to
// roll, faster and faster. The screen is never cleared, so everything smears
// over the frames before, and a framed thumbnail of the picture circles
// round the centre. Every 64 frames the palette jumps to a red, yellow or
// blue tinted copy of itself and fades back.
#include <cmath>

#include "control/demo.h"
#include "control/timer.h"
#include "control/toolkit.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "engine3d/scene.h"
#include "engine3d/texture.h"
#include "engine3d/vecmath.h"
#include "parts/parts.h"
#include "parts/ring_rock.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

constexpr Output::Mode PlainMode = Output::WaitCopy;
constexpr uint32_t TintPeriod = 64;     // frames between two tint flashes
constexpr uint32_t SpeedUpPeriod = 32;  // frames between two speed-ups
constexpr uint32_t SinkAfter = 350;     // frames before the ring sinks
constexpr double SpinStart = 0.1;
constexpr double SpinGrowth = 0.25;
constexpr double RollGrowth = 0.075;
constexpr double SinkStep = 2.0;
constexpr double SinkFloor = -200.0;
constexpr double RingScale = -3.5;      // mirrored and enlarged
constexpr double RockShrink = 2.25;
constexpr double LightToRock = 16.0;    // the rock follows the light at this fraction
constexpr double CircleRadius = 64.0;   // of the thumbnail's path
constexpr int16_t ThumbnailStep = 3;    // degrees per frame
constexpr Colour White{63, 63, 63};

struct State {
  Palette p;
  Palette red, yellow, blue;
  uint8_t white = 0;
  Texture rockTexture = nullptr;
  Texture ringTexture = nullptr;
  LightSet lightSet = nullptr;
  Object3D ring = nullptr;
  Object3D rock = nullptr;
  Scene scene;
  Vec3 light1, light2;
  int16_t lightSlot = -1;
  Camera camera;
  int16_t a = 180, b = 90, c = 240;
  double spin = SpinStart;
  double rollSpeed = 0.0;
  int16_t t = 0;
  bool running = false;
};

State s;

int16_t Lo16(int32_t v) { return static_cast<int16_t>(v); }
int16_t Turn(int16_t angle, int16_t step) {
  angle = Lo16(int32_t{angle} + step);
  return angle > 360 ? Lo16(int32_t{angle} - 360) : angle;
}
double Sin(int16_t angle) { return std::sin(angle * DegToRad); }
double Cos(int16_t angle) { return std::cos(angle * DegToRad); }

void SetUp() {
  s = State{};
  ResetPartTicks();
  ClearBuffers();
  SetOutputMode(PlainMode);
  SetRetraceWait(false);

  if (!LoadTexture("BURGN812", s.rockTexture, s.p)) FailFile("BURGN812.TEX");
  if (!LoadTexture("AZUL351", s.ringTexture, s.p)) FailFile("AZUL351.TEX");
  TintRed(0, 255, s.p, s.red);
  TintYellow(0, 255, s.p, s.yellow);
  TintBlue(0, 255, s.p, s.blue);
  StartFade(0, 255, s.p);
  s.white = NearestColour(White, s.p);
  if (!LoadLightSet(s.lightSet, "MIX")) FailFile("MIX.LGT");

  if (!LoadObject(s.ring, "DONUT")) FailFile("DONUT.3DN");
  ScaleMesh(s.ring, -1, RingScale);
  s.ring->posZ = 410.0;
  s.ring->posY = 200.0;
  s.ring->roll = 90.0;
  SetDrawMode(s.ring, -1, ModeTexturedGouraud);
  SetTexture(s.ring, -1, s.ringTexture);
  SetShadeTable(s.ring, -1, s.lightSet);

  if (!LoadObject(s.rock, "ROCA2")) FailFile("ROCA2.3DN");
  ShrinkMesh(s.rock, -1, RockShrink);
  s.rock->posZ = 550.0;
  SetDrawMode(s.rock, -1, ModeTexturedGouraud);
  SetTexture(s.rock, -1, s.rockTexture);
  SetShadeTable(s.rock, -1, s.lightSet);

  if (!CreateScene(s.scene, SceneCapacity)) Fail("Not enough memory for the scene");
  s.light1 = Vec3{-50.0, 50.0, -100.0};
  s.lightSlot = AddLight(s.scene);
  s.a = 180;
  s.b = 90;
  s.c = 240;
  s.spin = SpinStart;
  s.rollSpeed = 0.0;
  s.camera = Camera{};
  s.t = 0;
  FrameSteps = ResetFrameCounter();
  ++FrameCounter;
  s.running = true;
}

void TintFlash() {
  const Palette* tints[3] = {&s.red, &s.yellow, &s.blue};
  StartFadeFrom(0, 255, *tints[Random(3)], s.p);
}

void Step() {
  s.light2.x = Sin(s.a) * 256.0;
  s.a = Turn(s.a, 1);
  s.light2.y = Cos(s.b) * 512.0;
  s.b = Turn(s.b, 2);
  s.light2.z = Sin(s.c) * 1024.0;
  s.c = Turn(s.c, 3);
  if (FrameCounter % SpeedUpPeriod == 0) {
    s.spin += SpinGrowth;
    s.rollSpeed += RollGrowth;
  }
  double& roll = s.camera.angles.x;  // roll, pitch, yaw
  roll = WrapUp(roll + s.rollSpeed);
  Mesh& ring = *s.ring;
  if (FrameCounter > SinkAfter && ring.posY > SinkFloor) ring.posY -= SinkStep;
  ring.yaw -= s.spin;
  if (ring.yaw < 0.0) ring.yaw = 360.0;
  Mesh& rock = *s.rock;
  rock.posX = s.light2.x / LightToRock;
  rock.posY = s.light2.y / LightToRock;
  rock.pitch = WrapUp(rock.pitch + 2.0);
  rock.roll = WrapUp(rock.roll + 4.0);
  rock.yaw = WrapUp(rock.yaw + 6.0);
}

void Frame() {
  FadeStep();
  if (FrameCounter % TintPeriod == 0) TintFlash();
  for (uint16_t step = 0; step < FrameSteps; ++step) Step();
  SetCamera(s.scene, s.camera);
  AimLight(s.scene, s.lightSlot, s.light1, s.light2);
  AddObject(s.scene, s.ring);
  AddObject(s.scene, s.rock);
  DrawScene(s.scene, true);
  TestEscape();
  const int16_t x = Lo16(ProjectionCentreX - 32 + RoundToInt(Sin(s.t) * CircleRadius));
  const int16_t y = Lo16(ProjectionCentreY - 20 + RoundToInt(Cos(s.t) * CircleRadius));
  s.t = Turn(s.t, ThumbnailStep);
  Thumbnail(x, y, s.white);
  FrameSteps = ShowFrame();
}

// Gives back whatever is still held; also when the demo ends inside the
// part (Escape or a failure).
void Release() {
  s.running = false;
  RemoveLight(s.scene, s.lightSlot);
  FreeTexture(s.rockTexture);
  FreeTexture(s.ringTexture);
  FreeLightSet(s.lightSet);
  if (s.ring) FreeObject(s.ring);
  if (s.rock) FreeObject(s.rock);
  s.ring = s.rock = nullptr;
  FreeScene(s.scene);
}

struct Holdings {
  ~Holdings() { Release(); }
};

void TearDown() {
  PaletteWhite();
  Release();
  SetRetraceWait(true);
}

}  // namespace

RingRockView RingRockNow() {
  if (!s.running) return RingRockView{};
  return RingRockView{s.ring, s.rock, &s.camera, s.spin, s.rollSpeed};
}

void PartRingRock() {
  Holdings holdings;
  SetUp();
  do {
    Frame();
  } while (!PartTimeUp());
  TearDown();
}
