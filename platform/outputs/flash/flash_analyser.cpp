/*
 * Counts flashes in what was shown and writes the result as JSON or text lines. Refresh stores the
 * transitions of one refresh after another; Summary later slides a one-second window over them and
 * shares the results out among the parts of the show, and FlashJson and FlashLines turn that
 * summary into text. Refreshes must arrive in show order, because the tracker carries its state
 * from one to the next and the position in the stored lists serves as the time.
 */
#include "platform/outputs/flash/flash_analyser.h"

#include <algorithm>
#include <cstdio>

namespace flash {

void FlashAnalyser::Refresh(const uint8_t* pixels, const uint8_t* palette, ShownAs as) {
  MeasureCells(pixels, palette, cells_);
  // refreshes_ and shownAs_ grow together, so one index means the same refresh in both.
  refreshes_.push_back(tracker_.Step(cells_));
  shownAs_.push_back(as);
}

namespace {

// Picks the last entry that has started by then; endMs is not used, so a gap belongs to the part
// before it. With starts at 0 and 1000 ms, refresh 69 (985 ms) is in entry 0 and refresh 70 (1000
// ms) in entry 1. A time before every start falls to entry 0.
int PartOf(const std::vector<PartSpan>& parts, int64_t refresh) {
  const uint64_t ms = RefreshMs(refresh);
  int found = 0;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].startMs <= ms) found = static_cast<int>(i);
  return found;
}

// Takes a count of refreshes or a refresh index: 35 gives "0.50".
std::string Seconds(int64_t refreshes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(refreshes) / WindowRefreshes);
  return text;
}

// Two transitions make one flash, so 7 gives "3.5".
std::string Flashes(int transitions) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", transitions / 2.0);
  return text;
}

}  // namespace

std::vector<PartFlashes> FlashAnalyser::Summary(const std::vector<PartSpan>& partsIn) const {
  std::vector<PartSpan> parts = partsIn;
  // The default span starts at 0 ms, so every refresh falls in it, and PartOf always has an entry
  // to point at.
  if (parts.empty()) parts.push_back({});
  std::vector<PartFlashes> out(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) out[i].row = parts[i].row;
  const int64_t n = static_cast<int64_t>(refreshes_.size());
  int general = 0, red = 0;  // in the window ending at i
  for (int64_t i = 0; i < n; ++i) {
    general += refreshes_[static_cast<std::size_t>(i)].General();
    red += refreshes_[static_cast<std::size_t>(i)].Red();
    // The sums are kept running instead of being added up afresh. At i = 70 refresh 0 drops out,
    // leaving 1 to 70, which is again 70 refreshes.
    if (i >= WindowRefreshes) {
      general -= refreshes_[static_cast<std::size_t>(i - WindowRefreshes)].General();
      red -= refreshes_[static_cast<std::size_t>(i - WindowRefreshes)].Red();
    }
    PartFlashes& part = out[static_cast<std::size_t>(PartOf(parts, i))];
    ++part.refreshes;
    part.refreshesEased += shownAs_[static_cast<std::size_t>(i)] == ShownAs::Eased;
    part.refreshesHeld += shownAs_[static_cast<std::size_t>(i)] == ShownAs::Held;
    // The first windows are shorter than a second: i = 10 starts at 0, while i = 100 starts at 31.
    const int64_t windowStart = std::max<int64_t>(0, i - WindowRefreshes + 1);
    // Strictly greater, so among equal windows the earliest is the one reported.
    if (general > part.worstGeneral) {
      part.worstGeneral = general;
      part.worstGeneralAt = windowStart;
    }
    if (red > part.worstRed) {
      part.worstRed = red;
      part.worstRedAt = windowStart;
    }
    if (general <= TransitionsAllowed && red <= TransitionsAllowed) continue;
    // A window over the limit joins the part's last stretch when the two
    // overlap or touch.
    if (part.stretches.empty() || windowStart > part.stretches.back().lastRefresh + 1)
      part.stretches.push_back({windowStart, i, general, red});
    // Either the stretch just added or the one being extended. Windows ending at 100 and 120 start
    // at 31 and 51; as 51 is not past 101, they become one stretch from 31 to 120, even if a
    // window between them was within the limit.
    Stretch& s = part.stretches.back();
    s.lastRefresh = i;
    s.worstGeneral = std::max(s.worstGeneral, general);
    s.worstRed = std::max(s.worstRed, red);
  }
  for (PartFlashes& part : out) {
    // Stretches of one part may overlap where a window began in the part before.
    int64_t covered = -1;
    for (const Stretch& s : part.stretches) {
      // Both ends count, so 31 to 120 adds 90. Starting no earlier than covered + 1 keeps a
      // refresh from being counted twice within the part.
      part.refreshesOver += s.lastRefresh - std::max(s.firstRefresh, covered + 1) + 1;
      covered = s.lastRefresh;
    }
  }
  return out;
}

std::string FlashAnalyser::Timeline() const {
  // An empty run gives an empty string, which FlashJson takes as no timeline and leaves out.
  std::string line(refreshes_.size(), '.');
  for (std::size_t i = 0; i < refreshes_.size(); ++i) {
    const bool g = refreshes_[i].General() > 0, r = refreshes_[i].Red() > 0;
    line[i] = g && r ? 'x' : g ? 'g' : r ? 'r' : '.';
  }
  return line;
}

std::string FlashAnalyser::ChangedTimeline() const {
  std::string line(shownAs_.size(), '.');
  for (std::size_t i = 0; i < shownAs_.size(); ++i)
    line[i] = shownAs_[i] == ShownAs::Eased ? 'e' : shownAs_[i] == ShownAs::Held ? 'h' : '.';
  return line;
}

// The two strings go between quotes without escaping, so they may hold only characters that JSON
// allows there, as the letters and dots of the timelines are.
std::string FlashJson(const std::vector<PartFlashes>& parts, bool guarded, const std::string& timeline,
                      const std::string& guard) {
  std::string out = "{\"guarded\": ";
  out += guarded ? "true" : "false";
  out += ", \"window_refreshes\": " + std::to_string(WindowRefreshes) +
         ", \"flashes_allowed\": " + std::to_string(TransitionsAllowed / 2);
  int64_t over = 0;
  for (const PartFlashes& p : parts) over += p.refreshesOver;
  out += ", \"seconds_over\": " + Seconds(over) + ", \"parts\": [";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const PartFlashes& p = parts[i];
    out += i ? ",\n    " : "\n    ";
    out += "{\"part\": " + std::to_string(p.row + 1) + ", \"refreshes\": " + std::to_string(p.refreshes) +
           ", \"worst_general_flashes\": " + Flashes(p.worstGeneral) +
           ", \"worst_general_at_ms\": " + std::to_string(RefreshMs(p.worstGeneralAt)) +
           ", \"worst_red_flashes\": " + Flashes(p.worstRed) +
           ", \"worst_red_at_ms\": " + std::to_string(RefreshMs(p.worstRedAt)) +
           ", \"seconds_over\": " + Seconds(p.refreshesOver) +
           ", \"refreshes_eased\": " + std::to_string(p.refreshesEased) +
           ", \"refreshes_held\": " + std::to_string(p.refreshesHeld) + ", \"stretches\": [";
    for (std::size_t s = 0; s < p.stretches.size(); ++s) {
      const Stretch& st = p.stretches[s];
      out += s ? ", " : "";
      // The end is the start of the refresh after the last one: a stretch of refreshes 0 to 69
      // runs from 0 to 1000 ms.
      out += "{\"start_ms\": " + std::to_string(RefreshMs(st.firstRefresh)) +
             ", \"end_ms\": " + std::to_string(RefreshMs(st.lastRefresh + 1)) +
             ", \"general_flashes\": " + Flashes(st.worstGeneral) + ", \"red_flashes\": " + Flashes(st.worstRed) + "}";
    }
    out += "]}";
  }
  out += parts.empty() ? "]" : "\n  ]";
  if (!timeline.empty()) out += ",\n  \"transitions\": \"" + timeline + "\"";
  if (!guard.empty()) out += ",\n  \"guard\": \"" + guard + "\"";
  return out + "}";
}

// The result is empty when no window went over the limit.
std::vector<std::string> FlashLines(const std::vector<PartFlashes>& parts) {
  std::vector<std::string> lines;
  for (const PartFlashes& p : parts)
    for (const Stretch& s : p.stretches)
      lines.push_back("flashes over the limit: part " + std::to_string(p.row + 1) + ", " +
                      Seconds(s.firstRefresh) + "-" + Seconds(s.lastRefresh + 1) + " s, up to " +
                      Flashes(s.worstGeneral) + " general and " + Flashes(s.worstRed) +
                      " red flashes in a second (at most " + std::to_string(TransitionsAllowed / 2) + ")");
  return lines;
}

}  // namespace flash
