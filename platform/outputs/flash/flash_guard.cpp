/*
 * Decides what may be shown in each refresh so that the flashes stay within the limit, changing as
 * little as it can. Guard tries the frame as it is, then with a palette eased from the last one,
 * then with less contrast, and at last repeats the frame before. The choice waits in pending_ and
 * becomes committed_, with its transitions in history_, when Guard is called for another index.
 * Every trial is measured from committed_, so trials do not affect each other.
 */
#include "platform/outputs/flash/flash_guard.h"

#include <cmath>
#include <cstring>

namespace flash {

FlashGuard::FlashGuard() {
  // The buffers get their full size here because Guard copies into them with memcpy.
  committed_.pixels.assign(ScreenPixels, 0);
  committed_.palette.assign(PaletteBytes, 0);
  pending_ = committed_;
  eased_.assign(PaletteBytes, 0);
}

void FlashGuard::Commit() {
  // A negative index means that no frame is waiting.
  if (pendingIndex_ < 0) return;
  if (pending_.made.Any()) history_.emplace_back(pendingIndex_, pending_.made);
  // Swapping saves copying the screen; the older frame left in pending_ is overwritten by Guard.
  std::swap(committed_, pending_);
}

namespace {

// A transition to `level` returns when it brings the screen back toward
// where it was before the open flash.
bool Returns(bool open, float rest, float from, float to) { return open && std::fabs(to - rest) < std::fabs(from - rest); }

}  // namespace

// Within the limit in the window that ends at `index`, and a transition
// that does not return leaves room for one that does.
bool FlashGuard::Allowed(const Transitions& t, const Level& level, int64_t index) const {
  int general = 0, red = 0;
  for (const auto& [at, made] : history_) {
    // For index 100 this keeps 31 to 99, which with the new refresh makes 70.
    if (at <= index - WindowRefreshes) continue;
    general += made.General();
    red += made.Red();
  }
  auto fits = [](int inWindow, int now, const Open& o, float from, float to) {
    // A kind with no new transition passes even in a full window, as it adds nothing.
    if (now == 0) return true;
    // One place is held back for the way back. A single opening transition needs two places free,
    // a returning one only one.
    return inWindow + now + (Returns(o.open, o.rest, from, to) ? 0 : 1) <= TransitionsAllowed;
  };
  return fits(general, t.General(), committed_.general, committed_.level.general, level.general) &&
         fits(red, t.Red(), committed_.red, committed_.level.red, level.red);
}

// Needs next.made and next.level to be set. Going from 0.2 to 0.8 opens a flash with rest 0.2;
// going on to 0.3 comes nearer to that rest and closes it. A further move away keeps the first
// rest.
void FlashGuard::Follow(Shown& next) const {
  auto follow = [](Open o, int now, float from, float to) {
    if (now == 0) return o;
    if (Returns(o.open, o.rest, from, to)) return Open{};
    return o.open ? o : Open{true, from};
  };
  next.general = follow(committed_.general, next.made.General(), committed_.level.general, next.level.general);
  next.red = follow(committed_.red, next.made.Red(), committed_.level.red, next.level.red);
}

Transitions FlashGuard::Try(const uint8_t* pixels, const uint8_t* palette, FlashTracker& tracker, Level& level) {
  // A copy, so that stepping it leaves the committed state as it was for the next trial.
  tracker = committed_.tracker;
  MeasureCells(pixels, palette, cells_);
  level = {};
  for (std::size_t c = 0; c < static_cast<std::size_t>(Cells); ++c) {
    level.general += cells_.luminance[c];
    level.red += cells_.red[c];
  }
  level.general /= Cells;
  level.red /= Cells;
  return tracker.Step(cells_);
}

void FlashGuard::EasePalette(const uint8_t* target, float share) {
  for (int i = 0; i < PaletteBytes; ++i) {
    const float from = LinearComponent(committed_.palette[static_cast<std::size_t>(i)]);
    const float to = LinearComponent(target[i]);
    // Share 0 gives the last palette and 1 the target; from 0.2 to 0.6, a share of 0.25 gives 0.3.
    eased_[static_cast<std::size_t>(i)] = ComponentNearest(from + (to - from) * share);
  }
}

void FlashGuard::FlattenPalette(const uint8_t* target, float grey, float contrast) {
  for (int i = 0; i < PaletteBytes; ++i) {
    const float to = LinearComponent(target[i]);
    // With grey 0.4 and contrast 0.25, a component of 0.8 becomes 0.5.
    eased_[static_cast<std::size_t>(i)] = ComponentNearest(grey + (to - grey) * contrast);
  }
}

ShownFrame FlashGuard::Guard(int64_t index, const uint8_t* pixels, const uint8_t* palette) {
  // A second call with the same index replaces the waiting frame instead of adding one.
  if (index != pendingIndex_) Commit();
  while (!history_.empty() && history_.front().first <= index - WindowRefreshes) history_.pop_front();
  pendingIndex_ = index;

  FlashTracker tracker;
  Level level;
  Transitions made = Try(pixels, palette, tracker, level);
  const uint8_t* shownPixels = pixels;
  const uint8_t* shownPalette = palette;
  if (made.Any() && !Allowed(made, level, index)) {
    // The furthest share of the way to the new palette that the limit
    // allows, found by halving.
    float low = -1, high = 1;
    FlashTracker best;
    Transitions bestMade;
    Level bestLevel;
    // The first step tries share 0, the other seven halve the gap. If the limit lies at 0.3, the
    // shares are 0, 0.5, 0.25, 0.375 and so on, ending with low at 0.296875.
    for (int step = 0; step < 8; ++step) {
      const float share = low < 0 ? 0.0f : (low + high) / 2;
      EasePalette(palette, share);
      FlashTracker t;
      Level l;
      const Transitions m = Try(pixels, eased_.data(), t, l);
      if (Allowed(m, l, index)) {
        low = share;
        best = t;
        bestMade = m;
        bestLevel = l;
      } else if (low < 0) {
        break;  // not even the last palette will do
      } else {
        high = share;
      }
    }
    if (low < 0) {
      // The new pixels with less contrast: their colours drawn toward a grey
      // of the level last shown.
      for (const float contrast : {0.5f, 0.25f, 0.125f}) {
        FlattenPalette(palette, committed_.level.general, contrast);
        FlashTracker t;
        Level l;
        const Transitions m = Try(pixels, eased_.data(), t, l);
        if (!Allowed(m, l, index)) continue;
        // Only marks success: eased_ already holds the flattened palette, so it is not eased again
        // below.
        low = 0;
        best = t;
        bestMade = m;
        bestLevel = l;
        break;
      }
    } else {
      // Built again because the last share tried may have been one that was refused.
      EasePalette(palette, low);
    }
    if (low >= 0) {
      shownPalette = eased_.data();
      tracker = best;
      made = bestMade;
      level = bestLevel;
    } else {
      shownPixels = committed_.pixels.data();
      shownPalette = committed_.palette.data();
      // The repeated frame is still stepped through the tracker, so that its state covers this
      // refresh too.
      made = Try(shownPixels, shownPalette, tracker, level);
    }
  }
  // The committed frame may be the one shown: copy it last.
  pending_.tracker = tracker;
  pending_.made = made;
  pending_.level = level;
  Follow(pending_);
  if (shownPixels != committed_.pixels.data()) {
    std::memcpy(pending_.pixels.data(), shownPixels, ScreenPixels);
    std::memcpy(pending_.palette.data(), shownPalette, PaletteBytes);
  } else {
    pending_.pixels = committed_.pixels;
    pending_.palette = committed_.palette;
  }
  // An eased palette that rounds to the very bytes asked for counts as unchanged. The caller then
  // gets its own pointers back; otherwise they point into pending_, which later calls overwrite.
  const bool changed = shownPixels != pixels || std::memcmp(shownPalette, palette, PaletteBytes) != 0;
  if (!changed) return {pixels, palette, ShownAs::Own};
  return {pending_.pixels.data(), pending_.palette.data(), shownPixels == pixels ? ShownAs::Eased : ShownAs::Held};
}

}  // namespace flash
