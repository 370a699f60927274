// Test fixture: small ProTracker-family modules written in memory, with one
// square-wave sample (number 1, looping) for the notes.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "control/module_cues.h"

struct FixturePattern {
  explicit FixturePattern(int channels) : channels(channels), cells(ModuleRows * channels) {}
  ModuleCell& at(int row, int channel) { return cells[row * channels + channel]; }
  int channels;
  std::vector<ModuleCell> cells;
};

struct FixtureModule {
  explicit FixtureModule(int channels = 4, std::string tag = "M.K.")
      : channels(channels), tag(std::move(tag)) {}
  FixturePattern& add_pattern() { return patterns.emplace_back(channels); }

  int channels;
  std::string tag;  // four characters; empty writes the old 15-sample form
  std::vector<uint8_t> orders;
  uint8_t restart = 127;
  // Stored in this order after the header; as in every module file, the
  // order list should name the last one (the samples follow it).
  std::deque<FixturePattern> patterns;  // references stay valid as patterns are added
  uint16_t sampleWords = 1024;  // length of sample 1 in 16-bit words
  uint8_t sampleVolume = 64;
  int8_t sampleLevel = 100;     // square wave amplitude
};

std::vector<uint8_t> BuildModule(const FixtureModule& m);

// A note of sample 1 (period 428 is C-2).
ModuleCell Note(uint16_t period = 428);
ModuleCell Effect(uint8_t command, uint8_t parameter);
ModuleCell NoteWithEffect(uint16_t period, uint8_t command, uint8_t parameter);

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
