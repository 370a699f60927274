// The web host: the demo on a page's main thread. The screen is the page's
// canvas (4:3, letterboxed, the newest frame at each display refresh); the
// demo's 70 Hz refresh is a clock of the host's own, and each wait for it
// hands the frame to the page and sleeps through asyncify until the next
// 1/70 s. Sound is mixed here and played by the page's audio worklet; the
// part clock follows it, and the page's clock takes over when it stalls
// (WebAudioClock). Keys come from the page's key events; Escape is a quit
// request (Host::SetQuitHandler).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/host.h"
#include "platform/outputs/frame_capture.h"

struct WebSettings {
  CaptureSettings capture;  // the report's digests, --escape-at
  bool seedGiven = false;   // otherwise the random generator is seeded from the clock
  uint32_t seed = 1;
};

// Frames kept queued in the audio worklet (about 70 ms), and how far the
// sound may fall behind the page's clock before the clock takes over.
constexpr uint32_t WebAudioLeadFrames = 3072;
constexpr uint32_t WebAudioStallMs = 250;

std::unique_ptr<Host> MakeWebHost(const WebSettings& settings);
