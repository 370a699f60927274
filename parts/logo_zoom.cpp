// The second part, in two phases on one part clock. First the event logo
// zooms in from far beyond the screen edges down to full screen, leaving
// darkening trails while its colours fade in; it holds, flashes white, fades
// back, rests a second and fades to black. Then a light-mapped disc flies in
// spinning fast, its spin halving every 32 frames, bounces in depth once it
// has arrived, and when the spin stops the screen flashes white and three
// captions zoom in; a thumbnail of the frame rides in the bottom-right
// corner. The part ends with a fade of every colour to pure blue.
#include <cmath>
#include <cstdint>

#include "control/demo.h"
#include "control/timer.h"
#include "control/toolkit.h"
#include "data/program_end.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "engine3d/scene.h"
#include "engine3d/texture.h"
#include "parts/parts.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

constexpr Output::Mode DirectMode = Output::WaitOnly;  // drawing straight into the visible screen
constexpr Output::Mode TrailMode = Output::CopyThenDim;   // copy, then darken the Screen
constexpr double DimFactor = 0.9;
constexpr Colour White{63, 63, 63};

constexpr int32_t ZoomStart = 25000;
constexpr int HoldFrames = 25;
constexpr int FlashWaits = 4;        // retraces between the steps of the white flash
constexpr uint16_t RestMs = 1000;

constexpr double DiscPitch = 140.0;
constexpr double DiscRoll = 308.0;
constexpr double DiscFar = 50000.0;
constexpr double ApproachStep = 500.0;
constexpr double ArrivedDepth = 1200.0;
constexpr double BounceBase = 750.0;
constexpr int16_t BounceLimit = 35;
constexpr int16_t StartSpin = 180;
constexpr uint32_t SpinHalving = 32;  // frames
constexpr double RestPitch = 180.0;

constexpr int16_t CaptionRest = 100;  // the scales shrink while above it

struct Caption {
  int16_t slot, x, y;
  int16_t startFactor;  // start scale, in slot widths
  int16_t step;         // percent taken off per frame
};
constexpr Caption Captions[3] = {{1, 1, 1, 12, 12}, {2, 140, 95, 4, 8}, {3, 2, 180, 12, 12}};

constexpr int16_t ThumbX = 255;
constexpr int16_t ThumbY = 159;

struct State {
  Palette logo;     // the logo's colours, later the disc texture's
  Palette white;    // where the white flashes start
  Palette scratch;  // the light map's palette, not used
  Object3D disc = nullptr;
  LightSet lightSet = nullptr;
  Texture discTexture = nullptr;
  Texture reflection = nullptr;
  Scene scene;
  int16_t spin = StartSpin;
  bool arrived = false;
  int16_t bounce = -20;
  int16_t bounceDirection = 1;
  bool captionsOn = false;
  int16_t scale[3] = {};
  uint8_t frameColour = 0;
};

State s;

void LogoPhase() {
  SetOutputMode(DirectMode);
  PaletteBlack();
  // The logo lands on the visible screen, unseen under the black palette.
  if (!LoadPicture("KZ04LOGO", VideoMemory, s.logo)) FailFile("KZ04LOGO.IMG");
  if (!GrabSprite(GrabSlot, 0, 0, 320, 199)) Fail("Not enough memory for the zooming logo");
  ClearBuffers();
  SetOutputMode(TrailMode);
  StartFade(0, 255, s.logo);
  BuildDimTable(DimFactor, s.logo);

  // Zoom: the logo reaches x pixels beyond the left and right edges and
  // keeps its shape; each frame takes a sixteenth (and one) off.
  int32_t zoom = ZoomStart;
  FrameSteps = ResetFrameCounter();
  ++FrameCounter;
  while (zoom > 0) {
    if (FrameCounter % 8 == 0) FadeStep();
    const int32_t r = static_cast<int32_t>(std::nearbyint(0.625 * zoom));
    DrawSpriteStretchedTransparent(GrabSlot, static_cast<int16_t>(-zoom), static_cast<int16_t>(-r),
                                   static_cast<int16_t>(zoom + 319), static_cast<int16_t>(r + 199));
    ShowFrame();
    zoom = zoom - zoom / 16 - 1;
  }

  for (int i = 0; i < HoldFrames; ++i) {
    DrawSpriteStretchedTransparent(GrabSlot, -1, -1, 320, 200);
    ShowFrame();
  }
  FreeSprite(GrabSlot);

  FillPaletteRange(s.white, 0, 255, White);
  StartFadeFrom(0, 255, s.white, s.logo);
  bool finished = FadeStep();
  while (!finished) {
    for (int i = 0; i < FlashWaits; ++i) WaitRetrace();
    finished = FadeStep();
  }
  Delay(RestMs);
  FadeToColour(0, 255, Colour{0, 0, 0});
  ClearBuffers();
}

void DiscSetUp() {
  for (int i = 0; i < 3; ++i)
    s.scale[i] = static_cast<int16_t>(Captions[i].startFactor * SharedSprites.slot[Captions[i].slot].width);

  if (!LoadObject(s.disc, "DISCO3")) FailFile("DISCO3.3DN");
  s.disc->pitch = DiscPitch;
  s.disc->roll = DiscRoll;
  s.disc->posZ = DiscFar;

  if (!LoadLightSet(s.lightSet, "ALTAQUA")) FailFile("ALTAQUA.LGT");
  if (!LoadTexture("ALTAQUA", s.discTexture, s.logo)) FailFile("ALTAQUA.TEX");
  if (!LoadTexture("ORO", s.reflection, s.scratch)) FailFile("ORO.TEX");

  SetShadeTable(s.disc, -1, s.lightSet);
  SetDrawMode(s.disc, -1, ModeTexturedEnvLit);
  SetTexture(s.disc, -1, s.discTexture);
  SetEnvMap(s.disc, -1, s.reflection);

  StartFade(0, 255, s.logo);
  SetOutputMode(TrailMode);
  BuildDimTable(DimFactor, s.logo);
  s.frameColour = NearestColour(White, s.logo);
  if (!CreateScene(s.scene, SceneCapacity)) Fail("Not enough memory for the scene");
  SetRetraceWait(false);

  s.spin = StartSpin;
  s.captionsOn = false;
  s.bounce = -20;
  s.bounceDirection = 1;
  s.arrived = false;
}

// One animation step of the disc: the approach, the bounce, the halving of
// the spin (with the white flash when it stops) and the spin itself.
void DiscStep() {
  Mesh& disc = *s.disc;
  if (disc.posZ > ArrivedDepth)
    disc.posZ -= ApproachStep;
  else
    s.arrived = true;
  if (s.arrived) {
    s.bounce = static_cast<int16_t>(s.bounce + s.bounceDirection);
    if (s.bounce < -BounceLimit || s.bounce > BounceLimit) s.bounceDirection = static_cast<int16_t>(-s.bounceDirection);
    disc.posZ = s.bounce * s.bounce + BounceBase;
  }
  if (FrameCounter % SpinHalving == 0) {
    s.spin = static_cast<int16_t>(s.spin / 2);
    if (s.spin == 0) {
      s.captionsOn = true;
      StartFadeFrom(0, 255, s.white, s.logo);
    }
  }
  if (s.spin == 0 && disc.pitch < RestPitch) disc.pitch += 1.0;
  disc.roll += s.spin;
  if (disc.roll > 360.0) disc.roll -= 360.0;
}

void DrawCaptions() {
  FadeStep();  // the flash fades at two steps per frame
  for (int i = 0; i < 3; ++i) {
    DrawSpriteScaled(Captions[i].slot, Captions[i].x, Captions[i].y, s.scale[i]);
    if (s.scale[i] > CaptionRest) s.scale[i] = static_cast<int16_t>(s.scale[i] - Captions[i].step);
  }
}

void DiscPhase() {
  DiscSetUp();
  do {
    FadeStep();
    if (s.spin > 0)
      for (uint16_t step = 0; step < FrameSteps; ++step) DiscStep();
    AddMesh(s.scene, s.disc, 0);
    DrawScene(s.scene, true);
    if (s.captionsOn) DrawCaptions();
    TestEscape();
    Thumbnail(ThumbX, ThumbY, s.frameColour);
    FrameSteps = ShowFrame();
  } while (!PartTimeUp());

  SetRetraceWait(true);
  FadeToColour(0, 255, Colour{0, 0, 63});
  FreeScene(s.scene);
  FreeLightSet(s.lightSet);
  FreeTexture(s.discTexture);
  FreeTexture(s.reflection);
  FreeObject(s.disc);
  s.disc = nullptr;
}

}  // namespace

void PartLogoZoom() {
  ResetPartTicks();
  s = State{};
  LogoPhase();
  DiscPhase();
}
