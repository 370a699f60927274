#include "platform/frame_chooser.h"

int64_t FrameChooser::NextPick(int64_t now) const {
  // The first refresh whose pick time lies after now.
  const int64_t since = now + lead_ - anchor_;
  int64_t k = since >= 0 ? since / period_ + 1 : -((-since) / period_);
  if (anchor_ + k * period_ - lead_ <= now) ++k;
  return anchor_ + k * period_ - lead_;
}

void FrameChooser::Presented(int64_t start, int64_t end) {
  if (end - start >= blocked_) anchor_ = end;
}
