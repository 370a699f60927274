// The tenth part. A spiky object, textured and lit through a light map and a
// glass table, swings over a floor picture that is magnified a little more
// every frame, with the shared ball and a small mirrored copy of the spikes
// mixed into the picture; the spikes come closer whenever the ball jumps to
// the music. At random moments everything switches at once (the spikes'
// drawing mode, the output mode, the texture with its palette and dim table,
// the swing), and in the frame before each switch one of the makers' pictures
// flashes up. In the last 500 ticks a wall of 5 x 5 thumbnails builds up;
// after the last frame the closing credits fade in, stay for a moment and
// everything fades to blue.
#include <cmath>
#include <cstring>
#include <string>

#include "control/ball.h"
#include "control/demo.h"
#include "control/shared_objects.h"
#include "control/sound.h"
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
#include "parts/spikes.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/screen.h"
#include "video/sprite.h"

uint16_t CreditSwitchPeriod = FirstSwitchPeriod;

namespace {

constexpr Output::Mode StartMode = Output::SmoothThenCopy;
constexpr Output::Mode FlashMode = Output::WaitCopy;      // pictures 4 and 5 are shown plain
constexpr Output::Mode FeedbackMode = Output::DimSmoothThenCopy;  // the floor is not drawn in it
constexpr Output::Mode SwitchModes[5] = {Output::Jitter, Output::SmoothThenCopy, Output::DimSmoothThenCopy,
                                          Output::InterlacedCopy, Output::CheckerCopy};
constexpr int16_t WallTicks = 500;    // the last ticks of the part
constexpr int16_t EndTicks = 100;     // the loop stops with this much left
constexpr int16_t WallCells = 25;
constexpr int16_t CellWidth = 64;
constexpr int16_t CellHeight = 40;
constexpr uint16_t FlashPause = 50;   // ms
constexpr uint16_t CreditsPause = 1500;
constexpr double FloorGrowth = 0.8;   // rows per column of the floor's magnification
constexpr double BallToSpikes = 2.5;  // spike depth per ball depth
constexpr double SmallSpikes = 10.0;
constexpr double MirrorShrink = 8.0;
constexpr Colour White{63, 63, 63};
constexpr Colour Blue{0, 0, 63};

struct State {
  uint8_t* creditPixels[CreditPictureCount] = {};
  Palette* creditPalette[CreditPictureCount] = {};
  Texture textures[SpikeTextureCount] = {};
  Palette palettes[SpikeTextureCount];
  uint8_t dimTables[SpikeTextureCount][256] = {};
  uint8_t white[SpikeTextureCount] = {};
  int16_t k = 0;
  Texture reflection = nullptr;
  LightSet lightSet = nullptr;
  TranspTable mixTable = nullptr;
  Object3D spikeA = nullptr;
  Object3D spikeB = nullptr;
  Scene scene;
  int16_t lightSlot = -1;
  Vec3 lightFrom, lightTo;
  int16_t radiusX = 256, radiusY = 128;
  int16_t speedX = 2, speedY = 1;
  int16_t phaseX = 0, phaseY = 0;
  int16_t spin1 = 0, spin2 = 0, spin3 = 0;
  bool creditLock = false;
  int16_t wallCount = 0;
  int16_t flash = 0;
  SpriteSlot savedSlot0;
  bool slotBorrowed = false;
};

State s;

int16_t Lo16(int32_t v) { return static_cast<int16_t>(v); }
int16_t Turn(int16_t angle, int16_t speed) {
  angle = Lo16(int32_t{angle} + speed);
  return angle > 360 ? Lo16(int32_t{angle} - 360) : angle;
}

void LoadCreditPictures() {
  for (int i = 0; i < CreditPictureCount; ++i) {
    if (!GetBlock(s.creditPixels[i], BufferSize) || !GetBlock(s.creditPalette[i], sizeof(Palette)))
      Fail("Not enough memory for the credit pictures");
    if (!LoadPicture(CreditPictureNames[i], s.creditPixels[i], *s.creditPalette[i]))
      FailFile(std::string(CreditPictureNames[i]) + ".IMG");
    Palette& p = *s.creditPalette[i];
    p[0] = p[1] = p[2] = 0;
  }
}

void LoadMaterials() {
  if (!LoadPicture("FLOOR24", BackBuffer, s.palettes[0])) FailFile("FLOOR24.IMG");
  s.savedSlot0 = SharedSprites.slot[GrabSlot];
  SharedSprites.slot[GrabSlot] = SpriteSlot{ScreenWidth, ScreenHeight, BackBuffer};
  s.slotBorrowed = true;
  if (!LoadTexture("ORO", s.reflection, s.palettes[0])) FailFile("ORO.TEX");
  for (int i = 0; i < SpikeTextureCount; ++i)
    if (!LoadTexture(SpikeTextureNames[i], s.textures[i], s.palettes[i]))
      FailFile(std::string(SpikeTextureNames[i]) + ".TEX");
  if (!LoadLightSet(s.lightSet, "PARANOIA")) FailFile("PARANOIA.LGT");
  if (!LoadTranspTable(s.mixTable, "PARANOIA")) FailFile("PARANOIA.TRN");
}

void SetUp() {
  s = State{};
  ResetPartTicks();
  SetOutputMode(StartMode);
  SetRetraceWait(false);
  if (!CreateScene(s.scene, SceneCapacity)) Fail("Not enough memory for the scene");
  LoadCreditPictures();
  LoadMaterials();
  SetColour(BallObject, -1, NearestColour(White, s.palettes[0]));

  if (!LoadObject(s.spikeA, "PINCHO2")) FailFile("PINCHO2.3DN");
  SetEnvMap(s.spikeA, -1, s.reflection);
  SetDrawMode(s.spikeA, -1, ModeTexturedEnvLit);
  SetTexture(s.spikeA, -1, s.textures[0]);
  SetMixTable(s.spikeA, -1, s.mixTable);
  SetShadeTable(s.spikeA, -1, s.lightSet);

  // Palette 0's table is built last, so the dim table starts with it.
  for (int i = SpikeTextureCount - 1; i >= 0; --i) {
    BuildDimTable(0.9, s.palettes[i]);
    std::memcpy(s.dimTables[i], DimTable, sizeof DimTable);
    s.white[i] = NearestColour(White, s.palettes[i]);
  }

  if (!LoadObject(s.spikeB, "PINCHO2")) FailFile("PINCHO2.3DN");
  SetDrawMode(s.spikeB, -1, ModeGouraudMix);
  SetShadeTable(s.spikeB, -1, s.lightSet);
  SetMixTable(s.spikeB, -1, s.mixTable);
  ShrinkMesh(s.spikeB, -1, SmallSpikes);
  s.spikeB->posZ = 250.0;

  s.lightSlot = AddLight(s.scene);
  s.lightFrom = Vec3{-50.0, 50.0, -100.0};

  s.radiusX = 256;
  s.radiusY = 128;
  s.speedX = 2;
  s.speedY = 1;
  s.phaseX = static_cast<int16_t>(1 + Random(360));
  s.phaseY = static_cast<int16_t>(Random(360));
  s.spin1 = static_cast<int16_t>(1 + Random(5));
  s.spin2 = static_cast<int16_t>(Random(5));
  s.spin3 = static_cast<int16_t>(1 + Random(5));

  s.wallCount = 0;
  s.creditLock = false;
  s.k = 0;
  s.flash = 0;
  StartFade(0, 255, s.palettes[0]);
  FrameSteps = ResetFrameCounter();
  ++FrameCounter;
}

// Everything at once: drawing mode, output mode, texture with its palette
// and dim table, swing sizes and speeds, spin.
void Switch() {
  CreditSwitchPeriod = static_cast<uint16_t>(RandomBetween(3, 64));
  if (Random(4) == 0) {
    SetDrawMode(s.spikeA, -1, ModeTexturedEnvLit);
  } else {
    SetDrawMode(s.spikeA, -1, static_cast<uint8_t>(Random(DrawingModeCount)));
  }
  SetOutputMode(SwitchModes[Random(5)]);
  s.k = static_cast<int16_t>(Random(SpikeTextureCount));
  SetTexture(s.spikeA, -1, s.textures[s.k]);
  SetWholePalette(s.palettes[s.k]);
  SetColour(BallObject, -1, s.white[s.k]);
  std::memcpy(DimTable, s.dimTables[s.k], sizeof DimTable);
  s.speedX = RandomBetween(0, 10);
  s.speedY = RandomBetween(0, 10);
  s.radiusX = static_cast<int16_t>(1 << (2 + Random(7)));
  s.radiusY = static_cast<int16_t>(1 << (2 + Random(7)));
  s.spin1 = static_cast<int16_t>(Random(5));
  s.spin2 = static_cast<int16_t>(Random(5));
  s.spin3 = static_cast<int16_t>(Random(5));
}

void DrawFloor() {
  const int32_t n = static_cast<int32_t>(FrameCounter);
  DrawSpriteStretched(GrabSlot, Lo16(-n), Lo16(RoundToInt(-FloorGrowth * n)), Lo16(n + 320),
                      Lo16(RoundToInt(FloorGrowth * n) + 200));
}

void DrawObjects() {
  AddObject(s.scene, s.spikeA);
  AddBall(s.scene);
  Mesh& b = *s.spikeB;
  b.pitch = WrapUp(b.pitch + 1.0);
  b.roll = WrapDown(b.roll - 2.0);
  b.yaw = WrapUp(b.yaw + 3.0);
  s.lightTo = Vec3{b.posX * 8.0, b.posY * 8.0, -b.posZ * 3.0};
  AimLight(s.scene, s.lightSlot, s.lightFrom, s.lightTo);
  AddMesh(s.scene, s.spikeB, 0);
  DrawScene(s.scene, true);
}

void DrawBorder() {
  FillBox(0, 0, 319, 5, 0);
  FillBox(0, 195, 319, 200, 0);
  VLine(0, 0, 199, 0);
  VLine(319, 0, 199, 0);
}

void Swing() {
  Mesh& a = *s.spikeA;
  a.pitch = WrapUp(a.pitch + s.spin1);
  a.roll = WrapUp(a.roll + s.spin2);
  a.yaw = WrapUp(a.yaw + s.spin3);
  s.phaseX = Turn(s.phaseX, s.speedX);
  a.posX = s.radiusX * std::sin(s.phaseX * DegToRad);
  s.phaseY = Turn(s.phaseY, s.speedY);
  a.posY = s.radiusY * std::cos(2.0 * s.phaseY * DegToRad);
  a.posZ = BallToSpikes * BallObject->posZ;
  s.spikeB->posX = -a.posX / MirrorShrink;
  s.spikeB->posY = -a.posY / MirrorShrink;
}

// The thumbnail in the top-left cell, copied to the first wall-count cells
// of a 5 x 5 grid; the grid's 25th cell would lie below the screen.
void CreditWall() {
  Thumbnail(0, 0, s.white[s.k]);
  if (s.wallCount < WallCells) {
    s.creditLock = true;
    if (FrameCounter % 4 == 0) {
      SetWholePalette(s.palettes[s.k]);
      ++s.wallCount;
    }
  } else {
    s.creditLock = false;
  }
  int16_t column = 1, row = 0;
  for (int16_t i = 1; i <= s.wallCount; ++i) {
    if (i % 5 == 0) {
      ++row;
      column = 0;
    }
    if (row != 5) CopyCorner(Lo16(CellWidth * column), Lo16(CellHeight * row));
    ++column;
  }
}

void FlashCredit() {
  int16_t c;
  do {
    c = static_cast<int16_t>(Random(CreditPictureCount));
  } while (c == ClosingCreditPicture);
  s.flash = c;
  MoveBytes(s.creditPixels[c], Screen, BufferSize);
  SetWholePalette(*s.creditPalette[c]);
}

void Frame() {
  SyncValue = GetMusicSync(SyncChannel);
  FadeStep();
  const uint32_t m = FrameCounter % CreditSwitchPeriod;
  if (m == 0 && !s.creditLock) Switch();
  if (GetOutputMode() != FeedbackMode) DrawFloor();
  DrawObjects();
  DrawBorder();
  for (uint16_t step = 0; step < FrameSteps; ++step) Swing();
  TestEscape();
  if (PartTicksLeft() < WallTicks) CreditWall();
  if (m == uint32_t{CreditSwitchPeriod} - 1) FlashCredit();
  const bool plainFlash = s.flash == 4 || s.flash == 5;
  uint8_t mode = 0;
  if (plainFlash) {
    mode = GetOutputMode();
    SetOutputMode(FlashMode);
  }
  FrameSteps = ShowFrame();
  if (plainFlash) {
    Delay(FlashPause);
    SetOutputMode(mode);
    s.flash = 0;
  }
}

void ClosingCredits() {
  SetRetraceWait(true);
  SetOutputMode(Output::WaitOnly);
  PaletteBlack();
  MoveBytes(s.creditPixels[ClosingCreditPicture], VideoMemory, BufferSize);
  FadeToPalette(0, 255, *s.creditPalette[ClosingCreditPicture]);
  Delay(CreditsPause);
  FadeToColour(0, 255, Blue);
}

// Gives back whatever is still held and the borrowed sprite slot; also when
// the demo ends inside the part (Escape or a failure).
void Release() {
  for (int i = 0; i < CreditPictureCount; ++i) {
    FreeBlock(s.creditPixels[i], BufferSize);
    FreeBlock(s.creditPalette[i], sizeof(Palette));
  }
  FreeLightSet(s.lightSet);
  FreeTranspTable(s.mixTable);
  RemoveLight(s.scene, s.lightSlot);
  if (s.spikeA) FreeObject(s.spikeA);
  if (s.spikeB) FreeObject(s.spikeB);
  s.spikeA = s.spikeB = nullptr;
  FreeScene(s.scene);
  for (Texture& t : s.textures) FreeTexture(t);
  FreeTexture(s.reflection);
  if (s.slotBorrowed) SharedSprites.slot[GrabSlot] = s.savedSlot0;
  s.slotBorrowed = false;
}

struct Holdings {
  ~Holdings() { Release(); }
};

}  // namespace

void PartSpikes() {
  Holdings holdings;
  SetUp();
  do {
    Frame();
  } while (PartTicksLeft() >= EndTicks);
  ClosingCredits();
  Release();
}
