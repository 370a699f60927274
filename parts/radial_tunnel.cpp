// The fourth part. A texture is wrapped around the screen centre through a
// distance table: its columns run as rings, its rows are bent by a wave that
// swings back and forth. Non-zero texels are drawn over the previous frame,
// which the output darkens a little each frame, so the holes leave trails.
// From time to time the texture changes; once per texture period one of six
// pictures flashes up for a frame and stays under the tunnel; and a framed
// thumbnail of the screen steps diagonally across it on music cue 1.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>

#include "control/demo.h"
#include "control/sound.h"
#include "control/timer.h"
#include "control/toolkit.h"
#include "data/archive.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "engine3d/texture.h"
#include "fills/primitives.h"
#include "parts/parts.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/screen.h"

namespace {

constexpr Output::Mode TrailMode = Output::CopyThenDim;
constexpr double DimFactor = 0.9;
constexpr Colour White{63, 63, 63};

constexpr int PictureCount = 6;
// The group's emblem, the makers' logo and the four members.
constexpr const char* PictureNames[PictureCount] = {"X", "MG", "LICHEN", "QUILLON", "FERNBY", "SORREL"};
constexpr uint32_t PictureBytes = 65280;
constexpr uint32_t PaletteBytes = 768;
constexpr uint32_t DimBytes = 256;

constexpr int TextureCount = 4;
constexpr const char* TextureNames[TextureCount + 1] = {nullptr, "TUNEL4", "TUNEL3", "TUNEL2", "TUNEL1"};

constexpr const char* DistanceName = "RAIZ.BIN";
constexpr uint32_t DistanceBlock = 65536;
constexpr uint16_t DistanceBytes = 65535;  // the last byte is never loaded

constexpr int WaveSize = 451;
constexpr int16_t FirstPeriod = 256;
constexpr int16_t BoxStart = 10;
constexpr int16_t BoxRight = 255;
constexpr uint16_t PhaseTurn = 360;

struct Picture {
  uint8_t* pixels = nullptr;
  Palette* palette = nullptr;
};

struct TunnelTexture {
  Texture texels = nullptr;
  Palette* palette = nullptr;
  uint8_t* dim = nullptr;  // the dim table built for the palette
};

struct State {
  Picture pictures[PictureCount];
  TunnelTexture textures[TextureCount + 1];  // 1..4
  uint8_t* distance = nullptr;
  int16_t wave[WaveSize] = {};
  uint16_t phase = 0;
  int16_t speed = 2;
  int current = 1;
  int16_t period = FirstPeriod;
  int flip = 0;
  int16_t boxX = BoxStart;
  int16_t boxStep = BoxStart;
  uint8_t frameColour = 0;
};

State s;

template <class T> void TakeBlock(T*& p, uint32_t size) {
  if (!GetBlock(p, size)) Fail("Not enough memory for the radial tunnel");
}

void LoadDistanceTable() {
  TakeBlock(s.distance, DistanceBlock);
  ArchiveFile f;
  if (OpenEntry(f, DistanceName) != EntryOpened) FailFile(DistanceName);
  ReadEntry(f, s.distance, DistanceBytes);
  CloseEntry(f);
}

void SetUp() {
  SetOutputMode(TrailMode);
  for (int i = 0; i < PictureCount; ++i) {
    Picture& p = s.pictures[i];
    TakeBlock(p.pixels, PictureBytes);
    TakeBlock(p.palette, PaletteBytes);
    if (!LoadPicture(PictureNames[i], p.pixels, *p.palette)) FailFile(std::string(PictureNames[i]) + ".IMG");
  }
  for (int i = TextureCount; i >= 1; --i) {
    TunnelTexture& t = s.textures[i];
    TakeBlock(t.palette, PaletteBytes);
    if (!LoadTexture(TextureNames[i], t.texels, *t.palette)) FailFile(std::string(TextureNames[i]) + ".TEX");
    BuildDimTable(DimFactor, *t.palette);
    TakeBlock(t.dim, DimBytes);
    MoveBytes(DimTable, t.dim, DimBytes);
  }
  LoadDistanceTable();
  for (int i = 0; i < WaveSize; ++i)
    s.wave[i] = static_cast<int16_t>(std::nearbyint(i * std::sin(i * std::numbers::pi / 180.0)));

  StartFade(0, 255, *s.textures[1].palette);
  s.current = 1;
  s.period = FirstPeriod;
  s.frameColour = NearestColour(White, *s.textures[1].palette);
  s.boxStep = BoxStart;
  s.boxX = BoxStart;
  s.flip = 0;
  s.phase = 0;
  s.speed = 2;
  FrameSteps = ResetFrameCounter();
  ++FrameCounter;
}

// On cue 1 the thumbnail steps along the diagonal, turning at either end.
void StepBox() {
  const int16_t step = static_cast<int16_t>(std::abs(s.boxStep));
  if (s.boxX < step || s.boxX > BoxRight - step) s.boxStep = static_cast<int16_t>(-s.boxStep);
  s.boxX = static_cast<int16_t>(s.boxX + s.boxStep);
}

// The Screen from offset 0 on: screen row 199 - y, column 320 - c, for
// y = 199 down to 1 and c = 320 down to 1. The texture column is the
// distance table's entry for the squared distance from the centre, the row
// the wave of the column scaled by y, moved by the phase.
void DrawTunnel() {
  const uint8_t* texels = s.textures[s.current].texels;
  const uint8_t* distance = s.distance;
  const int16_t* wave = s.wave;
  const uint16_t phase = s.phase;
  uint8_t* out = Screen;
  for (int y = 199; y >= 1; --y) {
    const int dy = 100 - y;
    for (int c = 320; c >= 1; --c, ++out) {
      const int dx = 160 - c;
      const uint16_t u = distance[static_cast<uint16_t>(dx * dx + dy * dy)];
      const int16_t bend = static_cast<int16_t>(wave[c] * y);
      const uint8_t v = static_cast<uint8_t>((bend >> 8) + c - phase);
      const uint8_t t = texels[v * 256 + u];
      if (t != 0) *out = t;
    }
  }
}

// The last frame of a period: a picture flashes up and the rings double or
// halve in width.
void FlashPicture() {
  const int k = Random(PictureCount);
  MoveBytes(s.pictures[k].pixels, Screen, PictureBytes);
  SetWholePalette(*s.pictures[k].palette);
  s.phase = static_cast<uint16_t>(k);
  s.flip = 1 - s.flip;
  if (s.flip == 1) {
    for (uint32_t i = 0; i < DistanceBytes; ++i) s.distance[i] = static_cast<uint8_t>(s.distance[i] << 1);
  } else {
    for (uint32_t i = 0; i < DistanceBytes; ++i) s.distance[i] = static_cast<uint8_t>(s.distance[i] >> 1);
  }
}

// The first frame of a period: another texture, its colours and dim table,
// and a new period of 3 to 63 frames.
void ChangeTexture() {
  int next;
  do {
    next = Random(TextureCount) + 1;
  } while (next == s.current);
  s.current = next;
  const TunnelTexture& t = s.textures[next];
  SetWholePalette(*t.palette);
  MoveBytes(t.dim, DimTable, DimBytes);
  s.frameColour = NearestColour(White, *t.palette);
  s.period = RandomBetween(3, 64);
  s.speed = 1;
}

void FreeAll() {
  for (int i = 1; i <= TextureCount; ++i) {
    TunnelTexture& t = s.textures[i];
    FreeTexture(t.texels);
    FreeBlock(t.palette, PaletteBytes);
    FreeBlock(t.dim, DimBytes);
  }
  for (Picture& p : s.pictures) {
    FreeBlock(p.pixels, PictureBytes);
    FreeBlock(p.palette, PaletteBytes);
  }
  FreeBlock(s.distance, DistanceBlock);
}

}  // namespace

void PartRadialTunnel() {
  ResetPartTicks();
  s = State{};
  SetUp();
  do {
    FadeStep();
    SyncValue = GetMusicSync(SyncChannel);
    if (SyncValue == 1) StepBox();
    s.phase = static_cast<uint16_t>(s.phase + s.speed);
    if (s.phase > PhaseTurn) s.speed = static_cast<int16_t>(-s.speed);
    DrawTunnel();
    if (FrameCounter % 8 == 0 && s.period < FirstPeriod) s.speed = static_cast<int16_t>(s.speed + 1);
    const int16_t r = static_cast<int16_t>(FrameCounter % static_cast<uint32_t>(s.period));
    if (r == s.period - 1) FlashPicture();
    if (r == 0) ChangeTexture();
    TestEscape();
    HLine(0, 0, 319, 0);
    HLine(0, 199, 319, 0);
    Thumbnail(s.boxX, static_cast<int16_t>(std::nearbyint(s.boxX * 0.6)), s.frameColour);
    FrameSteps = ShowFrame();
  } while (!PartTimeUp());

  PaletteWhite();
  FreeAll();
}
