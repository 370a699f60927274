// The refresh accounting of the window host: which refreshes the demo missed.
#pragma once
#include <cstdint>

// The window host's count of missed refreshes, on refresh indices (whole
// refreshes since the host started). The demo is in step at a sync point: a
// wait for the refresh lands on the refresh it waited for, a Present ends, a
// millisecond wait ends. From there the next step is due:
//  - a wait for the refresh should begin in the sync point's refresh (to land
//    on the next one); each refresh it begins later is missed;
//  - a Present after a wait should end in the refresh the wait landed on;
//  - a Present after a Present (no wait between) should end in the refresh
//    after it.
// A millisecond wait is not tied to the refresh: it counts as a wait landing
// on the refresh after the one it ended in, so the frame drawn after it has
// the rest of that refresh and the whole next one.
// A frame spread over several refreshes by waits of its own misses nothing; a
// frame whose drawing or output overruns its refresh misses the refreshes it
// overran by, counted at its Present.
class RefreshAccount {
 public:
  struct Presented {
    uint32_t refreshes = 0;  // begun since the previous Present (0 for the first)
    uint32_t missed = 0;     // missed since the previous Present
  };
  // A wait for the next refresh begins during refresh `now`; it is meant to
  // land on now + 1 (a late wake-up shows at the next Present).
  void WaitBegins(int64_t now);
  // A millisecond wait ended during refresh `at`.
  void SleepEnds(int64_t at);
  // A Present ends during refresh `now`.
  Presented PresentEnds(int64_t now);

 private:
  bool synced_ = false;     // nothing is late before the first sync point
  bool afterWait_ = false;  // the sync point is a wait's, not a Present's
  int64_t sync_ = 0;        // the sync point's refresh
  bool presented_ = false;
  int64_t lastPresent_ = 0;
  int64_t missed_ = 0;      // counted since the previous Present
};
