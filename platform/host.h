// The platform layer that stands in for DOS, the VGA card and the sound card.
// Two hosts implement it: a window host (SDL2) and a headless host with a
// virtual clock. Everything above this file talks to the machine only here.
//
// Threads: every call is made from the main thread. The tick callback runs
// on a host thread in the window host (only the part clock and the sound
// system's own atomics may be touched there); the audio callback runs on the
// audio thread, guarded by LockAudio/UnlockAudio. The headless host calls both
// from inside its waits, on the main thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

constexpr int RefreshRate = 70;    // display refreshes per second
constexpr int TickRate = 100;      // sound system timer ticks per second
constexpr int AudioRate = 44100;   // mixing rate, stereo, 16-bit

// Renders frames of stereo 16-bit sound at AudioRate (interleaved left,
// right) and runs the sound system's timer (one tick per AudioRate / TickRate
// frames).
using AudioCallback = void (*)(int16_t* stereo, int frames);
using TickCallback = void (*)();
// Receives PC scan codes: make = code (0..127), break = code + 128.
using KeyCallback = void (*)(uint8_t scanCode);
// Ends the program from inside a host call (it may throw through the host).
using QuitCallback = void (*)();

class FrameCapture;

class Host {
 public:
  virtual ~Host() = default;

  // Display ("mode 13h"). OpenDisplay answers false when no screen can be
  // had; it may be called again while open. CloseDisplay goes back to "text
  // mode" and does nothing when the display is closed.
  virtual bool OpenDisplay() = 0;
  virtual void CloseDisplay() = 0;
  // Blocks until the start of the next display refresh (70 a second, a
  // clock of the host's own), strictly after now.
  virtual void WaitRefresh() = 0;
  // True when a refresh has begun since the last Present (or nothing has
  // been presented yet).
  virtual bool RefreshSincePresent() = 0;
  // Shows 64000 bytes of pixels through a 768-byte palette of 6-bit
  // components (only the low 6 bits of each are used).
  virtual void Present(const uint8_t* pixels, const uint8_t* palette) = 0;

  // Input. The handler gets every key event from now on; nullptr stops the
  // delivery. Answers the handler that was installed before.
  virtual KeyCallback SetKeyHandler(KeyCallback handler) = 0;
  // Delivers pending window and key events; the blocking calls do it too.
  virtual void PumpEvents() = 0;
  // The user's request to end the program (Escape, closing the window) in
  // a host that has a user: the handler is called once, on the main thread,
  // from inside the next WaitRefresh, Present, SleepMs or PumpEvents after
  // the request, and may throw out of that call. Keys still reach the key
  // handler as well. nullptr: no handler. Answers the one before.
  virtual QuitCallback SetQuitHandler(QuitCallback) { return nullptr; }

  // Time: microseconds since the host started (virtual in the headless host).
  virtual uint64_t ClockMicros() = 0;
  // The millisecond wait of the run-time services.
  virtual void SleepMs(uint32_t ms) = 0;
  // What the random generator is seeded with at start ("the clock").
  virtual uint32_t ClockSeed() = 0;

  // Sound. While audio is open the callback drives the sound system's timer;
  // without audio the sound system asks for ticks, TickRate a second.
  // OpenAudio answers false when there is no audio device.
  virtual bool OpenAudio(AudioCallback callback) = 0;
  virtual void CloseAudio() = 0;
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;
  virtual void StartTicks(TickCallback tick) = 0;
  virtual void StopTicks() = 0;
  // Whether the host has an audio device to open: 1 yes, 0 none found, -1
  // cannot tell before trying.
  virtual int AudioDeviceFound() { return -1; }

  // Text output at the end of the program (standard output).
  virtual void WriteText(const std::string& text) = 0;

  // The shots and recording this host makes, if any.
  virtual const FrameCapture* Capture() const { return nullptr; }
};

// The host in use. Without SetHost a headless host with default settings is
// made on first use, so tests of single modules need no set-up.
Host& TheHost();
void SetHost(Host* host);  // nullptr: back to the default headless host

// Where TARVE.DAT and TARVE.MOD are found (default: the current folder).
void SetDataDirectory(std::string dir);
std::string DataPath(std::string_view fileName);
