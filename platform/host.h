// The platform layer that stands in for DOS, the VGA card and the sound card.
// Two hosts implement it: a window host (SDL2) and a headless host with a
// virtual clock. Everything above this file talks to the machine only here.
#pragma once
#include <cstdint>
#include <string>

constexpr int RefreshRate = 70;    // display refreshes per second
constexpr int TickRate = 100;      // sound system timer ticks per second
constexpr int AudioRate = 44100;   // mixing rate, stereo, 16-bit

// Renders frames of stereo 16-bit sound at AudioRate and runs the sound
// system's timer (one tick per AudioRate / TickRate frames).
using AudioCallback = void (*)(int16_t* stereo, int frames);
using TickCallback = void (*)();

class Host {
 public:
  virtual ~Host() = default;

  // Display. OpenDisplay answers false when no screen can be had.
  virtual bool OpenDisplay() = 0;
  virtual void CloseDisplay() = 0;
  // Blocks until the start of the next display refresh.
  virtual void WaitRefresh() = 0;
  // True when a refresh has begun since the last Present.
  virtual bool RefreshSincePresent() = 0;
  // Shows 64000 bytes of pixels through a 768-byte palette of 6-bit components.
  virtual void Present(const uint8_t* pixels, const uint8_t* palette) = 0;

  // Input: feeds key events to the keyboard table (KeyboardEvent).
  virtual void PumpEvents() = 0;

  // Time: microseconds since the host started (virtual in the headless host).
  virtual uint64_t ClockMicros() = 0;
  virtual void SleepMs(uint32_t ms) = 0;

  // Sound. While audio is open the callback drives the sound system's timer;
  // without audio the host calls the tick callback TickRate times a second.
  virtual bool OpenAudio(AudioCallback callback) = 0;
  virtual void CloseAudio() = 0;
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;
  virtual void StartTicks(TickCallback tick) = 0;
  virtual void StopTicks() = 0;

  // Text output at the end of the program.
  virtual void WriteText(const std::string& text) = 0;
};

Host& TheHost();
void SetHost(Host* host);
