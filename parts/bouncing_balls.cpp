// The seventh part. In front of a huge, slowly turning textured sphere up to
// eight textured balls bounce, each on its own parabola in height and back and
// forth in width and depth; at every second touch of the bottom the bounce
// sound plays, panned to the ball's place across the screen. The balls come
// one every 64 frames with a white flash; 600 ticks before the end the palette
// flashes white and fades to the gold palette, and in the last 100 ticks eight
// white tiles cover the screen one by one. Every shown frame is smoothed.
#include <array>

#include "control/demo.h"
#include "control/sample.h"
#include "control/timer.h"
#include "control/toolkit.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "engine3d/scene.h"
#include "engine3d/texture.h"
#include "engine3d/vecmath.h"
#include "fills/primitives.h"
#include "parts/parts.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

constexpr Output::Mode SmoothMode = Output::SmoothThenCopy;
constexpr int BallCount = 8;
constexpr int TileCount = 8;
constexpr int16_t GoldTicks = 600;   // the palette change before the end
constexpr int16_t TileTicks = 100;   // the tiles in the last ticks
constexpr uint32_t BallPeriod = 64;  // frames between two new balls
constexpr uint8_t TileColour = 255;
constexpr int16_t HeightTurn = 30;
constexpr int16_t HeightStep = 2;
constexpr int16_t WidthStep = 50;
constexpr int16_t DepthStep = 100;
constexpr double WidthLimit = 1300.0;
constexpr double NearLimit = 1000.0, FarLimit = 6000.0;
// The ball object is sized as the small wire ball of other parts; here the
// balls are shown three times as large and the sphere behind them 45 times,
// so that the balls read as balls and the sphere fills the background.
constexpr double BallScale = 3.0;
constexpr double SphereScale = 45.0;

struct Motion {
  int16_t h = 0, dh = 0, dx = 0, dz = 0;
};

struct State {
  Palette w, p, o;
  LightSet lightSet = nullptr;
  Texture textureP = nullptr;
  Texture textureO = nullptr;
  std::array<Object3D, BallCount> balls = {};
  std::array<Motion, BallCount> motion = {};
  Object3D sphere = nullptr;
  SoundSample bounce;
  bool bounceLoaded = false;
  int16_t lastBall = -1;
  bool bounced = false;
  bool fading = true;
  bool endFlash = false;
  std::array<bool, TileCount + 1> tile = {};  // numbered 1 to 8
  int16_t tilesShown = 0;
  Scene scene;
};

State s;

int16_t EitherSign(int16_t magnitude) { return Random(2) == 0 ? magnitude : static_cast<int16_t>(-magnitude); }

void SetUp() {
  s = State{};
  ResetPartTicks();
  SetOutputMode(SmoothMode);
  FillPaletteRange(s.w, 0, 255, Colour{63, 63, 63});
  SetRetraceWait(false);

  Object3D& ball0 = s.balls[0];
  if (!LoadObject(ball0, "BOLA")) FailFile("BOLA.3DN");
  if (!LoadLightSet(s.lightSet, "PARANOIA")) FailFile("PARANOIA.LGT");
  if (!LoadTexture("ORO", s.textureO, s.o)) FailFile("ORO.TEX");
  if (!LoadTexture("PARANOIA", s.textureP, s.p)) FailFile("PARANOIA.TEX");
  ScaleMesh(ball0, -1, BallScale);
  SetEnvMap(ball0, -1, s.textureO);
  SetTexture(ball0, -1, s.textureP);
  StartFade(0, 255, s.p);

  if (!LoadObject(s.sphere, "BOLA")) FailFile("BOLA.3DN");
  SetEnvMap(s.sphere, -1, s.textureP);
  SetTexture(s.sphere, -1, s.textureP);
  SetDrawMode(s.sphere, -1, ModeTexturedEnvLit);
  SetShadeTable(s.sphere, -1, s.lightSet);
  ScaleMesh(s.sphere, -1, SphereScale);
  s.sphere->posZ = 10000.0;

  if (!LoadSample("REBOTE", s.bounce)) FailFile("REBOTE.WAV");
  s.bounceLoaded = true;

  for (int i = 0; i < BallCount; ++i) {
    if (i > 0 && !CloneObject(ball0, s.balls[i])) Fail("Not enough memory for the balls");
    Object3D ball = s.balls[i];
    SetDrawMode(ball, -1, ModeTexturedEnvLit);
    SetShadeTable(ball, -1, s.lightSet);
    ball->posX = RandomBetween(-1300, 1300);
    ball->posZ = RandomBetween(1000, 6000);
    ball->roll = Random(360);
    ball->yaw = Random(360);
    ball->pitch = Random(360);
    Motion& m = s.motion[i];
    m.h = RandomBetween(-HeightTurn, HeightTurn);
    m.dh = EitherSign(HeightStep);
    m.dx = EitherSign(WidthStep);
    m.dz = EitherSign(DepthStep);
  }

  s.lastBall = -1;
  s.bounced = false;
  s.tilesShown = 0;
  s.tile = {};
  s.fading = true;
  s.endFlash = false;
  if (!CreateScene(s.scene, SceneCapacity)) Fail("Not enough memory for the scene");
  FrameSteps = ResetFrameCounter();
}

void MoveBall(Mesh& ball, Motion& m) {
  m.h = static_cast<int16_t>(m.h + m.dh);
  if (m.h < -HeightTurn || m.h > HeightTurn) {
    m.dh = static_cast<int16_t>(-m.dh);
    if (m.h < -HeightTurn) s.bounced = true;
  }
  ball.posY = static_cast<int16_t>(m.h * m.h - 800);
  if (ball.posX < -WidthLimit || ball.posX > WidthLimit) m.dx = static_cast<int16_t>(-m.dx);
  ball.posX += m.dx;
  if (ball.posZ < NearLimit || ball.posZ > FarLimit) m.dz = static_cast<int16_t>(-m.dz);
  ball.posZ += m.dz;
  if (s.bounced) {
    s.bounce.panning = static_cast<int8_t>(RoundToInt(ball.posX / 32.0));
    PlaySample(s.bounce);
    s.bounced = false;
    s.fading = true;
  }
  ball.pitch = WrapUp(ball.pitch + 2.0);
  ball.roll = WrapDown(ball.roll - 1.0);
  ball.yaw = WrapUp(ball.yaw + 2.5);
}

void DrawTiles() {
  for (int16_t t = 1; t <= 4; ++t)
    if (s.tile[t]) FillBox(static_cast<int16_t>((t - 1) * 80), 0, static_cast<int16_t>(t * 80), 100, TileColour);
  for (int16_t t = 5; t <= 8; ++t)
    if (s.tile[t])
      FillBox(static_cast<int16_t>((t - 5) * 80), 100, static_cast<int16_t>((t - 4) * 80), 199, TileColour);
}

void Frame() {
  if (s.fading && FadeStep()) s.fading = false;

  for (uint16_t step = 0; step < FrameSteps; ++step) {
    Mesh& sphere = *s.sphere;
    sphere.pitch = WrapUp(sphere.pitch + 1.0);
    sphere.roll = WrapUp(sphere.roll + 2.0);
    sphere.yaw = WrapDown(sphere.yaw - 1.0);
    for (int i = 0; i <= s.lastBall; ++i) MoveBall(*s.balls[i], s.motion[i]);
  }

  AddObject(s.scene, s.sphere);
  for (int i = 0; i <= s.lastBall; ++i) AddObject(s.scene, s.balls[i]);
  DrawScene(s.scene, true);

  if (!s.endFlash && PartTicksLeft() < GoldTicks) {
    s.p = s.o;
    PaletteWhite();
    WaitRetrace();
    StartFade(0, 255, s.p);
    s.endFlash = true;
  }
  if (s.endFlash) FadeStep();

  TestEscape();
  HLine(0, 0, 319, 0);
  HLine(0, 199, 319, 0);

  if (PartTicksLeft() < TileTicks && s.tilesShown < TileCount && FrameCounter % 4 == 0) {
    int t;
    do {
      t = 1 + Random(TileCount);
    } while (s.tile[t]);
    s.tile[t] = true;
    ++s.tilesShown;
  }
  DrawTiles();

  FrameSteps = ShowFrame();
  if (FrameCounter % BallPeriod == 0 && s.lastBall < BallCount - 1) {
    ++s.lastBall;
    // The new ball arrives with a white flash: its fade is stepped from the
    // next frame on, by the fading rule or, after the gold change, by the
    // end flash's own step (a second step would halve the flash).
    if (!s.fading) {
      StartFadeFrom(0, 255, s.w, s.p);
      s.fading = !s.endFlash;
    }
  }
}

// Gives back whatever is still held; also when the part ends the program by
// Escape or a failure.
void Release() {
  FreeTexture(s.textureP);
  FreeTexture(s.textureO);
  if (s.sphere) FreeObject(s.sphere);
  for (int i = BallCount - 1; i >= 0; --i) {
    if (s.balls[i] == nullptr) continue;
    if (i > 0) FreeClone(s.balls[i]);
    else FreeObject(s.balls[i]);
  }
  FreeLightSet(s.lightSet);
  FreeScene(s.scene);
  if (s.bounceLoaded) FreeSample(s.bounce);
  s.sphere = nullptr;
  s.balls = {};
  s.bounceLoaded = false;
}

struct Holdings {
  ~Holdings() { Release(); }
};

void TearDown() {
  FreeTexture(s.textureP);
  FreeTexture(s.textureO);
  FreeObject(s.sphere);
  for (int i = 1; i < BallCount; ++i) FreeClone(s.balls[i]);
  FreeObject(s.balls[0]);
  FreeLightSet(s.lightSet);
  FreeScene(s.scene);
  FreeSample(s.bounce);
  s.sphere = nullptr;
  s.balls = {};
  s.bounceLoaded = false;
  SetRetraceWait(true);
}

}  // namespace

void PartBouncingBalls() {
  Holdings holdings;
  SetUp();
  do {
    Frame();
  } while (!PartTimeUp());
  TearDown();
}
