// The flash analysis on small synthetic shows: each threshold of the rules
// with a case on either side (the rate in a one-second window, the area, the
// step of luminance, the darker state, the red rule), a change spread over
// several refreshes, and palette-only and pixel-only flashes.
#include <gtest/gtest.h>

#include <string>

#include "platform/outputs/flash/frame_cells.h"
#include "support/flash_frames.h"

namespace {

constexpr Rgb Black{0, 0, 0}, White{63, 63, 63};

struct Case {
  const char* name;
  TestFrame base, pulse;
  std::vector<int> starts;
  int length, total;
  bool generalOver, redOver;
};

// Seven pulses a second: over the limit unless a rule leaves them out.
const std::vector<int> Fast = Every(10, 10, 140);

std::vector<Case> Cases() {
  return {
      // The rate: three flashes in every second pass, four in one second fail.
      {"ThreeASecondForThreeSeconds", Flat(Black), Flat(White), Every(24, 10, 240), 2, 240, false, false},
      {"FourWithinOneSecond", Flat(Black), Flat(White), {10, 33, 56, 78}, 1, 140, true, false},
      {"FourOverMoreThanASecond", Flat(Black), Flat(White), {10, 34, 58, 82}, 1, 160, false, false},
      // The area: a quarter of a quarter of the screen (40 cells of 10 x 10) counts.
      {"AreaJustUnderAQuarterOfAQuarter", Flat(Black), WithRect(Black, White, 100, 60, 70, 50), Fast, 1, 140, false,
       false},
      {"AreaOfAQuarterOfAQuarter", Flat(Black), WithRect(Black, White, 100, 60, 80, 50), Fast, 1, 140, true, false},
      {"AreaOfAQuarterOfAQuarterSpreadOverFourQuarters", Flat(Black), WithRect(Black, White, 120, 70, 80, 60), Fast, 1,
       140, true, false},
      // The step: under a tenth of the maximum luminance passes.
      {"DimStepUnderATenth", Flat(Black), Flat({21, 21, 21}), Fast, 1, 140, false, false},
      {"DimStepOverATenth", Flat(Black), Flat({24, 24, 24}), Fast, 1, 140, true, false},
      {"DimToDimmer", Flat({24, 24, 24}), Flat({10, 10, 10}), Fast, 1, 140, false, false},
      // The darker state: between two bright states nothing counts.
      {"BrightToBrighter", Flat({59, 59, 59}), Flat(White), Fast, 1, 140, false, false},
      {"DarkerStateJustUnderTheLimit", Flat({56, 56, 56}), Flat(White), Fast, 1, 140, true, false},
      // Red: saturated red, a step of more than 20 in (R - G - B) x 320.
      {"SaturatedRed", Flat(Black), Flat({40, 0, 0}), Fast, 1, 140, false, true},
      {"RedJustSaturated", Flat(Black), Flat({38, 12, 12}), Fast, 1, 140, false, true},
      {"RedNotSaturated", Flat(Black), Flat({34, 15, 15}), Fast, 1, 140, false, false},
      {"RedStepUnderTheLimit", Flat(Black), Flat({16, 0, 0}), Fast, 1, 140, false, false},
      {"RedStepOverTheLimit", Flat(Black), Flat({20, 0, 0}), Fast, 1, 140, false, true},
      // The same pixels through another palette, and the same palette on other pixels.
      {"PaletteOnly", Flat(Black), Flat(White), Fast, 1, 140, true, false},
      {"PixelsOnly", WithRect(Black, White, 0, 0, 0, 0), WithRect(Black, White, 0, 0, 320, 200), Fast, 1, 140, true,
       false},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FlashRules : public testing::TestWithParam<Case> {};

TEST_P(FlashRules, FindsWhatIsOverTheLimitAndNothingElse) {
  const Case& c = GetParam();
  const flash::PartFlashes r = Analyse(Pulses(c.base, c.pulse, c.starts, c.length, c.total));
  EXPECT_EQ(r.worstGeneral > flash::TransitionsAllowed, c.generalOver) << "worst general transitions " << r.worstGeneral;
  EXPECT_EQ(r.worstRed > flash::TransitionsAllowed, c.redOver) << "worst red transitions " << r.worstRed;
  EXPECT_EQ(!r.stretches.empty(), c.generalOver || c.redOver);
  EXPECT_EQ(r.refreshes, c.total);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlashRules, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The colours the cases rely on sit where they are meant to.
TEST(FlashRules, TheCasesColoursSitOnTheirSidesOfTheThresholds) {
  using flash::LinearComponent;
  EXPECT_LT(LinearComponent(21), 0.10f);
  EXPECT_GT(LinearComponent(24), 0.10f);
  EXPECT_LT(LinearComponent(24) - LinearComponent(10), 0.10f);
  EXPECT_LT(LinearComponent(56), 0.80f);
  EXPECT_GT(LinearComponent(59), 0.80f);
  EXPECT_LT(0.2126f * LinearComponent(40), 0.10f);  // the red pulses are no general flashes
  auto share = [&](int r, int gb) { return LinearComponent(r) / (LinearComponent(r) + 2 * LinearComponent(gb)); };
  auto luminance = [&](int r, int gb) { return 0.2126f * LinearComponent(r) + 0.7848f * LinearComponent(gb); };
  EXPECT_GT(share(38, 12), 0.80f);
  EXPECT_LT(share(38, 12), 0.85f);
  EXPECT_LT(luminance(38, 12), 0.10f);
  EXPECT_LT(share(34, 15), 0.80f);
  EXPECT_LT(luminance(34, 15), 0.10f);
  EXPECT_LT(LinearComponent(16) * 320, 20.0f);
  EXPECT_GT(LinearComponent(20) * 320, 20.0f);
}

// A change spread over several refreshes is one transition: a rise and
// fall of 0.05 a refresh, 4.4 times a second, is over the limit though no
// two refreshes differ by a tenth; at 2.9 times a second it passes.
TEST(FlashRules, ChangesSpreadOverRefreshesCount) {
  auto ramps = [](int half) {
    std::vector<TestFrame> frames;
    for (int i = 0; i < 210; ++i) {
      const int phase = i % (2 * half);
      const float level = 0.05f * static_cast<float>(phase < half ? phase : 2 * half - phase);
      const uint8_t c = flash::ComponentNearest(level);
      frames.push_back(Flat({c, c, c}));
    }
    return frames;
  };
  const flash::PartFlashes fast = Analyse(ramps(8));
  EXPECT_GT(fast.worstGeneral, flash::TransitionsAllowed);
  const flash::PartFlashes slow = Analyse(ramps(12));
  EXPECT_LE(slow.worstGeneral, flash::TransitionsAllowed);
  EXPECT_GE(slow.worstGeneral, 4);  // the ramps are seen, just not often enough
}

// The stretches over the limit: where the windows over it begin and end,
// joined where they overlap, and the worst second.
TEST(FlashRules, StretchesCoverTheWindowsOverTheLimit) {
  // Seven pulses a second from refresh 100 to 239, then quiet; again from 400.
  std::vector<int> starts = Every(10, 100, 240);
  for (int s : Every(10, 400, 540)) starts.push_back(s);
  const flash::PartFlashes r = Analyse(Pulses(Flat(Black), Flat(White), starts, 1, 700));
  ASSERT_EQ(r.stretches.size(), 2u);
  // The first window with seven transitions ends with the rise of the pulse
  // at 130 (after the rise and fall of those at 100, 110 and 120).
  EXPECT_EQ(r.stretches[0].firstRefresh, 130 - flash::WindowRefreshes + 1);
  // The last: it begins with the down of the pulse at 200 (refresh 201), and
  // holds 201..231's seven transitions.
  EXPECT_EQ(r.stretches[0].lastRefresh, 201 + flash::WindowRefreshes - 1);
  EXPECT_EQ(r.stretches[0].worstGeneral, 14);
  EXPECT_EQ(r.worstGeneral, 14);
  EXPECT_EQ(r.refreshesOver, (r.stretches[0].lastRefresh - r.stretches[0].firstRefresh + 1) +
                                 (r.stretches[1].lastRefresh - r.stretches[1].firstRefresh + 1));
}

// Per part: a window belongs to the part its last refresh falls in.
TEST(FlashRules, SummaryPerPart) {
  flash::FlashAnalyser a;
  const std::vector<TestFrame> frames = Pulses(Flat(Black), Flat(White), Every(10, 150, 290), 1, 350);
  for (const TestFrame& f : frames) a.Refresh(f.pixels.data(), f.palette.data());
  // Part rows 0 and 1 at 0 ms and 2000 ms (refresh 140).
  const std::vector<flash::PartFlashes> parts = a.Summary({{0, 0, 2000}, {1, 2000, 5000}});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].refreshes, 140);
  EXPECT_EQ(parts[1].refreshes, 210);
  EXPECT_EQ(parts[0].worstGeneral, 0);
  EXPECT_TRUE(parts[0].stretches.empty());
  ASSERT_EQ(parts[1].stretches.size(), 1u);
  const std::string json = flash::FlashJson(parts, false, a.Timeline());
  EXPECT_NE(json.find("{\"part\": 2, \"refreshes\": 210, \"worst_general_flashes\": 7.0"), std::string::npos) << json;
  EXPECT_EQ(a.Timeline().substr(148, 5), "..gg.");
  const std::vector<std::string> lines = flash::FlashLines(parts);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("part 2, "), std::string::npos) << lines[0];
}

}  // namespace
