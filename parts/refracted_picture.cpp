// The third part. A picture, turned by half a turn, is seen through rippling
// water: every frame a field of cosine bands around the screen centre is
// drawn into a height buffer, and each screen pixel takes the picture pixel
// displaced by the slope of that field. The bands grow denser every 128
// frames. The wire ball flies in and then jumps on every music cue 1, and
// each cue flashes the palette to a red or a yellow tint of the picture's
// colours. It opens with a fade from white and ends with a fast fade to red.
#include <cmath>
#include <cstdint>
#include <numbers>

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
#include "fills/primitives.h"
#include "parts/parts.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/screen.h"

namespace {

constexpr Output::Mode PlainMode = Output::WaitCopy;
constexpr uint32_t PictureBlock = 65535;  // the block request; 64000 bytes hold the picture
constexpr Colour White{63, 63, 63};
constexpr Colour Red{63, 0, 0};

constexpr double BallFar = 100000.0;
constexpr double BallApproach = 325.0;
constexpr int16_t CentreX = 160;
constexpr int16_t CentreY = 100;
constexpr uint8_t WideBands = 12;    // the start shift: broad bands
constexpr uint8_t DenseBands = 5;    // the shift stops above this
constexpr uint32_t DenserEvery = 128;  // frames
constexpr uint16_t PhaseStep = 5;
constexpr int16_t EndingTicks = 25;

constexpr int FieldRows = 199;  // rows 0..198 of the height buffer; row 199 is never written

struct State {
  uint8_t* heights = nullptr;  // BufferSize bytes, 320 per row
  uint8_t* picture = nullptr;  // PictureBlock bytes
  int8_t cosine[256] = {};
  Palette original, red, yellow, white;
  uint8_t shift = WideBands;
  uint16_t phase = 0;
  bool ending = false;
  Scene scene;
};

State s;

void BuildCosine() {
  for (int i = 0; i < 256; ++i)
    s.cosine[i] = static_cast<int8_t>(std::nearbyint(std::cos(2.0 * std::numbers::pi * i / 256.0) * 64.0));
}

// The saddle field: a = (r - y0)^2 plus the running sum of (x0 - 1 - c) along
// the row, all in 16 bits; its shifted value plus the phase picks the band.
void DrawBands() {
  const int8_t* k = s.cosine;
  const uint8_t shift = s.shift;
  const uint16_t phase = s.phase;
  for (int row = 0; row < FieldRows; ++row) {
    const int r = 199 - row;
    int16_t a = static_cast<int16_t>((r - CentreY) * (r - CentreY));
    uint8_t* out = s.heights + RowOffset[row];
    for (int c = 0; c < ScreenWidth; ++c) {
      const int16_t b = static_cast<int16_t>(CentreX - 1 - c);
      a = static_cast<int16_t>(a + b);
      out[c] = static_cast<uint8_t>(k[static_cast<uint8_t>((a >> shift) + phase)]);
    }
  }
}

// Each pixel inside the outermost rows and columns takes the picture pixel,
// turned by half a turn, displaced by the slope of the field. Source rows
// are held to the picture's 200; the source offset is a 16-bit one inside
// the picture block.
void DrawRefraction() {
  const uint8_t* h = s.heights;
  const uint8_t* picture = s.picture;
  uint8_t* dest = DrawTarget;
  for (int y = 1; y <= 198; ++y) {
    const uint8_t* above = h + RowOffset[y - 1];
    const uint8_t* here = h + RowOffset[y];
    const uint8_t* below = h + RowOffset[y + 1];
    uint8_t* out = dest + RowOffset[y];
    for (int x = 1; x <= 318; ++x) {
      const int dy = static_cast<int8_t>(static_cast<uint8_t>(above[x] - below[x]));
      const int dx = static_cast<int8_t>(static_cast<uint8_t>(here[x + 1] - here[x - 1]));
      int sr = (199 - y) + dy;
      if (sr < 0) sr = 0;
      if (sr > 199) sr = 199;
      const int sc = (319 - x) + dx;
      out[x] = picture[static_cast<uint16_t>(RowOffset[sr] + sc)];
    }
  }
}

// The bytes of the picture block past the picture are what the refraction
// reads beyond its first and last rows (near the corners, once the bands
// are dense): they continue the picture by repeating its edge rows, the
// last row after the picture and the first row's end before it (offsets
// that wrap below 0 land at the block's end), so the corners show the
// picture's edges rather than black.
void FillBeyondPicture() {
  constexpr uint32_t Pixels = 64000, Tail = 65536 - Pixels;  // up to the allocator's spare byte
  constexpr uint32_t Half = Tail / 2;
  uint8_t* p = s.picture;
  for (uint32_t k = 0; k < Half; ++k) p[Pixels + k] = p[Pixels - ScreenWidth + k % ScreenWidth];
  for (uint32_t k = 1; k <= Tail - Half; ++k) p[65536 - k] = p[ScreenWidth - 1 - (k - 1) % ScreenWidth];
}

void SetUp() {
  ClearBuffers();
  SetOutputMode(PlainMode);
  if (!GetBlock(s.heights, BufferSize) || !GetBlock(s.picture, PictureBlock))
    Fail("Not enough memory for the refracted picture");
  BuildCosine();
  if (!LoadPicture("FONDO3", s.picture, s.original)) FailFile("FONDO3.IMG");
  FillBeyondPicture();
  TintRed(0, 255, s.original, s.red);
  TintYellow(0, 255, s.original, s.yellow);
  FillPaletteRange(s.white, 0, 255, White);
  StartFadeFrom(0, 255, s.white, s.original);
  if (!CreateScene(s.scene, SceneCapacity)) Fail("Not enough memory for the scene");
  SetColour(BallObject, -1, NearestColour(White, s.original));
  BallObject->posZ = BallFar;
  s.shift = WideBands;
  s.ending = false;
  FrameSteps = ResetFrameCounter();
  ++FrameCounter;
}

// The ball flies in; once it is there, every cue 1 flashes the palette.
void BallAndCues() {
  if (BallObject->posZ > BallRestDepth) {
    BallObject->posZ -= BallApproach;
  } else if (!s.ending) {
    SyncValue = GetMusicSync(SyncChannel);
    if (SyncValue == 1) StartFadeFrom(0, 255, Random(2) == 0 ? s.red : s.yellow, s.original);
  }
}

}  // namespace

void PartRefractedPicture() {
  ResetPartTicks();
  s = State{};
  SetUp();
  do {
    FadeStep();
    BallAndCues();
    DrawBands();
    DrawRefraction();
    s.phase = static_cast<uint16_t>(s.phase - PhaseStep);
    AddBall(s.scene);
    DrawScene(s.scene, false);
    if (FrameCounter % DenserEvery == 0 && s.shift > DenseBands) --s.shift;
    HLine(0, 198, 319, 0);
    FrameBox(0, 0, 319, 199, 0);
    FrameSteps = ShowFrame();
    TestEscape();
    if (PartTicksLeft() < EndingTicks && !s.ending) {
      FillPaletteRange(s.red, 0, 255, Red);
      StartFade(0, 255, s.red);
      s.ending = true;
    }
    if (s.ending) FadeStep();
  } while (!PartTimeUp());

  FreeScene(s.scene);
  FreeBlock(s.heights, BufferSize);
  FreeBlock(s.picture, PictureBlock);
}
