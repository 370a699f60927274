// Renders a module to 16-bit stereo samples with the module player, as the
// demo's sound system plays it (default player settings): for listening
// checks and the loudness tests.
#pragma once
#include <cstdint>
#include <vector>

namespace modgen {

struct Rendering {
  int rate = 0;
  std::vector<int16_t> samples;  // interleaved left, right
  bool loaded = false;
  int channels = 0;              // channels the player found in the module
};

// Plays the module once through (stops when the song loops or at maxSeconds).
Rendering RenderModule(const std::vector<uint8_t>& module, int rate, int maxSeconds);

// A RIFF WAVE image of a rendering.
std::vector<uint8_t> WaveFile(const Rendering& r);

}  // namespace modgen
