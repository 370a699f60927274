// The ProTracker-family module image: a 20-byte title, 31 sample headers,
// the order list, a four-character tag, the 64-row patterns and the 8-bit
// signed sample data. Lengths and loop points are stored in 16-bit words.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace modgen {

constexpr int PatternRows = 64;
constexpr int SampleSlots = 31;
constexpr int OrderSlots = 128;
constexpr std::size_t MaxSampleBytes = 131070;  // 65535 words

struct ModSample {
  std::string name;           // up to 22 characters
  std::vector<int8_t> data;   // even length
  uint8_t volume = 64;        // 0..64
  int8_t finetune = 0;        // -8..7, eighths of a semitone
  uint32_t loopStart = 0;     // bytes, even
  uint32_t loopLength = 0;    // bytes, even; 0 = no loop
};

struct ModCell {
  uint8_t sample = 0;   // 0 = none, 1..31
  uint16_t period = 0;  // 0 = no note
  uint8_t effect = 0;   // 0..15
  uint8_t param = 0;
  bool operator==(const ModCell&) const = default;
};

struct ModPattern {
  explicit ModPattern(int channels) : channels(channels), cells(static_cast<std::size_t>(PatternRows) * channels) {}
  ModCell& at(int row, int channel) { return cells[static_cast<std::size_t>(row) * channels + channel]; }
  const ModCell& at(int row, int channel) const { return cells[static_cast<std::size_t>(row) * channels + channel]; }
  bool operator==(const ModPattern&) const = default;
  int channels;
  std::vector<ModCell> cells;
};

struct ModModule {
  std::string title;                 // up to 20 characters
  int channels = 4;                  // 1..99; 4 writes "M.K.", others "nnCH"
  std::array<ModSample, SampleSlots> samples;
  std::vector<uint8_t> orders;       // 1..128 positions
  uint8_t restart = 0;
  std::vector<ModPattern> patterns;
};

// Amiga periods of the three module octaves, C-1 .. B-3 (finetune 0).
extern const std::array<uint16_t, 36> NotePeriods;

// The four-character tag for a channel count ("M.K." for 4, "14CH" for 14).
std::string ChannelTag(int channels);

// The whole file. Throws std::invalid_argument when the module breaks the
// format's limits (odd or oversized sample, loop past the end, missing
// pattern, bad cell values).
std::vector<uint8_t> WriteModule(const ModModule& module);

}  // namespace modgen
