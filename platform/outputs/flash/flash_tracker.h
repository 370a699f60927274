// The turns of every cell of the screen from one refresh to the next, and
// the transitions of the screen they make (see flash_rules.h). A tracker is
// a value: the guard tries a frame on a copy before it shows it.
#pragma once
#include <array>
#include <cstdint>

#include "platform/outputs/flash/flash_rules.h"
#include "platform/outputs/flash/frame_cells.h"

namespace flash {

class FlashTracker {
 public:
  // The screen before the first refresh is black.
  FlashTracker();
  // Takes the next refresh's cells; answers the transitions of the screen.
  Transitions Step(const CellFrame& cells);

 private:
  // One measure of one cell: the value at its last turn or the furthest it
  // has gone since in its direction (+1 rising, -1 falling).
  struct Swing {
    float extreme = 0;
    int8_t direction = -1;
    bool extremeSaturated = false;  // the red measure's extreme is saturated red
  };
  std::array<Swing, Cells> luminance_{};
  std::array<Swing, Cells> red_{};
};

// Whether a quarter of the cells of some area of a quarter of the screen
// are marked (cells in rows of CellColumns).
bool AreaCovered(const std::array<uint8_t, Cells>& marked);

}  // namespace flash
