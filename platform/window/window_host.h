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

#include "platform/outputs/frame_capture.h"
#include "platform/host.h"
#include "platform/window/window_audio.h"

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
