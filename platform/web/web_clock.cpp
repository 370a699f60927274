// The web host's clocks (see web_clock.h).
#include "platform/web/web_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/host.h"

namespace {

uint64_t FramesIn(double ms) { return ms <= 0 ? 0 : static_cast<uint64_t>(std::floor(ms * AudioRate / 1000.0)); }

}  // namespace

void WebAudioClock::Start(double nowMs) {
  start_ = nowMs;
  posted_ = 0;
  discarded_ = 0;
}

WebAudioClock::Plan WebAudioClock::Next(double nowMs, uint64_t played) const {
  Plan plan;
  // The min keeps the unsigned subtraction from wrapping when the page reports more frames played
  // than were posted.
  const uint64_t queued = posted_ - std::min(played, posted_);
  if (queued < lead_) plan.post = static_cast<uint32_t>(lead_ - queued);
  const uint64_t due = FramesIn(nowMs - start_);
  const uint64_t allowed = FramesIn(stallMs_);
  // The post planned above counts as rendered, so the same lag is not covered twice. With 30000
  // frames due, 10000 allowed and 15000 rendered, 5000 are discarded, which leaves the sound
  // exactly the allowance behind.
  const uint64_t rendered = FramesRendered() + plan.post;
  if (due > rendered + allowed) plan.discard = static_cast<uint32_t>(std::min<uint64_t>(due - allowed - rendered, UINT32_MAX));
  return plan;
}

void WebAudioClock::Rendered(const Plan& plan) {
  posted_ += plan.post;
  discarded_ += plan.discard;
}

void WebTickClock::Start(double nowMs) {
  start_ = nowMs;
  done_ = 0;
}

int64_t WebTickClock::Due(double nowMs) {
  const int64_t due = nowMs <= start_ ? 0 : static_cast<int64_t>(std::floor((nowMs - start_) * TickRate / 1000.0));
  // Moves the count past the dropped ticks: with 50 due and 20 done, done becomes 40 and 10 ticks
  // run.
  if (due - done_ > MaxCatchUp) done_ = due - MaxCatchUp;
  const int64_t n = due > done_ ? due - done_ : 0;
  done_ += n;
  return n;
}

// On whole microseconds (the nearest), so that a refresh's start lies in that refresh.
int64_t RefreshIndexAt(double msSinceStart) {
  if (msSinceStart <= 0) return 0;
  const int64_t micros = std::llround(msSinceStart * 1000.0);
  return micros * RefreshRate / 1000000;
}

double RefreshStartMs(int64_t index) {
  // Rounds up so that RefreshIndexAt gives the index back: at 70 Hz refresh 1 starts at 14286
  // microseconds, while 14285 would still map to 0.
  const int64_t micros = (index * 1000000 + RefreshRate - 1) / RefreshRate;
  return static_cast<double>(micros) / 1000.0;
}
