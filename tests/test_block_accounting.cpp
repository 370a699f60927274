// The block accounting the run report and the fuzzers rely on, and the
// report's frame costs and allocation counts.
#include <gtest/gtest.h>

#include <time.h>

#include <memory>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "data/memory.h"
#include "platform/alloc_count.h"
#include "platform/report.h"

namespace {

// Feeds the block allocator and the run report known sequences of calls and compares their
// counters, and the report's JSON, with figures worked out by hand. The report keeps its records
// in state shared by the whole process, so each report test starts with ReportReset.
// ReportPartBegin then opens a part, the frame, wait, image and present calls add to the open
// part, and ReportPartEnd or the next ReportPartBegin closes it. ReportedParts gives the records,
// which are put in a RunReport for ReportJson to write out.
TEST(BlockAccounting, RequestsCountEveryCallAndReleaseSinceFreesOnlyNewerBlocks) {
  SetMemoryBudget(100000);
  void* older = nullptr;
  ASSERT_TRUE(GetBlock(older, 1000));
  const uint32_t blocks = BlocksInUse(), bytes = BytesInUse();
  const uint64_t mark = BlockRequests();

  void* refused = nullptr;
  EXPECT_FALSE(GetBlock(refused, 200000));
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_TRUE(GetBlock(a, 500));
  ASSERT_TRUE(GetBlock(b, 700));
  EXPECT_EQ(BlockRequests(), mark + 3);  // the refused call counts too
  EXPECT_EQ(BlocksInUse(), blocks + 2);

  ReleaseBlocksSince(mark);
  EXPECT_EQ(BlocksInUse(), blocks);
  EXPECT_EQ(BytesInUse(), bytes);
  EXPECT_EQ(FreeMemory(), 100000u - 1000u);
  FreeBlock(a, 500);  // already given back: nothing happens
  FreeBlock(older, 1000);
  EXPECT_EQ(BlocksInUse(), blocks - 1);
  SetMemoryBudget(DefaultMemoryBudget);
}

TEST(RunReport, CountsAllocationsBetweenAPartsFramesOnly) {
  // The part must show a frame before anything counts: of the five GetBlock calls below, the three
  // between the first and last frame are expected.
  ReportReset();
  ReportPartBegin(4, 0);
  void* setUp = nullptr;
  ASSERT_TRUE(GetBlock(setUp, 64));  // before the first frame: the part's set-up
  ReportFrameShown();
  void* inFrame[3] = {};
  for (void*& p : inFrame) ASSERT_TRUE(GetBlock(p, 16));
  // At 100 characters the text is too long to sit inside the string object, so this makes two
  // allocations.
  auto boxed = std::make_unique<std::string>(100, 'x');
  ReportFrameShown();
  ReportFrameShown();
  // Giving the blocks back does not lower the count: it tells requests made, not blocks held.
  for (void*& p : inFrame) FreeBlock(p, 16);
  ReportPartEnd(1000, 10);
  void* teardown = nullptr;
  ASSERT_TRUE(GetBlock(teardown, 8));  // after the part: not counted
  ReportFrameShown();                 // no part open: ignored

  ASSERT_EQ(ReportedParts().size(), 1u);
  const PartRecord& r = ReportedParts()[0];
  EXPECT_EQ(r.frames, 3u);
  // Samples are the gaps between frames, so three frames give two.
  EXPECT_EQ(r.frameSamples, 2u);
  EXPECT_EQ(r.blocksInFrames, 3u);
  if (OperatorNewCounted()) {
    EXPECT_GE(r.allocationsInFrames, 2u);  // the string and its text
  }
  RunReport report;
  report.parts = ReportedParts();
  const std::string json = ReportJson(report);
  EXPECT_NE(json.find("\"blocks_in_frames\": 3, \"allocations_in_frames\": " +
                      std::to_string(r.allocationsInFrames) + ","),
            std::string::npos)
      << json;
  // The line break and two spaces pick out the run's total, not the figure in the part's row.
  EXPECT_NE(json.find("\n  \"blocks_in_frames\": 3,"), std::string::npos) << json;
  FreeBlock(setUp, 64);
  FreeBlock(teardown, 8);
}

// Keeps the processor busy for a while of this thread's own time.
void Spin(uint64_t micros) {
  timespec start{}, now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  // Volatile, so that the compiler cannot drop a loop whose sum nobody uses.
  volatile uint64_t sink = 0;
  do {
    for (int i = 0; i < 1000; ++i) sink = sink + static_cast<uint64_t>(i);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  } while (static_cast<uint64_t>(now.tv_sec - start.tv_sec) * 1000000u +
               static_cast<uint64_t>(now.tv_nsec - start.tv_nsec) / 1000u <
           micros);
}

TEST(RunReport, FrameCostLeavesOutTheWaitsButNotTheWork) {
  constexpr uint64_t work = 30000;  // microseconds of processor time
  struct Case {
    const char* what;
    bool insideWait;
    bool timed;
  } cases[] = {{"work while waiting for the display", true, true},
               {"work between waits", false, true},
               {"work between waits, frames not timed (no report asked for)", false, false}};
  for (const Case& c : cases) {
    // This switch is also shared by the process, so it is set for each case and turned on again
    // after the part ends.
    ReportTimeFrames(c.timed);
    ReportReset();
    ReportPartBegin(0, 0);
    ReportFrameShown();
    ReportWaitBegins();
    if (c.insideWait) Spin(work);
    ReportWaitEnds();
    if (!c.insideWait) Spin(work);
    ReportFrameShown();
    ReportPartEnd(0, 0);
    ReportTimeFrames(true);
    const PartRecord& r = ReportedParts()[0];
    // A frame gap counts as a sample even when it is not timed; then its cost stays 0.
    ASSERT_EQ(r.frameSamples, 1u) << c.what;
    EXPECT_EQ(r.frames, 2u) << c.what;
    if (!c.timed) {
      EXPECT_EQ(r.worstFrameUs, 0u) << c.what;
    } else if (c.insideWait) {
      // Half the work, 15000 microseconds, leaves room for a busy machine and still shows that the
      // 30000 spent in the wait were left out.
      EXPECT_LT(r.worstFrameUs, work / 2) << c.what;
    } else {
      EXPECT_GE(r.worstFrameUs, work) << c.what;
    }
  }
}

TEST(RunReport, FrameDigestTellsRunsApartByOnePixelOrPaletteEntry) {
  // Each part folds the frames shown while it runs; runs showing the same
  // frames agree, and one changed pixel or palette byte in any frame differs.
  std::vector<uint8_t> pixels(64000, 7), palette(768, 1);
  // Runs two parts, with four frames in the first and one unchanged frame in the second, and
  // answers both digests. A changedFrame of -1 matches no frame and gives the plain run.
  auto run = [&](int changedFrame, bool palettePoke) {
    ReportReset();
    ReportPartBegin(0, 0);
    for (int f = 0; f < 4; ++f) {
      std::vector<uint8_t> p = pixels, c = palette;
      // Makes the four frames differ from one another: frame 2, for example, has the value 2 at
      // pixel 1994.
      p[static_cast<std::size_t>(f) * 997] = static_cast<uint8_t>(f);
      // Flips the lowest bit of the very last pixel (7 becomes 6) or palette byte (1 becomes 0),
      // so a digest that stopped short of the end would miss it.
      if (f == changedFrame) (palettePoke ? c[767] : p[63999]) ^= 1;
      ReportFrameImage(p.data(), c.data());
    }
    // Opening part 1 closes part 0 without a ReportPartEnd.
    ReportPartBegin(1, 10);
    ReportFrameImage(pixels.data(), palette.data());
    ReportPartEnd(20, 0);
    return std::make_pair(ReportedParts()[0].frameDigest, ReportedParts()[1].frameDigest);
  };
  const auto base = run(-1, false);
  EXPECT_EQ(run(-1, false), base);
  for (int f = 0; f < 4; ++f) {
    for (bool palettePoke : {false, true}) {
      const auto changed = run(f, palettePoke);
      EXPECT_NE(changed.first, base.first) << f << palettePoke;
      EXPECT_EQ(changed.second, base.second);  // the next part has its own digest
    }
  }
  // The loop left the records of a changed run behind; the plain run is made again so that they
  // match base.
  run(-1, false);
  RunReport report;
  report.parts = ReportedParts();
  EXPECT_EQ(ReportJson(report).find("frame_digest"), std::string::npos);
  report.digest = true;
  // The field takes 34 characters and the closing zero; the digest is padded to 16 hex digits.
  char hex[48];
  std::snprintf(hex, sizeof hex, "\"frame_digest\": \"%016llx\"", static_cast<unsigned long long>(base.first));
  EXPECT_NE(ReportJson(report).find(hex), std::string::npos) << ReportJson(report);
}

TEST(RunReport, RefreshesAndMissesPerPartLeaveOutEachPartsFirstPresentAndAddUp) {
  // Each Present's figures, as the window host hands them over; the first of
  // a part measures its set-up and is left out.
  struct Present {
    uint32_t refreshes, missed;
  };
  struct Part {
    std::vector<Present> presents;
    // Expected sums without the first Present: the first part gives 1 + 3 + 1 = 5 refreshes and 0
    // + 2 + 0 = 2 missed. A part with one Present or none gives 0.
    uint64_t refreshes, missed;
  } run[] = {
      {{{40, 40}, {1, 0}, {3, 2}, {1, 0}}, 5, 2},
      {{{1, 1}}, 0, 0},
      {{}, 0, 0},
      {{{7, 3}, {2, 1}, {4, 3}}, 6, 4},
  };
  ReportReset();
  ReportPresentTiming(9, 9);  // before the first part: not counted
  uint64_t refreshes = 0, missed = 0;
  for (std::size_t i = 0; i < std::size(run); ++i) {
    ReportPartBegin(static_cast<int>(i), 0);
    for (const Present& p : run[i].presents) ReportPresentTiming(p.refreshes, p.missed);
    refreshes += run[i].refreshes;
    missed += run[i].missed;
  }
  ReportPartEnd(0, 0);
  ReportPresentTiming(9, 9);  // after the last: not counted

  RunReport report;
  report.parts = ReportedParts();
  ASSERT_EQ(report.parts.size(), std::size(run));
  const std::string json = ReportJson(report);
  for (std::size_t i = 0; i < std::size(run); ++i) {
    EXPECT_EQ(report.parts[i].refreshes, run[i].refreshes) << i;
    EXPECT_EQ(report.parts[i].missedRefreshes, run[i].missed) << i;
    // No frame is shown in this test, hence the 0 allocations. The closing brace is included
    // because these fields end the row.
    const std::string fields = "\"allocations_in_frames\": 0, \"refreshes\": " + std::to_string(run[i].refreshes) +
                               ", \"missed_refreshes\": " + std::to_string(run[i].missed) + "}";
    const std::size_t row = json.find("{\"row\": " + std::to_string(i) + ",");
    ASSERT_NE(row, std::string::npos) << json;
    // The match must end exactly at the row's own closing brace, so the same figures in a later
    // row do not pass.
    EXPECT_EQ(json.find(fields, row), json.find('}', row) + 1 - fields.size()) << i << "\n" << json;
  }
  // The run's totals are the sums over the parts, here 11 refreshes and 6 missed, and they close
  // the JSON.
  EXPECT_NE(json.find("\"peak_bytes\": 0,\n  \"refreshes\": " + std::to_string(refreshes) +
                      ",\n  \"missed_refreshes\": " + std::to_string(missed) + "\n}"),
            std::string::npos)
      << json;
}

}  // namespace
