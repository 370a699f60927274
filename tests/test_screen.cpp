// The display: buffers by output mode, the plain output modes, mode 25's
// target swap, pacing with and without the retrace wait, and the palette
// upload at the retrace.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/memory.h"
#include "platform/headless/headless_host.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

// Each test starts with a headless host in place and graphics opened in mode 3. That mode
// allocates both Screen and BackBuffer, so a test can move between output modes with SetOutputMode
// alone.
class ScreenTest : public ::testing::Test {
 protected:
  HeadlessHost host;
  void SetUp() override {
    SetHost(&host);
    SetMemoryBudget(DefaultMemoryBudget);
    PrepareGraphics();
    ASSERT_TRUE(InitGraphics(3));
  }
  // The retrace wait, clear colour and host are global and would carry over into the next test.
  // The host goes last because CloseGraphics still has its display to close.
  void TearDown() override {
    CloseGraphics();
    SetRetraceWait(true);
    SetClearColour(0);
    SetHost(nullptr);
  }
  static void FillPattern(uint8_t* buf, uint8_t seed) {
    // The i >> 9 term breaks the repetition: i * 7 alone wraps to the same byte every 256
    // positions. With it, byte 512 is seed + 1 where byte 0 is seed, so a copy misplaced by 512
    // bytes is noticed. Two different seeds give buffers that differ at every position.
    for (uint32_t i = 0; i < FullBufferSize; ++i) buf[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
  }
  static bool Same(const uint8_t* a, const uint8_t* b, uint32_t n = FullBufferSize) { return std::memcmp(a, b, n) == 0; }
};

TEST_F(ScreenTest, PlainOutputModesMoveTheBuffersAsTheirRoutinesSay) {
  struct Case {
    uint8_t mode;
    bool backEmpty;      // BackBuffer all 0
    // What each buffer holds after one ShowFrame: 'S' the old Screen, 'B' the
    // old BackBuffer, 'V' the old VideoMemory, 'C' the clear colour.
    char video, screen;
  } cases[] = {
      {0, false, 'V', 'S'},
      {1, false, 'S', 'S'},
      {3, false, 'S', 'B'},
      {3, true, 'S', 'B'},  // an empty background: show, then clear to 0
      {7, false, 'S', 'C'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << (c.backEmpty ? " empty background" : ""));
    SetOutputMode(c.mode);
    // A non-zero colour tells mode 7's clear apart from mode 3's empty background, after which
    // Screen must hold 0 and not 0x5A.
    SetClearColour(0x5A);
    ASSERT_EQ(DrawTarget, c.mode == 0 ? VideoMemory : Screen);
    std::vector<uint8_t> s(FullBufferSize), b(FullBufferSize), v(FullBufferSize), clear(FullBufferSize, 0x5A);
    FillPattern(Screen, 1);
    if (c.backEmpty)
      std::memset(BackBuffer, 0, FullBufferSize);
    else
      FillPattern(BackBuffer, 2);
    FillPattern(VideoMemory, 3);
    // The expected contents are copied out first, because ShowFrame overwrites the buffers it is
    // checked against.
    std::memcpy(s.data(), Screen, FullBufferSize);
    std::memcpy(b.data(), BackBuffer, FullBufferSize);
    std::memcpy(v.data(), VideoMemory, FullBufferSize);
    auto pick = [&](char which) -> const uint8_t* {
      switch (which) {
        case 'S': return s.data();
        case 'B': return b.data();
        case 'V': return v.data();
        default: return clear.data();
      }
    };
    const uint32_t framesBefore = FrameCounter;
    EXPECT_EQ(ShowFrame(), 1);
    EXPECT_EQ(FrameCounter, framesBefore + 1);
    // All 65280 bytes move, the spare rows too.
    EXPECT_TRUE(Same(VideoMemory, pick(c.video)));
    // In mode 3 the order inside ShowFrame matters: the old Screen has to reach VideoMemory before
    // the background replaces it, or the drawn frame would be lost.
    EXPECT_TRUE(Same(Screen, pick(c.screen)));
    EXPECT_TRUE(Same(BackBuffer, b.data()));
    // The host was shown the visible 64000 bytes as they now stand.
    EXPECT_TRUE(Same(host.LastPixels(), VideoMemory, VisibleBytes));
  }
}

TEST_F(ScreenTest, LeavingMode25RestoresBothTargetsAfterAnyNumberOfSwaps) {
  // An odd number of swaps leaves the two targets exchanged and an even number leaves them in
  // place, so both parities are tried. Leaving the mode must give the same pair either way.
  for (int swaps : {0, 1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << swaps << " swaps");
    SetOutputMode(3);
    SetOutputMode(25);
    EXPECT_EQ(DrawTarget, Screen);
    for (int i = 0; i < swaps; ++i) std::swap(DrawTarget, BackTarget);  // what each mode-25 frame does
    SetOutputMode(1);
    EXPECT_EQ(DrawTarget, Screen);
    EXPECT_EQ(BackTarget, BackBuffer);
  }
  // Entering mode 25 twice in a row keeps the first saved pair.
  SetOutputMode(25);
  // After this swap DrawTarget is BackBuffer and BackTarget is Screen. If the second entry saved
  // the pair again, leaving would restore BackTarget to Screen and the last check would fail.
  std::swap(DrawTarget, BackTarget);
  SetOutputMode(25);
  SetOutputMode(0);
  EXPECT_EQ(DrawTarget, VideoMemory);
  EXPECT_EQ(BackTarget, BackBuffer);
}

TEST_F(ScreenTest, NoFrameIsShownFasterThanTheRefreshWithOrWithoutRetraceWait) {
  struct Case {
    bool retraceWait;
    int extraWaits;  // WaitRetrace calls of the part before each ShowFrame
  } cases[] = {{true, 0}, {false, 0}, {true, 2}, {false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "retrace wait " << c.retraceWait << ", extra waits " << c.extraWaits);
    SetOutputMode(1);
    SetRetraceWait(c.retraceWait);
    ShowFrame();  // the count starts from a frame just shown
    const uint64_t start = host.Now();
    const uint32_t presents = host.Presents();
    constexpr int frames = 12;
    for (int f = 0; f < frames; ++f) {
      for (int w = 0; w < c.extraWaits; ++w) WaitRetrace();
      ShowFrame();
    }
    const uint32_t shown = host.Presents() - presents;
    // WaitRetrace presents as well as ShowFrame, so two extra waits give 12 * (1 + 2) = 36
    // presents, and none give 12.
    EXPECT_EQ(shown, static_cast<uint32_t>(frames * (1 + c.extraWaits)));
    // One refresh per thing shown, never two shown in one refresh.
    EXPECT_EQ(host.Now() - start, shown * HeadlessHost::UnitsPerRefresh);
    // The difference above would also hold if start and end were both off by the same part of a
    // refresh; this pins the clock to a refresh boundary.
    EXPECT_EQ(host.Now() % HeadlessHost::UnitsPerRefresh, 0u);
  }
}

TEST_F(ScreenTest, APendingPaletteIsUploadedAtTheRetraceEvenWithoutWaiting) {
  for (bool wait : {true, false}) {
    SCOPED_TRACE(testing::Message() << "retrace wait " << wait);
    SetOutputMode(1);
    SetRetraceWait(wait);
    Palette p;
    // Adding wait makes every entry differ between the two passes, so the second cannot succeed on
    // the palette left by the first. The mask keeps components within 0 to 63.
    for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((i * 5 + wait) & 63);
    SetPalettePending(0, 255, p);
    EXPECT_TRUE(PalettePending());
    ShowFrame();
    EXPECT_FALSE(PalettePending());
    EXPECT_EQ(std::memcmp(DisplayPalette.bytes, p.bytes, 768), 0);
    EXPECT_EQ(std::memcmp(host.LastPalette(), p.bytes, 768), 0);
  }
}

TEST_F(ScreenTest, ABlockingFadeIsShownAtEveryStep) {
  SetOutputMode(1);
  Palette start, target;
  for (int i = 0; i < 768; ++i) {
    start[i] = 63;
    target[i] = 0;
  }
  // The fade needs a known starting point, so the full-bright palette is shown first, and the
  // counts are taken only after that frame.
  SetPalettePending(0, 255, start);
  ShowFrame();
  const uint32_t presents = host.Presents();
  const uint64_t before = host.Now();
  FadeToPalette(0, 255, target);
  // FadeToPalette does its own presenting and returns when the fade is over: FadeSteps + 1
  // presents, one refresh apart, with no ShowFrame call here.
  EXPECT_EQ(host.Presents() - presents, static_cast<uint32_t>(FadeSteps + 1));
  EXPECT_EQ(host.Now() - before, (FadeSteps + 1) * HeadlessHost::UnitsPerRefresh);
  EXPECT_EQ(std::memcmp(host.LastPalette(), target.bytes, 768), 0);
}

// This stays outside the fixture because each row sets its own memory budget before InitGraphics.
// One byte short of two buffers still leaves room for the first, yet a failed start must hold 0
// blocks, so a partial allocation has to be given back.
TEST(ScreenBuffers, InitGraphicsAllocatesByTheModesClassAndCloseReleases) {
  HeadlessHost host;
  SetHost(&host);
  struct Case {
    uint8_t mode;
    uint32_t budget;
    bool ok;
    uint32_t blocks;
  } cases[] = {
      {3, 2 * FullBufferSize, true, 2},      {3, 2 * FullBufferSize - 1, false, 0},
      {25, 2 * FullBufferSize, true, 2},     {1, FullBufferSize, true, 1},
      {1, FullBufferSize - 1, false, 0},     {12, FullBufferSize, true, 1},
      {0, 0, true, 0},                       {40, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", " << c.budget << " bytes free");
    PrepareGraphics();
    // Counted after PrepareGraphics, so that only blocks taken by InitGraphics show up in the
    // difference.
    const uint32_t blocksBefore = BlocksInUse();
    SetMemoryBudget(c.budget);
    EXPECT_EQ(InitGraphics(c.mode), c.ok);
    EXPECT_EQ(BlocksInUse() - blocksBefore, c.blocks);
    if (c.ok) {
      EXPECT_EQ(GetOutputMode(), c.mode);
      EXPECT_TRUE(host.DisplayOpen());
      for (int y : {0, 1, 199}) {
        EXPECT_EQ(RowOffset[y], y * 320);
      }
      if (c.blocks > 0) {
        EXPECT_NE(Screen, VideoMemory);
        // A step of 4099 samples 16 bytes spread over the buffer, from 0 to 61485, to check that
        // it starts out cleared.
        for (uint32_t i = 0; i < FullBufferSize; i += 4099) EXPECT_EQ(Screen[i], 0);
      }
      if (c.blocks == 2) {
        EXPECT_EQ(BackTarget, BackBuffer);
      }
    }
    // This runs after failed starts too, so closing must also work when no buffer was obtained.
    CloseGraphics();
    EXPECT_FALSE(host.DisplayOpen());
    EXPECT_EQ(BlocksInUse(), blocksBefore);
    // Both pointers must fall back to VideoMemory, or they would still point into released blocks.
    EXPECT_EQ(Screen, VideoMemory);
    EXPECT_EQ(DrawTarget, VideoMemory);
  }
  SetMemoryBudget(DefaultMemoryBudget);
  SetHost(nullptr);
}

}  // namespace
