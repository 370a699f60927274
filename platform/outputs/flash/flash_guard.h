// The reduce-flashing guard: it stands between the demo and everything the
// viewer sees (the window, shots, recorded frames, the video) and keeps what
// is shown to at most three flashes, general or red, in any one second, by
// the rules of flash_rules.h. The demo's own frames are left alone.
//
// Each refresh's frame is tried against what has been shown. It is shown as
// it is when it makes no transition, or when the transitions it makes keep
// every one-second window within the limit, with room left for the return
// of a flash it opens (so a flash let through always ends: a transition
// returns when it brings the screen's mean back toward where it was before
// the flash opened). Otherwise its
// palette is eased from the palette last shown toward its own, in linear
// light, as far as the limit allows; when even the last palette on the new
// pixels would make a transition, the new pixels are tried with less
// contrast (their colours drawn toward a grey of the level last shown), and
// when that will not do either, the frame last shown stays.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/outputs/flash/flash_tracker.h"

namespace flash {

struct ShownFrame {
  const uint8_t* pixels;
  const uint8_t* palette;
  ShownAs as;
  bool Changed() const { return as != ShownAs::Own; }
};

class FlashGuard {
 public:
  FlashGuard();
  // The frame to show for one the demo presents during refresh `index`
  // (refreshes counted from the host's start, never going back). A later
  // frame in the same refresh replaces the one before it. The answer points
  // at the given frame or at the guard's own copy, valid until the next call.
  ShownFrame Guard(int64_t index, const uint8_t* pixels, const uint8_t* palette);

 private:
  // The screen's mean luminance and red measure.
  struct Level {
    float general = 0, red = 0;
  };
  // Per kind: whether a flash let through is still open, and the level
  // before it opened.
  struct Open {
    bool open = false;
    float rest = 0;
  };
  struct Shown {
    std::vector<uint8_t> pixels, palette;
    FlashTracker tracker;
    Transitions made;
    Level level;
    Open general, red;
  };
  Shown committed_;   // as of the last refresh before the current one
  Shown pending_;     // the current refresh's frame
  int64_t pendingIndex_ = -1;
  std::deque<std::pair<int64_t, Transitions>> history_;  // committed, the last second
  std::vector<uint8_t> eased_;
  CellFrame cells_;

  void Commit();
  bool Allowed(const Transitions& t, const Level& level, int64_t index) const;
  // Tries the frame on a copy of the committed tracker.
  Transitions Try(const uint8_t* pixels, const uint8_t* palette, FlashTracker& tracker, Level& level);
  // The open flashes after a frame that made `made` at `level` is shown.
  void Follow(Shown& next) const;
  void EasePalette(const uint8_t* target, float share);
  void FlattenPalette(const uint8_t* target, float grey, float contrast);
};

}  // namespace flash
