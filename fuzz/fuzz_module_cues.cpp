// Our own reader of module pattern data: the layout, the cells copied out
// of the file and the cue lookups, checked against the file's own bytes;
// and the removal of the cue commands, which touches nothing else.
#include <cstring>
#include <vector>

#include "control/module_cues.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ModuleLayout layout;
  const bool parsed = ParseModuleLayout(data, size, layout);
  ModuleCues cues;
  FUZZ_CHECK(cues.Parse(data, size) == parsed);
  FUZZ_CHECK(cues.Valid() == parsed);
  if (!parsed) {
    FUZZ_CHECK(cues.Cue(0, 0, 0) == -1);
    return 0;
  }
  FUZZ_CHECK(layout.channels >= 1 && layout.channels <= 99);
  FUZZ_CHECK(layout.songLength >= 1 && layout.songLength <= ModuleOrderSlots);
  FUZZ_CHECK(layout.patternCount >= 1);
  FUZZ_CHECK(layout.patternOffset + std::size_t(layout.patternCount) * ModuleRows * layout.channels * 4 <= size);
  FUZZ_CHECK(cues.Channels() == layout.channels && cues.SongLength() == layout.songLength);

  // Every cue answered is the cell in the file; outside the song, the rows
  // or the channels there is none.
  const int channelsTried[] = {-1, 0, 1, 3, 13, layout.channels - 1, layout.channels, 99};
  for (int position = -1; position <= layout.songLength; ++position) {
    for (int row = -1; row <= ModuleRows; row += (row >= 1 && row < ModuleRows - 2) ? 7 : 1) {
      for (int channel : channelsTried) {
        const int16_t cue = cues.Cue(position, row, channel);
        const bool inside = position >= 0 && position < layout.songLength && row >= 0 && row < ModuleRows &&
                            channel >= 0 && channel < layout.channels &&
                            layout.orders[position] < layout.patternCount;
        if (!inside) {
          FUZZ_CHECK(cue == -1);
          continue;
        }
        const ModuleCell cell = DecodeCell(data + CellOffset(layout, layout.orders[position], row, channel));
        FUZZ_CHECK(cue == (cell.command == CueCommand ? cell.parameter : -1));
      }
      (void)cues.JumpsBack(position, row);
      (void)cues.LoopsPattern(position, row);
    }
  }

  // Removing the cues clears exactly the effect-8 commands of the patterns.
  std::vector<uint8_t> copy(data, data + size);
  RemoveCueCommands(copy.data(), copy.size(), layout);
  const std::size_t from = layout.patternOffset;
  const std::size_t to = from + std::size_t(layout.patternCount) * ModuleRows * layout.channels * 4;
  FUZZ_CHECK(std::memcmp(copy.data(), data, from) == 0);
  FUZZ_CHECK(std::memcmp(copy.data() + to, data + to, size - to) == 0);
  for (std::size_t at = from; at < to; at += 4) {
    const bool cue = (data[at + 2] & 0x0F) == CueCommand;
    FUZZ_CHECK((copy[at + 2] & 0x0F) != CueCommand);
    if (!cue) FUZZ_CHECK(std::memcmp(copy.data() + at, data + at, 4) == 0);
    if (cue) FUZZ_CHECK(copy[at] == data[at] && copy[at + 1] == data[at + 1] && copy[at + 3] == 0 &&
                        (copy[at + 2] & 0xF0) == (data[at + 2] & 0xF0));
  }
  return 0;
}
