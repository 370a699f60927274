// The opening part: the makers' logo sharpens out of coarse blocks; on the
// music's first cue 2 the title is revealed over it by twenty blinds while
// the palette fades from the logo's colours to the title's.
#include "control/demo.h"
#include "control/sound.h"
#include "control/timer.h"
#include "control/toolkit.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "parts/parts.h"
#include "video/effects.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/screen.h"

namespace {

constexpr int BandCount = 20;
constexpr int BandRows = 12;
constexpr int16_t FullyRevealed = 16;

void BlackEntryZero(Palette& p) { p[0] = p[1] = p[2] = 0; }

// Copies, for every band, its first rows 0..revealed from the title.
void RevealRows(int16_t revealed) {
  for (int i = 0; i <= revealed; ++i) {
    for (int j = 0; j < BandCount; ++j) {
      const int row = j * BandRows + i;
      if (row >= ScreenHeight) continue;
      MoveBytes(BackTarget + row * ScreenWidth, DrawTarget + row * ScreenWidth, ScreenWidth);
    }
  }
}

}  // namespace

void PartTitleLogos() {
  ResetPartTicks();
  PaletteBlack();

  Palette palette;
  if (!LoadPicture("MG1", Screen, palette)) FailFile("MG1.IMG");
  BlackEntryZero(palette);
  SetWholePalette(palette);

  SetOutputMode(Output::Pixelate);
  // Block grids of 5x3 up to every pixel, eleven retraces each.
  for (uint16_t n = 5; n < 640; n = static_cast<uint16_t>(n * 2)) {
    SetPixelation(n);
    for (int i = 0; i < 10; ++i) WaitRetrace();
    ShowFrame();
  }

  Delay(850);

  if (!LoadPicture("TARVE233", BackBuffer, palette)) FailFile("TARVE233.IMG");
  BlackEntryZero(palette);
  StartFade(0, 255, palette);

  bool started = false;
  int16_t revealed = 0;
  FrameSteps = ResetFrameCounter();
  do {
    SyncValue = GetMusicSync(SyncChannel);
    if (SyncValue == 2) started = true;
    if (started) {
      FadeStep();
      RevealRows(revealed);
      if (revealed < FullyRevealed) ++revealed;
    }
    TestEscape();
    WaitRetrace();
    WaitRetrace();
    FrameSteps = ShowFrame();
  } while (!PartTimeUp());

  FadeToColour(0, 255, Colour{0, 0, 0});
}
