// The web host's clocks, kept apart from the page so that they can be tested
// natively. Times are milliseconds of the page's clock (performance.now()).
//
// Sound: the page's audio worklet plays what the host posts to it and says
// how many frames it has played. The host keeps Lead frames queued there, so
// the sound system's timer (driven by the frames rendered) follows the sound
// heard. When the worklet stops playing (a tab in the background, a suspended
// audio context), the frames due by the page's clock run more than StallMs
// ahead of those rendered: the host then renders the difference itself, not
// heard, so the part clock goes on StallMs late; when the worklet plays
// again it takes over.
#pragma once
#include <cstdint>

class WebAudioClock {
 public:
  struct Plan {
    uint32_t post = 0;     // frames to render and post to the worklet
    uint32_t discard = 0;  // frames to render in the worklet's place (not heard)
  };
  WebAudioClock(uint32_t leadFrames, uint32_t stallMs) : lead_(leadFrames), stallMs_(stallMs) {}
  void Start(double nowMs);
  // What to render now, with `played` the frames the worklet has played since Start.
  Plan Next(double nowMs, uint64_t played) const;
  // The plan was carried out.
  void Rendered(const Plan& plan);
  uint64_t FramesRendered() const { return posted_ + discarded_; }
  uint64_t FramesPosted() const { return posted_; }
  bool FellBack() const { return discarded_ > 0; }

 private:
  uint32_t lead_;
  uint32_t stallMs_;
  double start_ = 0;
  uint64_t posted_ = 0;
  uint64_t discarded_ = 0;
};

// The timer ticks without sound: TickRate a second from Start, a stall
// caught up by at most MaxCatchUp ticks (the rest are dropped, as the
// window host's tick thread does).
class WebTickClock {
 public:
  static constexpr int64_t MaxCatchUp = 10;
  void Start(double nowMs);
  // The ticks to run now; counts them as run.
  int64_t Due(double nowMs);

 private:
  double start_ = 0;
  int64_t done_ = 0;
};

// The demo's 70 Hz refreshes: the index of the refresh running at a time
// since the host's start, and the time a refresh begins.
int64_t RefreshIndexAt(double msSinceStart);
double RefreshStartMs(int64_t index);
