// Our own reader of ProTracker-family pattern data: the order list, the
// 64-row patterns and the channel count from the tag. The module player
// keeps no effect-8 commands, so the music cues are read from here. Usable on
// its own (no player needed), e.g. by the music generator to check its output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int ModuleRows = 64;
constexpr int ModuleOrderSlots = 128;
constexpr int ModuleMaxChannels = 99;  // the two-digit "nnCH" tags
constexpr std::size_t ModuleTagOffset = 1080;  // the four-character tag of the 31-sample form
constexpr uint8_t CueCommand = 0x8;
constexpr uint8_t JumpCommand = 0xB;
constexpr uint8_t BreakCommand = 0xD;
constexpr uint8_t ExtendedCommand = 0xE;  // parameter 6x: pattern loop

struct ModuleCell {
  uint16_t period = 0;
  uint8_t sample = 0;
  uint8_t command = 0;
  uint8_t parameter = 0;
};

// The layout of a module file: where its parts lie and how many channels it has.
struct ModuleLayout {
  int channels = 0;
  int samples = 0;            // 31, or 15 for the old untagged form
  int songLength = 0;         // order positions played, 1..128
  uint8_t restart = 0;
  uint8_t orders[ModuleOrderSlots] = {};
  int patternCount = 0;       // patterns stored in the file
  std::size_t patternOffset = 0;
  char tag[5] = {};           // empty for the untagged form
};

// Channels named by a four-character tag at offset 1080, or 0 for an unknown
// tag: "M.K.", "M!K!", "FLT4", "4CHN" (and the other "nCHN"), "OCTA", and the
// two-digit "nnCH" forms such as "14CH".
int ChannelsFromTag(const char tag[4]);

// Reads the layout; false when the data is not a module of this family or
// its pattern data is cut short. Then `problem`, when given, says why
// ("unknown tag", "no pattern data", ...).
bool ParseModuleLayout(const uint8_t* data, std::size_t size, ModuleLayout& layout,
                       std::string* problem = nullptr);

// File offset of one cell (4 bytes). The caller keeps pattern, row and
// channel inside the layout.
std::size_t CellOffset(const ModuleLayout& layout, int pattern, int row, int channel);
ModuleCell DecodeCell(const uint8_t* cell);

// The pattern data of one module, copied out of the file.
class ModuleCues {
 public:
  bool Parse(const uint8_t* data, std::size_t size);
  void Clear();
  bool Valid() const { return valid_; }
  const ModuleLayout& Layout() const { return layout_; }
  int Channels() const { return layout_.channels; }
  int SongLength() const { return layout_.songLength; }

  // The cell played at an order position and row; an empty cell outside the
  // song or the channels.
  ModuleCell Cell(int position, int row, int channel) const;
  // The effect-8 parameter of that cell (0..255), or -1.
  int16_t Cue(int position, int row, int channel) const;
  // True when a row holds a position jump back to this position or an
  // earlier one: the song loops there on purpose.
  bool JumpsBack(int position, int row) const;
  // True when a row closes a pattern loop (E6x with x > 0): play goes back
  // inside the same pattern.
  bool LoopsPattern(int position, int row) const;

 private:
  bool valid_ = false;
  ModuleLayout layout_;
  std::vector<uint8_t> patterns_;  // patternCount * 64 rows * channels * 4 bytes
};

// Sets every effect-8 command of the module image to "no effect", so that no
// player gives the cues a meaning of its own (such as panning).
void RemoveCueCommands(uint8_t* data, std::size_t size, const ModuleLayout& layout);
