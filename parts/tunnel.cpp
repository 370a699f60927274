// The eighth part. A textured tunnel is drawn in 2 x 2 blocks from two lookup
// maps, the makers' logo lies over it and a textured ball flies in and
// tumbles in front. Eight white tiles cover the screen at first and vanish one
// by one in random order; then the tunnel strobes: every fourth frame the
// palette flashes white and the tunnel moves on to the next of six textures.
// Every frame is blurred before it is shown; in the last 100 ticks nothing
// new is drawn and the last picture melts away under the blur.
#include <array>
#include <string>
#include <string_view>

#include "control/demo.h"
#include "control/timer.h"
#include "control/toolkit.h"
#include "data/archive.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "engine3d/scene.h"
#include "engine3d/texture.h"
#include "fills/primitives.h"
#include "parts/parts.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/screen.h"

namespace {

constexpr Output::Mode BlurThenShowMode = Output::SmoothThenCopy;  // Smooth, then wait and copy
constexpr Output::Mode ShowThenBlurMode = Output::CopyThenSmooth;  // wait and copy, then Smooth
constexpr int16_t MeltTicks = 100;        // the last ticks of the part

constexpr int MapLines = 100;
constexpr int MapColumns = 160;
constexpr uint32_t MapBytes = MapLines * MapColumns;  // 16000
constexpr int BlockRows = 99;                          // map lines 99..1
constexpr int BlockColumns = 159;                      // map columns 159..1

constexpr int TileCount = 8;
constexpr uint32_t TileInterval = 16;  // frames between two vanishing tiles
constexpr uint8_t TileColour = 255;

constexpr double BallStartDepth = 50000.0;
constexpr double BallRestDepth = 4500.0;
constexpr double BallScale = 3.0;
constexpr double BallApproach = 500.0;

constexpr int TextureCount = 6;

// The tunnel textures; the names are fixed, the palettes and textures are
// filled when the part loads them, and the palettes stay for the whole run.
struct TunnelTexture {
  std::string_view name;
  Palette palette;
  Texture texture = nullptr;
};
std::array<TunnelTexture, TextureCount> Textures = {{
    {"PARANOIA", {}, nullptr},
    {"8KZ04", {}, nullptr},
    {"GRANIROS", {}, nullptr},
    {"ALTAQUA", {}, nullptr},
    {"TILED3", {}, nullptr},
    {"4KZ04", {}, nullptr},
}};

struct State {
  uint8_t* logo = nullptr;
  uint8_t* rowMap = nullptr;
  uint8_t* columnMap = nullptr;
  int16_t entry = 1;  // 1..6
  uint8_t rowOffset = 0, columnOffset = 0;
  int16_t rowSpeed = 0, columnSpeed = 0;
  Object3D ball = nullptr;
  Scene scene;
  std::array<bool, TileCount + 1> tile = {};  // tiles 1..8
  int16_t tilesLeft = TileCount;
  uint16_t strobe = 1;
};

State s;

TunnelTexture& Current() { return Textures[static_cast<std::size_t>(s.entry - 1)]; }

double Turn(double angle, double step) {
  angle += step;
  return angle > 360.0 ? angle - 360.0 : angle;
}

void NewSpeeds() {
  s.rowSpeed = RandomBetween(-2, 2);
  s.columnSpeed = RandomBetween(-2, 2);
}

void SetUp() {
  ResetPartTicks();
  s = State{};
  for (TunnelTexture& t : Textures) t.texture = nullptr;
  SetOutputMode(BlurThenShowMode);

  if (!GetBlock(s.logo, BufferSize)) Fail("Not enough memory for the logo");
  // The picture's own palette is overwritten by the first texture's below.
  if (!LoadPicture("MG", s.logo, Textures[0].palette)) FailFile("MG.IMG");

  if (!GetBlock(s.rowMap, MapBytes) || !GetBlock(s.columnMap, MapBytes)) Fail("Not enough memory for the tunnel maps");
  ArchiveFile maps;
  if (OpenEntry(maps, "TUNEL.BIN") != EntryOpened) FailFile("TUNEL.BIN");
  ReadEntry(maps, s.rowMap, MapBytes);
  ReadEntry(maps, s.columnMap, MapBytes);
  CloseEntry(maps);

  for (TunnelTexture& t : Textures)
    if (!LoadTexture(t.name, t.texture, t.palette)) FailFile(std::string(t.name) + ".TEX");

  s.entry = 1;
  do NewSpeeds();
  while (s.rowSpeed == s.columnSpeed);
  SetWholePalette(Current().palette);

  if (!LoadObject(s.ball, "BOLA")) FailFile("BOLA.3DN");
  SetDrawMode(s.ball, -1, ModeTextured);
  SetTexture(s.ball, -1, Current().texture);
  // The ball object is sized as the small wire ball of other parts; at its
  // resting depth here, far down the tunnel, it is shown three times as
  // large so that it reads as a ball in the tunnel's dark far end.
  ScaleMesh(s.ball, -1, BallScale);
  s.ball->posZ = BallStartDepth;
  if (!CreateScene(s.scene, SceneCapacity)) Fail("Not enough memory for the scene");

  s.rowOffset = 0;
  s.columnOffset = 0;
  s.strobe = 1;
  s.tile.fill(true);
  s.tilesLeft = TileCount;
  FrameSteps = ResetFrameCounter();
  ++FrameCounter;
}

// 99 rows of 159 blocks of 2 x 2 pixels over x 0..317, y 0..197; the maps are
// read turned by a half turn, so their line 0 and column 0 are never shown.
void DrawTunnel() {
  const uint8_t* texels = Current().texture;
  for (int r = 0; r < BlockRows; ++r) {
    const int line = (MapLines - 1 - r) * MapColumns;
    uint8_t* top = Screen + 2 * r * ScreenWidth;
    uint8_t* bottom = top + ScreenWidth;
    for (int c = 0; c < BlockColumns; ++c) {
      const int at = line + (MapColumns - 1 - c);
      const uint8_t row = static_cast<uint8_t>(s.rowMap[at] + s.rowOffset);
      const uint8_t column = static_cast<uint8_t>(s.columnMap[at] + s.columnOffset);
      const uint8_t texel = texels[row * 256 + column];
      top[2 * c] = top[2 * c + 1] = texel;
      bottom[2 * c] = bottom[2 * c + 1] = texel;
    }
  }
}

void OverlayLogo() {
  for (uint32_t p = 0; p < PicturePixels; ++p)
    if (s.logo[p] != 0) Screen[p] = s.logo[p];
}

void StrobeStep() {
  ++s.strobe;
  const uint16_t p = s.strobe % 4;
  if (p == 3) PaletteWhite();
  if (p == 0) {
    s.entry = s.entry == TextureCount ? 1 : static_cast<int16_t>(s.entry + 1);
    NewSpeeds();
    SetWholePalette(Current().palette);
    SetTexture(s.ball, -1, Current().texture);
  }
}

void RemoveOneTile() {
  int t;
  do t = 1 + Random(TileCount);
  while (!s.tile[static_cast<std::size_t>(t)]);
  s.tile[static_cast<std::size_t>(t)] = false;
  --s.tilesLeft;
}

void DrawTiles() {
  for (int16_t t = 1; t <= TileCount; ++t) {
    if (!s.tile[static_cast<std::size_t>(t)]) continue;
    if (t <= 4)
      FillBox(static_cast<int16_t>((t - 1) * 80), 0, static_cast<int16_t>(t * 80), 100, TileColour);
    else
      FillBox(static_cast<int16_t>((t - 5) * 80), 100, static_cast<int16_t>((t - 4) * 80), 199, TileColour);
  }
}

void Frame() {
  for (uint16_t step = 0; step < FrameSteps; ++step) {
    s.rowOffset = static_cast<uint8_t>(s.rowOffset + s.rowSpeed);
    s.columnOffset = static_cast<uint8_t>(s.columnOffset + s.columnSpeed);
  }
  DrawTunnel();
  OverlayLogo();

  Mesh& ball = *s.ball;
  if (s.tilesLeft > 0 && ball.posZ > BallRestDepth) ball.posZ -= BallApproach;
  ball.yaw = Turn(ball.yaw, 1.0);
  ball.roll = Turn(ball.roll, 2.0);
  ball.pitch = Turn(ball.pitch, 3.0);
  AddObject(s.scene, s.ball);
  DrawScene(s.scene, false);

  if (s.tilesLeft == 0)
    StrobeStep();
  else if (FrameCounter % TileInterval == 0)
    RemoveOneTile();
  DrawTiles();

  TestEscape();
  FillBox(0, 198, 319, 199, 0);
  FrameSteps = ShowFrame();
}

// Nothing new is drawn: each frame shown is the last one blurred once more.
void Melt() {
  SetWholePalette(Current().palette);
  FrameBox(0, 0, 319, 199, 0);
  SetOutputMode(ShowThenBlurMode);
  do {
    WaitRetrace();
    FrameSteps = ShowFrame();
  } while (!PartTimeUp());
}

void Release() {
  FreeObject(s.ball);
  s.ball = nullptr;
  FreeScene(s.scene);
  FreeBlock(s.logo, BufferSize);
  FreeBlock(s.rowMap, MapBytes);
  FreeBlock(s.columnMap, MapBytes);
  for (TunnelTexture& t : Textures) FreeTexture(t.texture);
}

}  // namespace

void PartTunnel() {
  SetUp();
  do Frame();
  while (PartTicksLeft() >= MeltTicks);
  Melt();
  Release();
}
