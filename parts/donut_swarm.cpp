// The twelfth part. Eight textured donuts drift and bounce inside a box in
// front of a large, turning, mirrored ball; the picture sharpens out of
// coarse blocks in its first frames. In the last 400 ticks reduced copies of
// the screen are laid out, row by row with a white flash for each row, as a
// cross of nine thumbnails on a 5 x 5 grid, and the centre thumbnail then
// grows towards the full screen.
#include <array>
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
#include "video/effects.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

constexpr Output::Mode PixelMode = Output::Pixelate;
constexpr Output::Mode PlainMode = Output::WaitCopy;
constexpr uint16_t FirstColumns = 5;
constexpr uint16_t FullColumns = 320;
constexpr int DonutCount = 8;
constexpr double BallScale = -6.0;  // inside out, six times the ball object (see SetUp)
constexpr int16_t CrossTicks = 400;  // the last ticks of the part
constexpr uint32_t RowPeriod = 8;    // frames between two new rows at the soonest
constexpr int16_t GridRows = 5;
constexpr int16_t CellWidth = 64;
constexpr int16_t CellHeight = 40;
// Cells n = 5 r + k + 1 of the 5 x 5 grid (column k, row r) on the two diagonals.
constexpr std::array<bool, 26> Cross = [] {
  std::array<bool, 26> on{};
  for (int n : {1, 5, 7, 9, 13, 17, 19, 21, 25}) on[n] = true;
  return on;
}();
// The centre cell, grabbed and grown once the cross is complete.
constexpr int16_t CentreX1 = 128, CentreY1 = 80, CentreX2 = 192, CentreY2 = 120;
constexpr int16_t ZoomStep = 3;
constexpr int16_t ZoomLimit = 85;    // the growth stops at 87
constexpr double ZoomAspect = 0.8;
constexpr double Focal = 512.0;
constexpr Colour White{63, 63, 63};
constexpr Colour Black{0, 0, 0};

struct Velocity {
  int16_t vx = 0, vy = 0, vz = 0;
};

struct State {
  Palette palette;
  LightSet lightSet = nullptr;
  Texture oro = nullptr, beige = nullptr, pattern = nullptr;
  Scene scene;
  Object3D ball = nullptr;
  Object3D donut[DonutCount] = {};
  Velocity velocity[DonutCount];
  uint16_t pix = FirstColumns;
  int16_t rows = 0;
  int16_t z = 0;
  bool zooming = false;
  uint8_t frameColour = 0;
};

State s;

int16_t RandomStep() {
  return Random(2) == 1 ? static_cast<int16_t>(Random(5)) : static_cast<int16_t>(-Random(5));
}

void SetUp() {
  s = State{};
  ResetPartTicks();
  SetOutputMode(PixelMode);
  SetRetraceWait(false);
  if (!CreateScene(s.scene, SceneCapacity)) Fail("Not enough memory for the scene");

  if (!LoadLightSet(s.lightSet, "MIX3")) FailFile("MIX3.LGT");
  if (!LoadTexture("ORO", s.oro, s.palette)) FailFile("ORO.TEX");
  if (!LoadTexture("BEIGE031", s.beige, s.palette)) FailFile("BEIGE031.TEX");
  if (!LoadTexture("PATRN575", s.pattern, s.palette)) FailFile("PATRN575.TEX");
  StartFade(0, 255, s.palette);
  s.frameColour = NearestColour(White, s.palette);

  if (!LoadObject(s.ball, "BOLA")) FailFile("BOLA.3DN");
  s.ball->posZ = 1300.0;
  SetDrawMode(s.ball, -1, ModeTexturedEnvLit);
  SetTexture(s.ball, -1, s.beige);
  SetEnvMap(s.ball, -1, s.beige);
  SetShadeTable(s.ball, -1, s.lightSet);
  // Turned inside out and enlarged to a large mirrored ball behind the
  // swarm. The ball object is sized as the small wire ball of the other
  // parts (radius 50), so it is enlarged six times rather than twice: the
  // ball stays as large as the swarm needs (radius 300 at depth 1300). The
  // part never clears the screen, and the ball is what renews the picture
  // behind the donuts; a small one leaves them smearing into one mass.
  ScaleMesh(s.ball, -1, BallScale);

  for (int i = 0; i < DonutCount; ++i) {
    Object3D& d = s.donut[i];
    if (i == 0) {
      if (!LoadObject(d, "DONUT")) FailFile("DONUT.3DN");
      d->nearZ = 50.0;
      ShrinkMesh(d, -1, 3.0);  // the clones share the shrunk geometry
    } else if (!CloneObject(s.donut[0], d)) {
      Fail("Not enough memory for the donuts");
    }
    d->posZ = RandomBetween(300, 700);
    d->posX = RandomBetween(-150, 150);
    d->posY = RandomBetween(-100, 100);
    SetShadeTable(d, -1, s.lightSet);
    SetDrawMode(d, -1, ModeTexturedEnvLit);
    SetTexture(d, -1, s.pattern);
    SetEnvMap(d, -1, s.oro);
    Velocity& v = s.velocity[i];
    v.vx = RandomStep();
    v.vy = RandomStep();
    v.vz = RandomStep();
  }

  s.scene.focal = Focal;
  s.z = 0;
  s.zooming = false;
  s.rows = 0;
  s.pix = FirstColumns;
  SetPixelation(FirstColumns);
  FrameSteps = ResetFrameCounter();
  ++FrameCounter;
}

void MoveObjects() {
  Mesh& ball = *s.ball;
  ball.pitch = WrapUp(ball.pitch + 1.0);
  ball.roll -= 1.0;
  ball.yaw = WrapUp(ball.yaw + 0.5);
  for (int i = 0; i < DonutCount; ++i) {
    Mesh& d = *s.donut[i];
    Velocity& v = s.velocity[i];
    d.pitch = WrapUp(d.pitch + i / 1.5);
    d.roll = WrapUp(d.roll + (i + 1));
    d.yaw = WrapUp(d.yaw + i * 1.25);
    d.posX += v.vx;
    if (std::fabs(d.posX) > 150.0) v.vx = static_cast<int16_t>(-v.vx);
    d.posY += v.vy;
    if (std::fabs(d.posY) > 100.0) v.vy = static_cast<int16_t>(-v.vy);
    d.posZ += v.vz;
    if (d.posZ < 200.0 || d.posZ > 800.0) v.vz = static_cast<int16_t>(-v.vz);
    AddMesh(s.scene, s.donut[i], 0);
  }
}

// Block columns double every second frame until the output is plain.
void Sharpen() {
  if (FrameCounter % 2 != 0 || s.pix >= FullColumns) return;
  s.pix = static_cast<uint16_t>(2 * s.pix);
  if (s.pix == FullColumns) {
    SetOutputMode(PlainMode);
  } else {
    SetPixelation(s.pix);
  }
}

void DrawCross() {
  if (s.rows <= 0) return;
  Thumbnail(0, 0, s.frameColour);
  for (int n = 1; n <= GridRows * s.rows; ++n) {
    if (!Cross[n]) continue;
    const int k = (n - 1) % 5, r = (n - 1) / 5;
    CopyCorner(static_cast<int16_t>(CellWidth * k), static_cast<int16_t>(CellHeight * r));
  }
}

void GrowCentre() {
  if (s.rows == GridRows) {
    s.zooming = true;
    GrabSprite(GrabSlot, CentreX1, CentreY1, CentreX2, CentreY2);
  }
  if (!s.zooming) return;
  const int16_t z = s.z;
  DrawSpriteStretchedTransparent(GrabSlot, static_cast<int16_t>(CentreX1 - z),
                                 static_cast<int16_t>(RoundToInt(-ZoomAspect * z) + CentreY1),
                                 static_cast<int16_t>(CentreX2 + z),
                                 static_cast<int16_t>(RoundToInt(ZoomAspect * z) + CentreY2));
  FreeSprite(GrabSlot);
  if (s.z < ZoomLimit) s.z = static_cast<int16_t>(s.z + ZoomStep);
}

void Frame() {
  FadeStep();
  MoveObjects();
  Sharpen();
  AddMesh(s.scene, s.ball, 0);
  DrawScene(s.scene, true);
  TestEscape();
  DrawCross();
  if (PartTicksLeft() < CrossTicks && FrameCounter % RowPeriod == 0 && s.rows < GridRows) {
    ++s.rows;
    PaletteWhite();
    StartFade(0, 255, s.palette);
  }
  GrowCentre();
  FrameSteps = ShowFrame();
}

// Gives back whatever is still held; also when the demo ends inside the
// part (Escape or a failure).
void Release() {
  FreeLightSet(s.lightSet);
  FreeTexture(s.oro);
  FreeTexture(s.beige);
  FreeTexture(s.pattern);
  FreeScene(s.scene);
  if (s.ball) FreeObject(s.ball);
  s.ball = nullptr;
  for (int i = DonutCount - 1; i >= 0; --i) {
    if (s.donut[i] == nullptr) continue;
    if (i > 0) {
      FreeClone(s.donut[i]);
    } else {
      FreeObject(s.donut[i]);
    }
    s.donut[i] = nullptr;
  }
}

struct Holdings {
  ~Holdings() { Release(); }
};

void TearDown() {
  FadeToColour(0, 255, Black);
  Release();
  SetRetraceWait(true);
}

}  // namespace

void PartDonutSwarm() {
  Holdings holdings;
  SetUp();
  do {
    Frame();
  } while (!PartTimeUp());
  TearDown();
}
