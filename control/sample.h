// The demo's one sound effect: an 8-bit unsigned mono sample stored in the
// archive as a RIFF wave entry, handed to the sound system's effect channel.
#pragma once
#include <cstdint>
#include <string_view>

constexpr uint32_t SampleHeaderSize = 40;  // every byte after it is sample data
constexpr uint32_t SampleRateOffset = 24;  // low half of the wave format's rate

struct SoundSample {
  uint16_t instrument = 0;  // the sound system's handle
  int16_t channel = 0;      // the effect channel: channels opened minus 1
  uint16_t rate = 0;        // samples per second
  uint8_t volume = 0;
  int8_t panning = 0;       // -64 left .. 0 middle .. 64 right
};

// Appends ".WAV" unless the name holds ".WAV" (case-sensitive). False on a
// missing entry, a header that does not begin with "RIFF", an entry shorter
// than its header, or a lack of memory.
bool LoadSample(std::string_view name, SoundSample& sample);
void PlaySample(const SoundSample& sample);
void FreeSample(const SoundSample& sample);
