// The command line of the platform layer. The demo itself reads no
// configuration; these options choose the host and what it records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class SoundPreset { Ask, Default, None };

struct Options {
  bool help = false;
  bool version = false;           // --version: the program's version, and nothing else
  bool headless = false;
  std::string dataDir;            // empty: the current folder, the executable's, its ../share/tarve
  int part = 1;                   // first part to run, 1..13
  std::vector<uint32_t> shotsMs;
  std::string outDir = ".";
  std::string recordDir;
  std::string wavFile;            // headless: the sound as a wave file
  std::string videoFile;          // headless: a video of the show, through ffmpeg
  bool videoSharp = false;        // --video-size sharp: 1600 x 1200 in place of 320 x 200
  int64_t escapeAtMs = -1;
  SoundPreset sound = SoundPreset::Ask;
  std::string reportFile;
  bool digest = false;            // the report also digests the frames each part shows
  bool reduceFlashing = false;    // what is shown goes through the flash guard
  std::string flashReportFile;    // headless: the flash analysis of what is shown
  int scale = 0;                  // 0: fit the desktop
  bool fullscreen = false;
  bool vsync = true;              // window: each display refresh shows the latest frame
  bool seedGiven = false;
  uint32_t seed = 1;
  bool memoryGiven = false;
  uint32_t memory = 0;            // free memory the demo starts with
};

// False with a message for an unknown or malformed option.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);
std::string UsageText();
// One line each for options given that will do nothing in this run.
std::vector<std::string> OptionWarnings(const Options& options);

// The options of this run, for the modules that honour one (the sound set-up
// reads the sound preset).
const Options& CommandLine();
// The sound the command line asks for: --sound default or none, Default for
// a headless run that leaves it open (the headless host never asks), else Ask.
SoundPreset SoundAskedFor();
void SetCommandLine(const Options& options);
