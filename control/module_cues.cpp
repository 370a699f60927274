// The pattern data of ProTracker-family modules (see module_cues.h).
#include "control/module_cues.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t TitleBytes = 20;
constexpr std::size_t SampleHeaderBytes = 30;
constexpr std::size_t TagOffset = ModuleTagOffset;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

uint16_t BigWord(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Order list and pattern count shared by both forms; headerEnd is the offset
// of the song length byte.
bool ReadOrders(const uint8_t* data, std::size_t size, std::size_t headerEnd,
                std::size_t patternOffset, ModuleLayout& layout, std::string& problem) {
  layout.songLength = data[headerEnd];
  layout.restart = data[headerEnd + 1];
  if (layout.songLength < 1 || layout.songLength > ModuleOrderSlots) {
    problem = "song length " + std::to_string(layout.songLength) + "; 1 to 128";
    return false;
  }
  std::memcpy(layout.orders, data + headerEnd + 2, ModuleOrderSlots);
  layout.patternOffset = patternOffset;
  const std::size_t patternBytes = static_cast<std::size_t>(ModuleRows) * layout.channels * 4;

  // The stored patterns are counted over the whole order list; files whose
  // unused slots name patterns that were never written are read by the
  // patterns the song itself uses.
  int all = 0, used = 0;
  for (int i = 0; i < ModuleOrderSlots; i++) all = std::max<int>(all, layout.orders[i]);
  for (int i = 0; i < layout.songLength; i++) used = std::max<int>(used, layout.orders[i]);
  // The larger count goes first, so stored patterns the song never plays are kept when the file
  // holds them. If the song uses patterns up to 9 but a spare slot names 20, 21 patterns are
  // tried, then 10; at 4 channels each takes 1024 bytes.
  for (int count : {all + 1, used + 1}) {
    if (patternOffset + static_cast<std::size_t>(count) * patternBytes <= size) {
      layout.patternCount = count;
      return true;
    }
  }
  problem = size <= patternOffset ? "no pattern data" : "pattern data cut short";
  return false;
}

// The old form with 15 samples and no tag: 4 channels, patterns from offset 600.
bool ParseUntagged(const uint8_t* data, std::size_t size, ModuleLayout& layout, std::string& problem) {
  const std::size_t headerEnd = TitleBytes + 15 * SampleHeaderBytes;  // 470
  const std::size_t patternOffset = headerEnd + 2 + ModuleOrderSlots;  // 600
  // Stays the answer for the range tests below, which return without a reason of their own;
  // ReadOrders and the sample check replace it.
  problem = "unknown tag";  // and not the old untagged form
  if (size < patternOffset) {
    problem = "too short for a module";
    return false;
  }
  for (int s = 0; s < 15; s++) {
    const uint8_t* h = data + TitleBytes + s * SampleHeaderBytes;
    if (h[24] > 15 || h[25] > 64) return false;  // finetune, volume
  }
  for (int i = 0; i < ModuleOrderSlots; i++)
    if (data[headerEnd + 2 + i] >= 64) return false;
  layout = ModuleLayout{};
  layout.channels = 4;
  layout.samples = 15;
  if (!ReadOrders(data, size, headerEnd, patternOffset, layout, problem)) return false;
  // The sample data follows the patterns; a file shorter than that is not one.
  std::size_t sampleBytes = 0;
  // Lengths are stored in two-byte words, high byte first, hence the doubling: a stored 300 counts
  // as 600 bytes.
  for (int s = 0; s < 15; s++)
    sampleBytes += 2u * BigWord(data + TitleBytes + s * SampleHeaderBytes + 22);
  const std::size_t patternEnd =
      patternOffset + static_cast<std::size_t>(layout.patternCount) * ModuleRows * 4 * 4;
  if (patternEnd + sampleBytes > size) {
    problem = "sample data cut short";
    return false;
  }
  return true;
}

}  // namespace

// A count of 0 falls out as the unknown answer: "0CHN" and "00CH" both give 0, while "14CH" gives
// 1 * 10 + 4 = 14.
int ChannelsFromTag(const char tag[4]) {
  const std::string_view t(tag, 4);
  if (t == "M.K." || t == "M!K!" || t == "FLT4") return 4;
  if (t == "OCTA" || t == "CD81") return 8;
  if (IsDigit(t[0]) && t.substr(1) == "CHN") return t[0] - '0';
  if (IsDigit(t[0]) && IsDigit(t[1]) && t.substr(2) == "CH") {
    const int n = (t[0] - '0') * 10 + (t[1] - '0');
    return n >= 1 && n <= ModuleMaxChannels ? n : 0;
  }
  return 0;
}

// Tries the tag first and the untagged form second. Each attempt fills a local layout, so the
// caller's layout changes only on success and problem only on failure.
bool ParseModuleLayout(const uint8_t* data, std::size_t size, ModuleLayout& layout, std::string* problem) {
  std::string why;
  bool ok = false;
  if (data == nullptr) {
    why = "no data";
  } else if (size >= TagOffset + 4 && ChannelsFromTag(reinterpret_cast<const char*>(data + TagOffset)) > 0) {
    const char* tag = reinterpret_cast<const char*>(data + TagOffset);
    ModuleLayout l;
    l.channels = ChannelsFromTag(tag);
    l.samples = 31;
    std::memcpy(l.tag, tag, 4);
    const std::size_t headerEnd = TitleBytes + 31 * SampleHeaderBytes;  // 950
    ok = ReadOrders(data, size, headerEnd, TagOffset + 4, l, why);
    if (ok) layout = l;
  } else {
    ModuleLayout l;
    ok = ParseUntagged(data, size, l, why);
    if (ok) layout = l;
    // A file with room for a tag that is not the old form either: most
    // likely a tag of a family member we do not know.
    if (!ok && size >= TagOffset + 4) {
      // Replaces whatever ParseUntagged reported, even a cut-short reason. Bytes outside printable
      // ASCII show as '?'.
      why = "unknown tag \"";
      for (std::size_t i = 0; i < 4; i++) {
        const char c = static_cast<char>(data[TagOffset + i]);
        why += c >= ' ' && c <= '~' ? c : '?';
      }
      why += "\"";
    }
  }
  if (!ok && problem != nullptr) *problem = why;
  return ok;
}

// Cells run by channel within row within pattern. With 4 channels and patterns at 1084, pattern 2,
// row 3, channel 1 is cell (2 * 64 + 3) * 4 + 1 = 525, at 1084 + 2100 = 3184.
std::size_t CellOffset(const ModuleLayout& layout, int pattern, int row, int channel) {
  return layout.patternOffset +
         ((static_cast<std::size_t>(pattern) * ModuleRows + row) * layout.channels + channel) * 4;
}

// The sample number is split over the high halves of bytes 0 and 2, around the 12-bit period.
// Bytes 01 AC 1F 06 decode to period 428, sample 1, command F, parameter 6.
ModuleCell DecodeCell(const uint8_t* c) {
  ModuleCell cell;
  cell.period = static_cast<uint16_t>(((c[0] & 0x0F) << 8) | c[1]);
  cell.sample = static_cast<uint8_t>((c[0] & 0xF0) | (c[2] >> 4));
  cell.command = c[2] & 0x0F;
  cell.parameter = c[3];
  return cell;
}

// Clears first, so a failed parse leaves the object empty rather than holding the previous module.
bool ModuleCues::Parse(const uint8_t* data, std::size_t size) {
  Clear();
  ModuleLayout layout;
  if (!ParseModuleLayout(data, size, layout)) return false;
  const std::size_t bytes =
      static_cast<std::size_t>(layout.patternCount) * ModuleRows * layout.channels * 4;
  // ReadOrders has proved that this range lies inside the file; the copy lets the caller drop the
  // file buffer afterwards.
  patterns_.assign(data + layout.patternOffset, data + layout.patternOffset + bytes);
  layout_ = layout;
  layout_.patternOffset = 0;  // offsets now count from the start of patterns_
  valid_ = true;
  return true;
}

void ModuleCues::Clear() {
  valid_ = false;
  layout_ = ModuleLayout{};
  patterns_.clear();
}

ModuleCell ModuleCues::Cell(int position, int row, int channel) const {
  if (!valid_ || position < 0 || position >= layout_.songLength || row < 0 || row >= ModuleRows ||
      channel < 0 || channel >= layout_.channels)
    return ModuleCell{};
  const int pattern = layout_.orders[position];
  if (pattern >= layout_.patternCount) return ModuleCell{};
  return DecodeCell(patterns_.data() + CellOffset(layout_, pattern, row, channel));
}

// Parameter 0 is a cue in its own right, so no cue is -1; the signed 16-bit result keeps 255 apart
// from it.
int16_t ModuleCues::Cue(int position, int row, int channel) const {
  const ModuleCell cell = Cell(position, row, channel);
  return cell.command == CueCommand ? cell.parameter : -1;
}

// A jump to the same position counts too: at position 5, parameters 5 and 3 answer true, 6 does
// not. Outside the song the cells are empty, so the answer is false.
bool ModuleCues::JumpsBack(int position, int row) const {
  for (int ch = 0; ch < layout_.channels; ch++) {
    const ModuleCell cell = Cell(position, row, ch);
    if (cell.command == JumpCommand && cell.parameter <= position) return true;
  }
  return false;
}

// Parameter 0x63 closes a loop; 0x60 only marks its start and does not count.
bool ModuleCues::LoopsPattern(int position, int row) const {
  for (int ch = 0; ch < layout_.channels; ch++) {
    const ModuleCell cell = Cell(position, row, ch);
    if (cell.command == ExtendedCommand && (cell.parameter >> 4) == 6 && (cell.parameter & 0x0F) > 0)
      return true;
  }
  return false;
}

// Needs a layout from ParseModuleLayout for this same image. The one kept by ModuleCues counts
// offsets from its own copy, so it would hit the wrong bytes.
void RemoveCueCommands(uint8_t* data, std::size_t size, const ModuleLayout& layout) {
  for (int p = 0; p < layout.patternCount; p++)
    for (int r = 0; r < ModuleRows; r++)
      for (int ch = 0; ch < layout.channels; ch++) {
        const std::size_t at = CellOffset(layout, p, r, ch);
        // Offsets only grow in this order of loops, so once a cell crosses the end the rest do
        // too.
        if (at + 4 > size) return;
        uint8_t* c = data + at;
        if ((c[2] & 0x0F) == CueCommand) {
          // The high half holds the low bits of the sample number and must survive.
          c[2] &= 0xF0;
          c[3] = 0;
        }
      }
}
