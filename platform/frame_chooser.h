// When the window's presenting thread takes a frame for the display, so that
// each refresh of the monitor (60, 144 Hz, whatever it runs at) shows the
// newest frame the demo has made, with the demo's own 70 Hz clock untouched.
//
// The display's refreshes are modelled as a clock of the monitor's period
// whose phase comes from the presents themselves: a present that blocked
// (vsync) returned as a refresh began. The frame for a refresh is taken
// Lead() before it (4 ms, at most half a refresh), time enough to draw it and
// hand it over; a present that never blocks (no vsync to be had) still runs
// one refresh apart.
#pragma once
#include <algorithm>
#include <cstdint>

class FrameChooser {
 public:
  // Times in nanoseconds of one steady clock.
  explicit FrameChooser(int64_t periodNs)
      : period_(periodNs), lead_(std::min<int64_t>(4000000, periodNs / 2)), blocked_(std::min<int64_t>(1000000, periodNs / 8)) {}
  int64_t Lead() const { return lead_; }
  // The time, after `now`, at which to take the newest frame for the next refresh.
  int64_t NextPick(int64_t now) const;
  // A present began at `start` and returned at `end` (its frame is on the display).
  void Presented(int64_t start, int64_t end);

 private:
  int64_t period_;
  int64_t lead_;
  int64_t blocked_;     // a present that takes this long waited for a refresh
  int64_t anchor_ = 0;  // a refresh's start
};
