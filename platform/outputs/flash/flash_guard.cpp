#include "platform/outputs/flash/flash_guard.h"

#include <cstring>

namespace flash {

FlashGuard::FlashGuard() {
  committed_.pixels.assign(ScreenPixels, 0);
  committed_.palette.assign(PaletteBytes, 0);
  pending_ = committed_;
  eased_.assign(PaletteBytes, 0);
}

void FlashGuard::Commit() {
  if (pendingIndex_ < 0) return;
  if (pending_.made.Any()) history_.emplace_back(pendingIndex_, pending_.made);
  generalSoFar_ += pending_.made.General();
  redSoFar_ += pending_.made.Red();
  std::swap(committed_, pending_);
}

// Within the limit in the window that ends at `index`, and a transition
// that opens a flash (an odd count so far) leaves room for its return.
bool FlashGuard::Allowed(const Transitions& t, int64_t index) const {
  int general = 0, red = 0;
  for (const auto& [at, made] : history_) {
    if (at <= index - WindowRefreshes) continue;
    general += made.General();
    red += made.Red();
  }
  auto fits = [](int inWindow, int soFar, int now) {
    if (now == 0) return true;
    const bool opens = (soFar + now) % 2 == 1;
    return inWindow + now + (opens ? 1 : 0) <= TransitionsAllowed;
  };
  return fits(general, generalSoFar_, t.General()) && fits(red, redSoFar_, t.Red());
}

Transitions FlashGuard::Try(const uint8_t* pixels, const uint8_t* palette, FlashTracker& tracker) {
  tracker = committed_.tracker;
  MeasureCells(pixels, palette, cells_);
  return tracker.Step(cells_);
}

void FlashGuard::EasePalette(const uint8_t* target, float share) {
  for (int i = 0; i < PaletteBytes; ++i) {
    const float from = LinearComponent(committed_.palette[static_cast<std::size_t>(i)]);
    const float to = LinearComponent(target[i]);
    eased_[static_cast<std::size_t>(i)] = ComponentNearest(from + (to - from) * share);
  }
}

ShownFrame FlashGuard::Guard(int64_t index, const uint8_t* pixels, const uint8_t* palette) {
  if (index != pendingIndex_) Commit();
  while (!history_.empty() && history_.front().first <= index - WindowRefreshes) history_.pop_front();
  pendingIndex_ = index;

  FlashTracker tracker;
  Transitions made = Try(pixels, palette, tracker);
  const uint8_t* shownPixels = pixels;
  const uint8_t* shownPalette = palette;
  if (made.Any() && !Allowed(made, index)) {
    // The furthest share of the way to the new palette that the limit
    // allows, found by halving.
    float low = -1, high = 1;
    FlashTracker best;
    Transitions bestMade;
    for (int step = 0; step < 8; ++step) {
      const float share = low < 0 ? 0.0f : (low + high) / 2;
      EasePalette(palette, share);
      FlashTracker t;
      const Transitions m = Try(pixels, eased_.data(), t);
      if (Allowed(m, index)) {
        low = share;
        best = t;
        bestMade = m;
      } else if (low < 0) {
        break;  // not even the last palette will do
      } else {
        high = share;
      }
    }
    if (low >= 0) {
      EasePalette(palette, low);
      shownPalette = eased_.data();
      tracker = best;
      made = bestMade;
    } else {
      shownPixels = committed_.pixels.data();
      shownPalette = committed_.palette.data();
      made = Try(shownPixels, shownPalette, tracker);
    }
  }
  // The committed frame may be the one shown: copy it last.
  pending_.tracker = tracker;
  pending_.made = made;
  if (shownPixels != committed_.pixels.data()) {
    std::memcpy(pending_.pixels.data(), shownPixels, ScreenPixels);
    std::memcpy(pending_.palette.data(), shownPalette, PaletteBytes);
  } else {
    pending_.pixels = committed_.pixels;
    pending_.palette = committed_.palette;
  }
  const bool changed = shownPixels != pixels || std::memcmp(shownPalette, palette, PaletteBytes) != 0;
  if (!changed) return {pixels, palette, ShownAs::Own};
  return {pending_.pixels.data(), pending_.palette.data(), shownPixels == pixels ? ShownAs::Eased : ShownAs::Held};
}

}  // namespace flash
