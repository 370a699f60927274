// The reduce-flashing guard on small synthetic shows: what it shows stays
// within three flashes a second by the analysis, refreshes it need not
// touch come out as they were, a flash it lets through always ends, and in
// the hosts it changes what is shown, never the demo's frames or digests.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/headless_host.h"
#include "platform/outputs/flash/flash_guard.h"
#include "platform/outputs/flash/reduce_flashing.h"
#include "platform/report.h"
#include "support/flash_frames.h"

namespace {

constexpr Rgb Black{0, 0, 0}, White{63, 63, 63};

struct Guarded {
  std::vector<TestFrame> frames;
  std::vector<flash::ShownAs> as;
};

// One frame a refresh through a guard.
Guarded Guard(const std::vector<TestFrame>& in) {
  flash::FlashGuard guard;
  Guarded out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const flash::ShownFrame s = guard.Guard(static_cast<int64_t>(i), in[i].pixels.data(), in[i].palette.data());
    TestFrame f;
    std::memcpy(f.pixels.data(), s.pixels, f.pixels.size());
    std::memcpy(f.palette.data(), s.palette, f.palette.size());
    out.frames.push_back(f);
    out.as.push_back(s.as);
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<TestFrame> frames;
  bool overBefore;
};

std::vector<Case> Cases() {
  return {
      {"ThreeASecond", Pulses(Flat(Black), Flat(White), Every(24, 10, 300), 2, 300), false},
      {"FourWithinOneSecond", Pulses(Flat(Black), Flat(White), {10, 33, 56, 78}, 1, 200), true},
      {"StrobeFourteenASecond", Pulses(Flat(Black), Flat(White), Every(5, 10, 400), 1, 400), true},
      {"StrobeOfLongFlashes", Pulses(Flat(Black), Flat(White), Every(12, 10, 400), 6, 400), true},
      {"DarkFlashesOnWhite", Pulses(Flat(White), Flat(Black), Every(6, 10, 400), 2, 400), true},
      {"RedStrobe", Pulses(Flat(Black), Flat({40, 0, 0}), Every(6, 10, 400), 2, 400), true},
      {"SmallAreaStrobe", Pulses(Flat(Black), WithRect(Black, White, 100, 60, 70, 50), Every(4, 10, 400), 1, 400),
       false},
      {"CutsBetweenPictures",
       Pulses(WithRect(Black, White, 0, 0, 160, 200), WithRect(Black, White, 160, 0, 160, 200), Every(6, 10, 400), 3,
              400),
       true},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FlashGuardCases : public testing::TestWithParam<Case> {};

TEST_P(FlashGuardCases, WhatIsShownStaysWithinTheLimit) {
  const Case& c = GetParam();
  const flash::PartFlashes before = Analyse(c.frames);
  ASSERT_EQ(!before.stretches.empty(), c.overBefore);
  const Guarded g = Guard(c.frames);
  const flash::PartFlashes after = Analyse(g.frames);
  EXPECT_LE(after.worstGeneral, flash::TransitionsAllowed);
  EXPECT_LE(after.worstRed, flash::TransitionsAllowed);
  EXPECT_TRUE(after.stretches.empty());
  for (std::size_t i = 0; i < c.frames.size(); ++i)
    EXPECT_EQ(g.frames[i] == c.frames[i], g.as[i] == flash::ShownAs::Own) << "refresh " << i;
  // Within the limit from the start: nothing is touched.
  if (!c.overBefore) {
    for (std::size_t i = 0; i < c.frames.size(); ++i) EXPECT_TRUE(g.frames[i] == c.frames[i]) << "refresh " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FlashGuardCases, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Only the flash that would be the fourth in a second is touched: the three
// before it and every refresh after it are shown as they are.
TEST(FlashGuard, OnlyTheFourthFlashInASecondIsTouched) {
  const std::vector<TestFrame> in = Pulses(Flat(Black), Flat(White), {10, 33, 56, 78}, 1, 200);
  const Guarded g = Guard(in);
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(g.frames[i] == in[i], i != 78) << "refresh " << i;
  // The white of the fourth is eased, not dropped to the frame before: it is
  // brighter than black by less than the step.
  const float l = flash::LinearComponent(g.frames[78].palette[0]);
  EXPECT_GT(l, 0.0f);
  EXPECT_LT(l, flash::LuminanceStep);
  EXPECT_EQ(g.as[78], flash::ShownAs::Eased);
}

// In a strobe every base refresh comes through untouched (a flash let
// through is always let end: the guard leaves room for its return), and the
// first three flashes of the first second are shown whole; also where the
// strobe follows a single step from black (an odd transition before it).
TEST(FlashGuard, AFlashLetThroughAlwaysEnds) {
  const std::vector<int> starts = Every(5, 20, 400);
  for (const Rgb base : {Black, Rgb{30, 30, 30}}) {
    const std::vector<TestFrame> in = Pulses(Flat(base), Flat(White), starts, 1, 400);
    const Guarded g = Guard(in);
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (in[i] == Flat(base)) {
        EXPECT_TRUE(g.frames[i] == in[i]) << "refresh " << i << " base " << int{base.r};
      }
    }
    for (int k = 0; k < 3; ++k)
      EXPECT_TRUE(g.frames[static_cast<std::size_t>(starts[static_cast<std::size_t>(k)])] == Flat(White)) << k;
    int whole = 0;
    for (int s : starts) whole += g.frames[static_cast<std::size_t>(s)] == Flat(White);
    EXPECT_GE(whole, 3 * 5);  // three a second over the five seconds or so
  }
}

// A palette flash over moving pixels keeps the new pixels, its palette eased.
TEST(FlashGuard, APaletteFlashKeepsItsPixels) {
  std::vector<TestFrame> in;
  for (int i = 0; i < 200; ++i) {
    TestFrame f = WithRect({10, 10, 10}, {30, 30, 30}, (i * 3) % 300, 80, 20, 20);
    if (i >= 10 && i % 5 == 0) std::memset(f.palette.data(), 63, 6);
    in.push_back(f);
  }
  const Guarded g = Guard(in);
  int eased = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(g.frames[i].pixels, in[i].pixels) << "refresh " << i;
    eased += g.as[i] == flash::ShownAs::Eased;
  }
  EXPECT_GT(eased, 0);
  EXPECT_TRUE(Analyse(g.frames).stretches.empty());
}

// Frames presented within one refresh: only the last is shown, so a white
// frame replaced before its refresh ends is no flash and changes nothing.
TEST(FlashGuard, AFrameReplacedWithinItsRefreshIsNoFlash) {
  flash::FlashGuard guard;
  const TestFrame black = Flat(Black), white = Flat(White);
  for (int64_t i = 0; i < 200; ++i) {
    guard.Guard(i, white.pixels.data(), white.palette.data());
    const flash::ShownFrame s = guard.Guard(i, black.pixels.data(), black.palette.data());
    EXPECT_EQ(s.as, flash::ShownAs::Own) << "refresh " << i;
    EXPECT_EQ(s.pixels, black.pixels.data());
  }
  // Nothing was counted: three flashes after it come through whole.
  for (int64_t i = 200; i < 230; ++i) {
    const TestFrame& f = i % 10 == 0 ? white : black;
    EXPECT_EQ(guard.Guard(i, f.pixels.data(), f.palette.data()).as, flash::ShownAs::Own) << "refresh " << i;
  }
}

// The headless host with reduce-flashing on: the analysis of what it shows
// passes, what it shows is guarded, and the digest is of the demo's frames.
TEST(FlashGuard, TheHeadlessHostShowsGuardedFramesAndDigestsTheDemos) {
  const std::vector<TestFrame> in = Pulses(Flat(Black), Flat(White), Every(5, 10, 300), 1, 300);
  auto run = [&](bool reduce, flash::FlashAnalyser& analyser, int& changedShown) {
    SetReduceFlashing(reduce);
    ReportReset();
    HeadlessSettings s;
    s.capture.digest = true;
    s.flash = &analyser;
    HeadlessHost host(s);
    ReportPartBegin(0, 0);
    changedShown = 0;
    for (const TestFrame& f : in) {
      host.Present(f.pixels.data(), f.palette.data());
      changedShown += std::memcmp(host.LastPalette(), f.palette.data(), f.palette.size()) != 0 ||
                      std::memcmp(host.LastPixels(), f.pixels.data(), f.pixels.size()) != 0;
      host.WaitRefresh();
    }
    ReportPartEnd(host.ClockMicros(), 0);
    const uint64_t digest = ReportedParts().at(0).frameDigest;
    SetReduceFlashing(false);
    return digest;
  };
  flash::FlashAnalyser exact, guarded;
  int changedExact = 0, changedGuarded = 0;
  const uint64_t exactDigest = run(false, exact, changedExact);
  const uint64_t guardedDigest = run(true, guarded, changedGuarded);
  EXPECT_EQ(exactDigest, guardedDigest);
  EXPECT_EQ(changedExact, 0);
  EXPECT_GT(changedGuarded, 0);
  EXPECT_FALSE(exact.Summary({}).at(0).stretches.empty());
  const flash::PartFlashes after = guarded.Summary({}).at(0);
  EXPECT_TRUE(after.stretches.empty());
  EXPECT_EQ(after.refreshesEased + after.refreshesHeld, changedGuarded);
}

}  // namespace
