/*
 * Turns measured cells into transitions of the whole screen. Step keeps one luminance swing and
 * one red swing per cell, marks the cells that turn in this refresh, and passes each set of marks
 * to AreaCovered, which looks for an area holding enough of them. The swings carry over between
 * calls, so the answer depends on the order of the frames.
 */
#include "platform/outputs/flash/flash_tracker.h"

namespace flash {

FlashTracker::FlashTracker() = default;

bool AreaCovered(const std::array<uint8_t, Cells>& marked) {
  // Sums over every rectangle from the top left corner.
  std::array<int, (CellColumns + 1) * (CellRows + 1)> sum{};
  auto at = [](int x, int y) { return static_cast<std::size_t>(y * (CellColumns + 1) + x); };
  for (int y = 0; y < CellRows; ++y)
    for (int x = 0; x < CellColumns; ++x)
      sum[at(x + 1, y + 1)] = marked[static_cast<std::size_t>(y * CellColumns + x)] + sum[at(x, y + 1)] +
                              sum[at(x + 1, y)] - sum[at(x, y)];
  for (int y = 0; y + AreaRows <= CellRows; ++y)
    for (int x = 0; x + AreaColumns <= CellColumns; ++x) {
      // Four corner sums give the marks in one 16 x 10 area; 160 / 4 = 40 of them are enough.
      const int n = sum[at(x + AreaColumns, y + AreaRows)] - sum[at(x, y + AreaRows)] -
                    sum[at(x + AreaColumns, y)] + sum[at(x, y)];
      if (n >= AreaCellsNeeded) return true;
    }
  return false;
}

Transitions FlashTracker::Step(const CellFrame& cells) {
  std::array<uint8_t, Cells> up{}, down{}, redUp{}, redDown{};
  bool any = false;
  for (std::size_t c = 0; c < static_cast<std::size_t>(Cells); ++c) {
    // Luminance: a turn of a step or more; it counts when the darker state
    // is dark enough.
    Swing& l = luminance_[c];
    const float v = cells.luminance[c];
    if (l.direction > 0) {
      if (v > l.extreme) {
        l.extreme = v;
      } else if (l.extreme - v >= LuminanceStep) {
        // The swing turns even when the mark stays 0: a fall from 0.95 to 0.82 is a turn, but 0.82
        // is not below 0.80.
        down[c] = v < DarkerStateBelow;
        l = {v, -1, false};
      }
    } else {
      if (v < l.extreme) {
        l.extreme = v;
      } else if (v - l.extreme >= LuminanceStep) {
        // After a low of 0.30, values of 0.36 and 0.42 mark the cell once, at 0.42; rising further
        // only moves the extreme.
        up[c] = l.extreme < DarkerStateBelow;
        l = {v, +1, false};
      }
    }
    // Red: a turn of more than a step; it counts when the redder state is
    // saturated red.
    Swing& r = red_[c];
    const float rv = cells.red[c];
    const bool sat = cells.saturatedRed[c];
    if (r.direction > 0) {
      if (rv > r.extreme) {
        r.extreme = rv;
        r.extremeSaturated = sat;
      } else if (r.extreme - rv > RedStep) {
        // On a fall the redder state is the stored extreme, on a rise it is the current cell.
        redDown[c] = r.extremeSaturated;
        r = {rv, -1, false};
      }
    } else {
      if (rv < r.extreme) {
        r.extreme = rv;
      } else if (rv - r.extreme > RedStep) {
        redUp[c] = sat;
        r = {rv, +1, sat};
      }
    }
    any = any || up[c] || down[c] || redUp[c] || redDown[c];
  }
  Transitions t;
  if (!any) return t;
  t.generalUp = AreaCovered(up);
  t.generalDown = AreaCovered(down);
  t.redUp = AreaCovered(redUp);
  t.redDown = AreaCovered(redDown);
  return t;
}

}  // namespace flash
