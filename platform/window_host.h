// The window host: SDL2 window of the 4:3 shape of a VGA monitor (each of
// the 320x200 pixels 1 wide by 1.2 high), letterboxed and resizable; Alt+Enter
// and F11 toggle full screen, F12 saves a PNG of the frame. Escape and closing
// the window are quit requests (Host::SetQuitHandler); without a handler
// closing holds Escape. The demo's refresh is a 70 Hz clock of the host's
// own; with vsync the monitor shows the newest frame at each of its own
// refreshes (FrameChooser), drawn on a thread of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/frame_capture.h"
#include "platform/host.h"
#include "platform/window_audio.h"

// How frames reach the window: through an SDL renderer on the graphics card,
// or scaled on the processor into the window's own surface (WindowScaler). The
// choice by default takes the renderer unless its graphics are drawn in
// software (a virtual display, a machine without a graphics driver), where
// the surface is several times faster and looks the same.
enum class WindowOutput { Choose, Renderer, Surface };

struct WindowSettings {
  CaptureSettings capture;
  int scale = 0;              // window of 320N x 240N; 0: as large as fits the desktop
  bool fullscreen = false;
  bool seedGiven = false;     // otherwise the random generator is seeded from the clock
  uint32_t seed = 1;
  std::string screenshotDir = ".";  // where F12 writes
  // Through the renderer: each display refresh shows the newest frame, where
  // the display has vsync. Off, or on the processor's surface: each frame is
  // put out the moment the demo shows it (a display may tear it).
  bool vsync = true;
  WindowOutput output = WindowOutput::Choose;
  WindowAudio::MakeDevice audioDevice;  // empty: SDL's default device
  AudioTiming audioTiming;
};

std::unique_ptr<Host> MakeWindowHost(const WindowSettings& settings);

// The PC scan code (1..88) of an SDL scan code, 0 for keys the PC keyboard
// table does not have. Cursor and other grey keys give the codes of their
// keypad twins, as the keyboard port delivers them after the E0 prefix.
uint8_t PcScanCode(int sdlScancode);

// The window host's count of missed refreshes, on refresh indices (whole
// refreshes since the host started). The demo is in step at a sync point: a
// wait for the refresh lands on the refresh it waited for, a Present ends, a
// millisecond wait ends. From there the next step is due:
//  - a wait for the refresh should begin in the sync point's refresh (to land
//    on the next one); each refresh it begins later is missed;
//  - a Present after a wait should end in the refresh the wait landed on;
//  - a Present after a Present (no wait between) should end in the refresh
//    after it.
// A millisecond wait is not tied to the refresh: it counts as a wait landing
// on the refresh after the one it ended in, so the frame drawn after it has
// the rest of that refresh and the whole next one.
// A frame spread over several refreshes by waits of its own misses nothing; a
// frame whose drawing or output overruns its refresh misses the refreshes it
// overran by, counted at its Present.
class RefreshAccount {
 public:
  struct Presented {
    uint32_t refreshes = 0;  // begun since the previous Present (0 for the first)
    uint32_t missed = 0;     // missed since the previous Present
  };
  // A wait for the next refresh begins during refresh `now`; it is meant to
  // land on now + 1 (a late wake-up shows at the next Present).
  void WaitBegins(int64_t now);
  // A millisecond wait ended during refresh `at`.
  void SleepEnds(int64_t at);
  // A Present ends during refresh `now`.
  Presented PresentEnds(int64_t now);

 private:
  bool synced_ = false;     // nothing is late before the first sync point
  bool afterWait_ = false;  // the sync point is a wait's, not a Present's
  int64_t sync_ = 0;        // the sync point's refresh
  bool presented_ = false;
  int64_t lastPresent_ = 0;
  int64_t missed_ = 0;      // counted since the previous Present
};
