// The program's top level: module preparation, start-up checks, the part
// sequencer, the one shutdown path and the fatal-error reporting.
//
// The end of the program is a DemoEnd (data/program_end.h) thrown from
// wherever it is decided (Fail, FailFile, the Escape test, a cancelled sound
// set-up, a run-time error of the archive reading) and caught by RunDemo, which runs
// ShutdownDemo once and answers the exit status. The blocks still in use
// after that (BlocksInUse) are the ones some part did not give back.
#include "control/demo.h"

#include <cstdio>
#include <exception>
#include <string>

#include "control/shared_objects.h"
#include "control/show_timing.h"
#include "control/sound.h"
#include "control/timer.h"
#include "data/archive.h"
#include "data/memory.h"
#include "data/printable.h"
#include "data/program_end.h"
#include "engine3d/scene.h"
#include "engine3d/vecmath.h"
#include "fills/edges.h"
#include "points/points.h"
#include "platform/host.h"
#include "platform/report.h"
#include "video/effects.h"
#include "video/output_modes.h"
#include "video/palette.h"
#include "video/screen.h"
#include "video/sprite.h"

int16_t CurrentPart = 0;
int16_t FirstPartRow = 0;

namespace {

constexpr uint32_t MemoryNeeded = 2048000;
bool StartupComplete = false;
bool SoundStarted = false;
bool shutdownDone = false;

// Back to the state of a fresh program start, so that one process can run
// the demo more than once (the tests do).
void ResetDemoState() {
  ResetExitMessage();
  StartupComplete = false;
  SoundStarted = false;
  CurrentPart = 0;
  shutdownDone = false;
}

}  // namespace

void TestEscape() {
  if (KeyDown[KeyEscape]) EndByEscape();
}

void PrepareModules() {
  InitFpu();                          // vector maths
  SeedRandom(TheHost().ClockSeed());  // the archive module
  PrepareGraphics();                  // the graphics module: references at the visible screen,
  InitEffects();                      // the jitter and zoom tables,
  InitFills();                        // the edge tables of the fills,
  InitDimTable();                     // the dim table
  InitEngine3D();                     // the light-map centre
  InitPointEngine();                  // the sine table
  SeedRandom(TheHost().ClockSeed());  // the demo module
  BuildGlyphIndex();
}

void StartDemo() {
  StartupComplete = false;
  if (!OpenArchive(DataPath("TARVE.DAT"))) FailFile("TARVE.DAT");
  if (FreeMemory() < MemoryNeeded) Fail("Need 2 MB free");
  // A 386 and a 387 or later: always there on this platform.
  if (!InitSound(SoundChannels)) EndByCancel();
  SoundStarted = true;
  InstallKeyboard();
  // Where the host has a user, Escape (or closing the window) ends the show
  // wherever it is, not only at a part's own test of the key.
  TheHost().SetQuitHandler(EndByEscape);
  if (!InitGraphics(Output::ShowRestore)) Fail("Need a VGA");
  if (!LoadMusic(DataPath("TARVE.MOD"))) FailFile("TARVE.MOD");
  // A run from a later part hears the music from where the whole show is
  // at that part's start.
  static_assert(ShowParts == PartCount);
  SetMusicStart(ShowPartStartMs[FirstPartRow > 0 && FirstPartRow < PartCount ? FirstPartRow : 0]);
  if (!PlayMusic()) Fail("Error playing");
  LoadSharedObjects();
  InstallTimer();
  StartupComplete = true;
}

void RunParts() {
  for (CurrentPart = FirstPartRow < 0 ? 0 : FirstPartRow; CurrentPart < PartCount; ++CurrentPart) {
    ReportPartBegin(CurrentPart, TheHost().ClockMicros());
    if (!PartTable[CurrentPart].procedure)
      RuntimeError(204, "Runtime error 204: no part in row " + std::to_string(CurrentPart));
    PartTable[CurrentPart].procedure();
    ReportPartEnd(TheHost().ClockMicros(), PartTicks.load());
  }
  CurrentPart = PartCount - 1;
}

void ShutdownDemo() {
  if (shutdownDone) return;
  shutdownDone = true;
  TheHost().SetQuitHandler(nullptr);
  CloseArchive();
  if (StartupComplete) RemoveTimer();
  if (SoundStarted) {
    if (MusicPlaying) StopMusic();
    CloseSound();
  }
  RemoveKeyboard();
  CloseGraphics();
  TheHost().WriteText(ExitMessage + "\n");
}

int RunDemo() {
  ResetDemoState();
  ReportReset();
  EndKind kind = EndKind::Normal;
  std::string runtimeReport;
  try {
    PrepareModules();
    StartDemo();
    RunParts();
  } catch (const DemoEnd& end) {
    kind = end.kind;
    if (kind == EndKind::RuntimeError)
      runtimeReport = end.runtimeReport.empty() ? "Runtime error " + std::to_string(end.runtimeCode) : end.runtimeReport;
  } catch (const std::exception& e) {
    kind = EndKind::RuntimeError;
    runtimeReport = std::string("Runtime error: ") + e.what();
  }
  ReportPartEnd(TheHost().ClockMicros(), PartTicks.load());
  ShutdownDemo();
  ReleaseSharedObjects();
  if (kind == EndKind::RuntimeError) {
    std::fprintf(stderr, "%s\n", Printable(runtimeReport).c_str());
    std::fflush(stderr);
  }
  return ExitStatus(kind);
}
