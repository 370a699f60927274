// The fifth part. A picture is magnified a little more every frame behind
// everything, seen through the jittering output; in front of it the event
// texture pulses in size and swings on two small circles while the shared
// ball bounces to the music, and a cue 1 flashes a blue-tinted palette. For
// the last 750 ticks, after a white flash, the lower half of the palette goes
// black, the picture goes and the texture leaves fading trails while the words
// of a short message flash up at random places, ever faster.
#include <array>
#include <cmath>
#include <string_view>

#include "control/ball.h"
#include "control/demo.h"
#include "control/shared_objects.h"
#include "control/sound.h"
#include "control/timer.h"
#include "control/toolkit.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/scene.h"
#include "engine3d/texture.h"
#include "engine3d/vecmath.h"
#include "parts/parts.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

constexpr int MessageWords = 30;
// Single words, one at a time; the three empty slots are a pause before the
// last word.
constexpr std::array<std::string_view, MessageWords> Message = {
    "I",   "AM", "THE",    "EYE", "AND",  "IN",  "ITS", "GAZE", "YOU", "ARE",
    "A",   "CAPTIVE", "PULLED", "AND", "TWISTED", "YOU", "SINK", "TO", "THE", "DARK",
    "AND", "I",  "FOLLOW", "YOU", "INTO", "THE", "",    "",     "",    "SPIRAL",
};
// The length of every word is part of the rhythm of the flashes.
constexpr std::array<std::size_t, MessageWords> WordLengths = {1, 2, 3, 3, 3, 2, 3, 4, 3, 3, 1, 7, 6, 3, 7,
                                                               3, 4, 2, 3, 4, 3, 1, 6, 3, 4, 3, 0, 0, 0, 6};
constexpr bool MessageFits() {
  for (int i = 0; i < MessageWords; ++i) {
    if (Message[i].size() != WordLengths[i]) return false;
    for (char c : Message[i])
      if (c < 'A' || c > 'Z') return false;
  }
  return true;
}
static_assert(MessageFits(), "the message words have the lengths of their slots, in capitals");

constexpr int16_t TextureSlot = 0;
constexpr int16_t PictureSlot = 71;
constexpr Output::Mode JitterMode = Output::Jitter;
constexpr Output::Mode TrailMode = Output::CopyThenDim;
constexpr int16_t TrailTicks = 750;         // the last ticks of the part
constexpr int16_t SyncFlash = 1;
constexpr int16_t ThumbnailX = ProjectionCentreX - 32;
constexpr int16_t ThumbnailBottom = 159;
constexpr int16_t StartWordInterval = 32;
constexpr int16_t FastestSpeed = 256;       // speed 2 stops doubling here
constexpr uint32_t SpeedUpPeriod = 256;     // frames
constexpr double PulseStart = -10.0;
constexpr double PulseStep = 0.1;
constexpr double PulseTurn = 30.0;
constexpr double CircleRadius = 32.0;

struct State {
  Palette p, t, b;
  Texture texture = nullptr;
  Scene scene;
  uint8_t frameColour = 0;
  int16_t thumbnailY = ProjectionCentreY - 20;
  double pulse = PulseStart, pulseStep = PulseStep;
  int32_t size = 0;
  int16_t angle1 = 0, angle2 = 0;
  int16_t speed1 = 2, speed2 = 1;
  bool phase2 = false;
  int16_t wordIndex = 0;
  int16_t wordX = 0, wordY = 0;
  int16_t wordInterval = StartWordInterval;
  SpriteSlot savedTextureSlot, savedPictureSlot;
  bool slotsBorrowed = false;
};

State s;

int16_t Lo16(int32_t v) { return static_cast<int16_t>(v); }
int16_t WordPixels(int16_t index) {
  return Lo16(static_cast<int32_t>(Message[static_cast<std::size_t>(index)].size()) * 28);
}
// Advances an angle by its speed, taking 360 off once when it is then above 360.
int16_t Turn(int16_t angle, int16_t speed) {
  angle = Lo16(int32_t{angle} + speed);
  if (angle > 360) angle = Lo16(int32_t{angle} - 360);
  return angle;
}
// A point on a circle of radius 32 round the projection centre.
int32_t CircleX(int16_t angle) { return ProjectionCentreX + RoundToInt(std::sin(angle * DegToRad) * CircleRadius); }
int32_t CircleY(int16_t angle) { return ProjectionCentreY + RoundToInt(std::cos(angle * DegToRad) * CircleRadius); }

void SetUp() {
  s = State{};
  ResetPartTicks();
  SetOutputMode(JitterMode);
  ClearBuffers();

  if (!LoadTexture("1KZ04", s.texture, s.t)) FailFile("1KZ04.TEX");
  if (!LoadPicture("PARANOIA", BackBuffer, s.p)) FailFile("PARANOIA.IMG");
  MoveBytes(&s.t[128 * 3], &s.p[128 * 3], 128 * 3);
  TintBlue(0, 255, s.p, s.b);
  StartFade(0, 255, s.p);
  BuildDimTable(0.9, s.p);

  s.savedTextureSlot = SharedSprites.slot[TextureSlot];
  s.savedPictureSlot = SharedSprites.slot[PictureSlot];
  s.slotsBorrowed = true;
  SharedSprites.slot[TextureSlot] = SpriteSlot{256, 256, s.texture};
  SharedSprites.slot[PictureSlot] = SpriteSlot{ScreenWidth, ScreenHeight, BackBuffer};

  s.frameColour = NearestColour(Colour{63, 63, 63}, s.p);
  s.thumbnailY = ProjectionCentreY - 20;
  SetColour(BallObject, -1, s.frameColour);

  if (!CreateScene(s.scene, SceneCapacity)) Fail("Not enough memory for the scene");

  s.wordIndex = 0;
  s.wordX = Lo16(int32_t{Random(319)} - WordPixels(0));
  s.wordY = Lo16(int32_t{Random(199)} - 24);
  s.wordInterval = StartWordInterval;
  FrameSteps = ResetFrameCounter();
  ++FrameCounter;
}

void StartTrails() {
  PaletteWhite();
  FillBytes(&s.p[0], 128 * 3, 0);
  StartFade(0, 255, s.p);
  SetOutputMode(TrailMode);
  s.phase2 = true;
}

void Frame() {
  FadeStep();
  SyncValue = GetMusicSync(SyncChannel);

  if (GetOutputMode() != TrailMode) {
    const int32_t n = static_cast<int32_t>(FrameCounter);
    DrawSpriteStretched(PictureSlot, Lo16(-3 * n), Lo16(3 * RoundToInt(-0.8 * n)), Lo16(3 * n + 320),
                        Lo16(3 * RoundToInt(0.8 * n) + 200));
    if (SyncValue == SyncFlash) StartFadeFrom(0, 255, s.b, s.p);
  }

  if (!s.phase2 && PartTicksLeft() < TrailTicks) StartTrails();

  if (s.phase2 && FrameCounter % SpeedUpPeriod == 0 && s.speed2 < FastestSpeed) {
    s.speed1 = Lo16(s.speed1 * 2);
    s.speed2 = Lo16(s.speed2 * 2);
    if (s.wordInterval > 1) s.wordInterval = static_cast<int16_t>(s.wordInterval / 2);
  }

  for (uint16_t step = 0; step < FrameSteps; ++step) {
    s.size = 160 + RoundToInt(s.pulse * s.pulse);
    s.pulse += s.pulseStep;
    if (s.pulse < -PulseTurn || s.pulse > PulseTurn) s.pulseStep = -s.pulseStep;
    s.angle1 = Turn(s.angle1, s.speed1);
    s.angle2 = Turn(s.angle2, s.speed2);
  }

  const int32_t x1 = CircleX(s.angle1), y1 = CircleY(s.angle1);
  const int32_t x2 = CircleX(s.angle2), y2 = CircleY(s.angle2);
  const int32_t halfWidth = s.size * 307 / 256;
  const int32_t halfHeight = s.size * 205 / 256;
  DrawSpriteStretchedTransparent(TextureSlot, Lo16(x1 - halfWidth), Lo16(y1 - halfHeight), Lo16(x2 + halfWidth),
                                 Lo16(y2 + halfHeight));

  if (s.phase2) {
    DrawText(s.wordX, s.wordY, Message[static_cast<std::size_t>(s.wordIndex)]);
    if (FrameCounter % static_cast<uint32_t>(s.wordInterval) == 0) {
      // The new place is made for the word about to be shown, so that it
      // stands whole on the screen.
      s.wordIndex = static_cast<int16_t>(s.wordIndex == MessageWords - 1 ? 0 : s.wordIndex + 1);
      s.wordX = static_cast<int16_t>(Random(static_cast<uint16_t>(319 - WordPixels(s.wordIndex))));
      s.wordY = static_cast<int16_t>(Random(199 - 24));
    }
    if (s.thumbnailY < ThumbnailBottom) ++s.thumbnailY;
  } else {
    AddBall(s.scene);
    DrawScene(s.scene, false);
  }

  TestEscape();
  Thumbnail(ThumbnailX, s.thumbnailY, s.frameColour);
  FrameSteps = ShowFrame();
}

// Gives back what is still held and the two borrowed sprite slots; also when
// the part ends the program by Escape or a failure, so that the slots never
// keep the texture's or the back buffer's block.
void Release() {
  FreeScene(s.scene);
  FreeTexture(s.texture);
  if (s.slotsBorrowed) {
    SharedSprites.slot[TextureSlot] = s.savedTextureSlot;
    SharedSprites.slot[PictureSlot] = s.savedPictureSlot;
    s.slotsBorrowed = false;
  }
}

struct Holdings {
  ~Holdings() { Release(); }
};

void TearDown() {
  PaletteBlack();
  FreeScene(s.scene);
  FreeTexture(s.texture);
  Release();
}

}  // namespace

void PartPulsingTexture() {
  Holdings holdings;
  SetUp();
  do {
    Frame();
  } while (!PartTimeUp());
  TearDown();
}
