// The web host's clocks: the refresh clock, the sound that follows the
// worklet and the page's clock taking over when it stalls, the ticks
// without sound.
#include "platform/web/web_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/host.h"

namespace {

TEST(WebRefreshClock, EachRefreshStartsInsideItself) {
  for (int64_t i = 0; i < 200000; ++i) {
    const double start = RefreshStartMs(i);
    ASSERT_EQ(RefreshIndexAt(start), i) << "refresh " << i << " at " << start << " ms";
    if (i > 0) {
      ASSERT_EQ(RefreshIndexAt(start - 0.002), i - 1) << "just before refresh " << i;
    }
  }
  EXPECT_EQ(RefreshIndexAt(1000.0), RefreshRate);
  EXPECT_EQ(RefreshIndexAt(-5.0), 0);
}

// The host's loop: a wake-up every refresh, carrying out each plan, with a
// worklet that plays in real time once it runs (from runsFromMs), stops
// during [stallFromMs, stallToMs), and plays only what it was posted.
struct Worklet {
  double runsFromMs = 0;
  double stallFromMs = -1, stallToMs = -1;
  double untilMs = 10000;
};

struct Outcome {
  uint64_t rendered = 0, posted = 0, played = 0;
  uint64_t maxQueued = 0;
  bool fellBack = false;
  uint64_t lacked = 0;  // frames the worklet wanted while it had none
};

Outcome Play(const Worklet& w) {
  WebAudioClock clock(3072, 250);
  clock.Start(0);
  Outcome o;
  const double step = 1000.0 / RefreshRate;
  double owed = 0;  // the worklet's frames wanted, not yet whole
  for (double t = 0; t <= w.untilMs; t += step) {
    const WebAudioClock::Plan plan = clock.Next(t, o.played);
    clock.Rendered(plan);
    o.maxQueued = std::max(o.maxQueued, clock.FramesPosted() - o.played);
    // Until the next wake-up the worklet plays.
    const bool running = t >= w.runsFromMs && !(t >= w.stallFromMs && t < w.stallToMs);
    if (running) {
      owed += step * AudioRate / 1000;
      const auto wanted = static_cast<uint64_t>(owed);
      owed -= static_cast<double>(wanted);
      const uint64_t got = std::min<uint64_t>(wanted, clock.FramesPosted() - o.played);
      o.lacked += wanted - got;
      o.played += got;
    }
  }
  o.rendered = clock.FramesRendered();
  o.posted = clock.FramesPosted();
  o.fellBack = clock.FellBack();
  return o;
}

constexpr uint64_t FramesPerRefresh = AudioRate / RefreshRate;

TEST(WebAudioClock, FollowsAWorkletThatPlays) {
  const Outcome o = Play({});
  EXPECT_FALSE(o.fellBack);
  EXPECT_EQ(o.lacked, 0u);
  EXPECT_LE(o.maxQueued, 3072u);
  EXPECT_EQ(o.rendered, o.posted);
  EXPECT_LE(o.posted, o.played + 3072);  // the lead stays queued
  EXPECT_GE(o.posted + FramesPerRefresh, o.played + 3072);
  EXPECT_GE(o.played + FramesPerRefresh, static_cast<uint64_t>(10.0 * AudioRate));
}

TEST(WebAudioClock, ThePagesClockTakesOverAStall) {
  struct Case {
    const char* what;
    Worklet run;
  };
  const Case cases[] = {
      {"a context that never runs", {.runsFromMs = 1e9, .untilMs = 3000}},
      {"a tab in the background for two seconds", {.stallFromMs = 2000, .stallToMs = 4000, .untilMs = 6000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = Play(c.run);
    EXPECT_TRUE(o.fellBack);
    // The part clock runs on, StallMs (250 ms) behind the page's clock.
    const uint64_t due = static_cast<uint64_t>((c.run.untilMs - 250) * AudioRate / 1000);
    EXPECT_GE(o.rendered + FramesPerRefresh, due);
    EXPECT_LE(o.rendered, due + FramesPerRefresh + 3072);
    // Only what the worklet can play is posted to it.
    EXPECT_LE(o.posted, o.played + 3072);
  }
}

TEST(WebAudioClock, AWorkletThatPlaysAgainIsFedAgain) {
  const Outcome o = Play({.stallFromMs = 2000, .stallToMs = 3000, .untilMs = 8000});
  EXPECT_TRUE(o.fellBack);
  // From the resumption on the worklet plays five seconds more, all of it posted.
  EXPECT_GE(o.played + FramesPerRefresh, static_cast<uint64_t>(7.0 * AudioRate));
  EXPECT_EQ(o.lacked, 0u);
  EXPECT_LE(o.posted, o.played + 3072);
  EXPECT_GE(o.posted + FramesPerRefresh, o.played + 3072);
}

TEST(WebTickClock, TicksAHundredASecondAndCatchesUpAtMostTen) {
  WebTickClock ticks;
  ticks.Start(500);
  struct Step {
    double at;
    int64_t due;
  };
  const Step steps[] = {{500, 0}, {509.9, 0}, {510, 1}, {545, 3}, {545, 0}, {1545, WebTickClock::MaxCatchUp},
                        {1555, 1}, {1554, 0}};
  for (const Step& s : steps) EXPECT_EQ(ticks.Due(s.at), s.due) << "at " << s.at << " ms";
}

}  // namespace
