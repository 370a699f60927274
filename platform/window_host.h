// The window host: SDL2 window of the 4:3 shape of a VGA monitor (each of
// the 320x200 pixels 1 wide by 1.2 high), letterboxed and resizable; Alt+Enter
// and F11 toggle full screen, F12 saves a PNG of the frame, closing the window
// holds Escape. Its refresh is a 70 Hz clock of its own, not the monitor's.
#pragma once
#include <memory>
#include <string>

#include "platform/frame_capture.h"
#include "platform/host.h"

struct WindowSettings {
  CaptureSettings capture;
  int scale = 0;              // window of 320N x 240N; 0: as large as fits the desktop
  bool fullscreen = false;
  bool seedGiven = false;     // otherwise the random generator is seeded from the clock
  uint32_t seed = 1;
  std::string screenshotDir = ".";  // where F12 writes
};

std::unique_ptr<Host> MakeWindowHost(const WindowSettings& settings);

// The PC scan code (1..88) of an SDL scan code, 0 for keys the PC keyboard
// table does not have. Cursor and other grey keys give the codes of their
// keypad twins, as the keyboard port delivers them after the E0 prefix.
uint8_t PcScanCode(int sdlScancode);
