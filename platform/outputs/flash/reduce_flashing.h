// Whether what is shown goes through the reduce-flashing guard: set from the
// command line (--reduce-flashing) and by the sound set-up screen, read by
// the hosts each time they present a frame.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/outputs/flash/flash_guard.h"

void SetReduceFlashing(bool on);
bool ReduceFlashing();

// A host's guard: the frame as given while reduce-flashing is off, else
// through a FlashGuard made on first use.
class PresentGuard {
 public:
  flash::ShownFrame Shown(int64_t refreshIndex, const uint8_t* pixels, const uint8_t* palette) {
    if (!ReduceFlashing()) return {pixels, palette, flash::ShownAs::Own};
    if (!guard_) guard_ = std::make_unique<flash::FlashGuard>();
    return guard_->Guard(refreshIndex, pixels, palette);
  }

 private:
  std::unique_ptr<flash::FlashGuard> guard_;
};
