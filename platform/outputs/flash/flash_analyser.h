// The flash analysis of a run: every refresh of what is shown goes through
// the rules (flash_rules.h), and the counts of general and red transitions
// in every one-second window (70 refreshes) give the worst second and the
// stretches over the limit, per part of the show.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/outputs/flash/flash_tracker.h"

namespace flash {

// A part of the show in host time (milliseconds), as the run report has it.
struct PartSpan {
  int row = 0;  // 0-based; named row + 1 in the output
  uint64_t startMs = 0, endMs = 0;
};

// Refreshes over the limit without a break: the union of the windows over
// it, from the first refresh of the first to the last of the last.
struct Stretch {
  int64_t firstRefresh = 0, lastRefresh = 0;
  int worstGeneral = 0, worstRed = 0;  // transitions in its worst window
};

struct PartFlashes {
  int row = 0;
  int64_t refreshes = 0;
  int worstGeneral = 0, worstRed = 0;  // transitions in the part's worst window
  int64_t worstGeneralAt = 0, worstRedAt = 0;  // first refresh of that window
  int64_t refreshesOver = 0;                   // in its stretches
  int64_t refreshesEased = 0, refreshesHeld = 0;  // by the guard
  std::vector<Stretch> stretches;
};

class FlashAnalyser {
 public:
  // The frame shown during the next refresh (64000 pixels, 768-byte
  // palette), and what the guard made of it.
  void Refresh(const uint8_t* pixels, const uint8_t* palette, ShownAs as = ShownAs::Own);

  // Per part: a window belongs to the part its last refresh falls in; with
  // no parts, the whole run is one part of row 0.
  std::vector<PartFlashes> Summary(const std::vector<PartSpan>& parts) const;
  // One character a refresh: '.' no transition, 'g' general, 'r' red, 'x'
  // both; and 'e' where the guard eased the palette shown, 'h' where it
  // held the frame before.
  std::string Timeline() const;
  std::string ChangedTimeline() const;

 private:
  FlashTracker tracker_;
  CellFrame cells_;
  std::vector<Transitions> refreshes_;
  std::vector<ShownAs> shownAs_;
};

// Refresh index to milliseconds of host time (its start).
inline uint64_t RefreshMs(int64_t index) { return static_cast<uint64_t>(index) * 1000u / WindowRefreshes; }

// The analysis as JSON (an object: the limit, and per part its worst
// seconds and stretches, then the two timelines when given), and one line
// for each stretch over the limit ("flashes over the limit: part 8,
// 88.83-94.29 s, ...").
std::string FlashJson(const std::vector<PartFlashes>& parts, bool guarded, const std::string& timeline = "",
                      const std::string& guard = "");
std::vector<std::string> FlashLines(const std::vector<PartFlashes>& parts);

}  // namespace flash
