// The block accounting the run report and the fuzzers rely on, and the
// report's frame costs and allocation counts.
#include <gtest/gtest.h>

#include <time.h>

#include <memory>
#include <string>

#include "data/memory.h"
#include "platform/alloc_count.h"
#include "platform/report.h"

namespace {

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
  ReportReset();
  ReportPartBegin(4, 0);
  void* setUp = nullptr;
  ASSERT_TRUE(GetBlock(setUp, 64));  // before the first frame: the part's set-up
  ReportFrameShown();
  void* inFrame[3] = {};
  for (void*& p : inFrame) ASSERT_TRUE(GetBlock(p, 16));
  auto boxed = std::make_unique<std::string>(100, 'x');
  ReportFrameShown();
  ReportFrameShown();
  for (void*& p : inFrame) FreeBlock(p, 16);
  ReportPartEnd(1000, 10);
  void* teardown = nullptr;
  ASSERT_TRUE(GetBlock(teardown, 8));  // after the part: not counted
  ReportFrameShown();                 // no part open: ignored

  ASSERT_EQ(ReportedParts().size(), 1u);
  const PartRecord& r = ReportedParts()[0];
  EXPECT_EQ(r.frames, 3u);
  EXPECT_EQ(r.frameSamples, 2u);
  EXPECT_EQ(r.blocksInFrames, 3u);
  if (OperatorNewCounted()) {
    EXPECT_GE(r.allocationsInFrames, 2u);  // the string and its text
  }
  RunReport report;
  report.parts = ReportedParts();
  const std::string json = ReportJson(report);
  EXPECT_NE(json.find("\"blocks_in_frames\": 3, \"allocations_in_frames\": " +
                      std::to_string(r.allocationsInFrames) + "}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\n  \"blocks_in_frames\": 3,"), std::string::npos) << json;
  FreeBlock(setUp, 64);
  FreeBlock(teardown, 8);
}

// Keeps the processor busy for a while of this thread's own time.
void Spin(uint64_t micros) {
  timespec start{}, now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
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
  } cases[] = {{"work while waiting for the display", true}, {"work between waits", false}};
  for (const Case& c : cases) {
    ReportReset();
    ReportPartBegin(0, 0);
    ReportFrameShown();
    ReportWaitBegins();
    if (c.insideWait) Spin(work);
    ReportWaitEnds();
    if (!c.insideWait) Spin(work);
    ReportFrameShown();
    ReportPartEnd(0, 0);
    const PartRecord& r = ReportedParts()[0];
    ASSERT_EQ(r.frameSamples, 1u) << c.what;
    if (c.insideWait) {
      EXPECT_LT(r.worstFrameUs, work / 2) << c.what;
    } else {
      EXPECT_GE(r.worstFrameUs, work) << c.what;
    }
  }
}

}  // namespace
