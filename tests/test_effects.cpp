// The effect output modes: the in-place smoothing order, the darkening, the
// interlace parity, the checker phases, the jitter walk and seed mixing, the
// pixel grids, the diamonds, the zoom tables and the zoom feedback of mode 25
// with its target swap, the mixing of mode 27, and the mode table itself.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "support/graphics_fixture.h"
#include "video/effect_steps.h"
#include "video/effects.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

constexpr uint32_t Full = 65280;

using Buf = std::vector<uint8_t>;

struct PixelCase {
  int x, y, value;
};

class Effects : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    std::memset(VideoMemory, 0, 65536);
    std::memset(Screen, 0, Full);
    std::memset(BackBuffer, 0, Full);
  }
  // Runs an output mode the way a part does.
  void Show(uint8_t mode) {
    if (GetOutputMode() != mode) SetOutputMode(mode);
    ShowFrame();
  }
};

// Half the impulse's neighbours are read after they have been smoothed: the
// left and the upper ones. A row's first pixel has the previous row's last
// pixel as its left neighbour. The pass covers rows 1 to 202, the spare rows
// included.
TEST_F(Effects, SmoothRunsInPlaceFromTheTopLeft) {
  struct Impulse {
    int x, y;
    std::vector<PixelCase> expect;
  } impulses[] = {
      {100, 100, {{99, 99, 0}, {100, 99, 49}, {101, 99, 11}, {102, 99, 1}, {103, 99, 0},
                  {99, 100, 49}, {100, 100, 23}, {101, 100, 7}, {102, 100, 1}, {103, 100, 0},
                  {99, 101, 11}, {100, 101, 7}, {101, 101, 2}, {102, 101, 0}}},
      {319, 50, {{319, 49, 49}, {0, 50, 11}, {1, 50, 1}, {318, 50, 49}, {319, 50, 23}, {0, 51, 7}}},
  };
  for (const Impulse& im : impulses) {
    std::memset(Screen, 0, Full);
    for (int x = 0; x < 320; ++x) Px(Screen, x, 0) = 90;  // never written
    std::memset(Screen + Full - 320, 90, 320);           // the last spare row: read, never written
    Px(Screen, im.x, im.y) = 200;
    Smooth(Screen);
    for (const PixelCase& c : im.expect)
      EXPECT_EQ(Px(Screen, c.x, c.y), c.value) << "impulse " << im.x << "," << im.y << " at " << c.x << "," << c.y;
    for (int x = 0; x < 320; ++x) EXPECT_EQ(Px(Screen, x, 0), 90);
    for (uint32_t p = Full - 320; p < Full; ++p) ASSERT_EQ(Screen[p], 90) << p;
    EXPECT_EQ(Px(Screen, 0, 202), 90 / 4 - 1) << "spare rows 200..202 are smoothed too";
  }
}

// Mode 21 reads only old values and leaves zero results out; mode 26 feeds
// the in-place average through the dim table.
TEST_F(Effects, SmoothOverAndDimmedSmoothing) {
  Px(Screen, 100, 100) = 200;
  std::memset(VideoMemory, 5, Full);
  std::memset(BackBuffer, 33, Full);
  OutputSmoothedOverRestore();
  const PixelCase over[] = {{99, 100, 50}, {101, 100, 50}, {100, 99, 50}, {100, 101, 50}, {100, 100, 5}, {102, 100, 5},
                            {99, 99, 5}};
  for (const PixelCase& c : over) EXPECT_EQ(Px(VideoMemory, c.x, c.y), c.value) << c.x << "," << c.y;
  EXPECT_EQ(Snapshot(Screen), Buf(Full, 33)) << "Screen restored from BackBuffer";

  std::memset(Screen, 0, Full);
  Px(Screen, 100, 100) = 200;
  for (int i = 0; i < 256; ++i) DimTable[i] = static_cast<uint8_t>(i / 2);
  OutputDimSmoothThenCopy();
  const PixelCase dimmed[] = {{100, 99, 25}, {101, 99, 3}, {102, 99, 0}, {99, 100, 25}, {100, 100, 6}, {101, 100, 1}};
  for (const PixelCase& c : dimmed) EXPECT_EQ(Px(Screen, c.x, c.y), c.value) << c.x << "," << c.y;
  EXPECT_EQ(0, std::memcmp(VideoMemory, Screen, Full)) << "then shown";
}

// The order of the steps in the modes built from copy, clear, dim and smooth.
TEST_F(Effects, CompositeModesRunTheirStepsInOrder) {
  SetClearColour(9);
  FillNoise(BackBuffer, 2);
  Buf back = Snapshot(BackBuffer);
  auto smoothed = [](Buf b) { Smooth(b.data()); return b; };
  auto dimmed = [](Buf b) { DimScreen(b.data()); return b; };
  const Buf clear(Full, 9);
  struct Case {
    uint8_t mode;
    std::function<Buf(const Buf&)> video;   // empty: not checked here
    std::function<Buf(const Buf&)> screen;
  } cases[] = {
      {5, [](const Buf& s) { return s; }, [](const Buf& s) { return s; }},
      {6, [](const Buf& s) { return s; }, [&](const Buf&) { return clear; }},
      {9, [](const Buf& s) { return s; }, dimmed},
      {14, [](const Buf& s) { return s; }, smoothed},
      {19, smoothed, smoothed},
      {20, smoothed, [&](const Buf&) { return clear; }},
      {13, nullptr, [](const Buf&) { return Buf(Full, 0); }},
      {22, nullptr, [](const Buf& s) { return s; }},
      {23, nullptr, [&](const Buf&) { return clear; }},
      {24, nullptr, [&](const Buf&) { return back; }},
  };
  for (const Case& c : cases) {
    FillNoise(Screen, c.mode);
    const Buf before = Snapshot(Screen);
    Show(c.mode);
    if (c.video) {
      EXPECT_EQ(Snapshot(VideoMemory), c.video(before)) << "video, mode " << int(c.mode);
    }
    EXPECT_EQ(Snapshot(Screen), c.screen(before)) << "screen, mode " << int(c.mode);
  }
}

// Mode 11: the darkened frame's non-zero pixels over the background.
TEST_F(Effects, DimmedOverlayOnTheBackground) {
  FillNoise(Screen, 3);
  FillNoise(BackBuffer, 4);
  for (uint32_t p = 0; p < Full; p += 7) Screen[p] = 0;
  const Buf s = Snapshot(Screen);
  OutputOverDimmedBackground();
  int background = 0;
  for (uint32_t p = 0; p < Full; ++p) {
    const uint8_t d = DimTable[s[p]];
    ASSERT_EQ(Screen[p], d) << p;
    const uint8_t shown = (p < 64000 && d != 0) ? d : BackBuffer[p];
    ASSERT_EQ(VideoMemory[p], shown) << p;
    background += p < 64000 && d == 0;
  }
  EXPECT_GT(background, 9000);  // the zeros and the colours that dim to 0
}

// Every interlaced mode touches every other row and toggles the shared
// parity, so two frames cover the even and the odd rows in turn.
TEST_F(Effects, InterlacedModesAlternateTheRows) {
  struct Case {
    uint8_t mode;
    bool watchScreen;  // the rows show in Screen (else in VideoMemory)
    int firstRow;      // with parity 0
    int rowCount;
  } cases[] = {{2, false, 0, 100}, {4, false, 0, 100}, {4, true, 0, 100}, {8, false, 0, 100},
               {8, true, 0, 100}, {10, true, 0, 100}, {15, true, 1, 99}};
  for (const Case& c : cases) {
    std::memset(VideoMemory, 0, 65536);
    std::memset(Screen, 100, Full);
    FillNoise(BackBuffer, 9, 101);
    InterlaceParity = 0;
    SetOutputMode(c.mode);
    const uint8_t* watched = c.watchScreen ? Screen : VideoMemory;
    for (int frame = 0; frame < 2; ++frame) {
      const Buf before = Snapshot(watched);
      ShowFrame();
      EXPECT_EQ(InterlaceParity, (frame + 1) & 1) << "mode " << int(c.mode);
      std::vector<int> changed, expected;
      for (int y = 0; y < 200; ++y)
        if (std::memcmp(before.data() + y * 320, watched + y * 320, 320) != 0) changed.push_back(y);
      for (int i = 0; i < c.rowCount; ++i) expected.push_back(c.firstRow + frame + 2 * i);
      if (c.mode == 4 && c.watchScreen) {
        for (int y : changed) EXPECT_EQ(0, std::memcmp(Screen + y * 320, BackBuffer + y * 320, 320)) << "row " << y << " restored";
      }
      EXPECT_EQ(changed, expected) << "mode " << int(c.mode) << " frame " << frame << (c.watchScreen ? " screen" : " video");
    }
  }
}

// Even rows copy from y*320 + 1, odd rows from y*320, with a pattern that
// keeps every other byte and is inverted after each frame. Column 0 of an even
// row lies in no span; column 0 of an odd row is the end of the span above.
TEST_F(Effects, CheckerPhasesAndTheSharedRowStart) {
  SetClearColour(9);
  auto kept = [](int x, int y, int frame) { return ((x + y + frame) & 1) == 1; };
  struct Case {
    uint8_t mode;
    int frame;
    std::function<int(int, int)> video;
    std::function<int(int, int)> target;
  } cases[] = {
      {16, 0, [&](int x, int y) { return kept(x, y, 0) ? 255 : 0; }, [](int, int) { return 255; }},
      {16, 1, [&](int x, int y) { return kept(x, y, 1) ? 255 : 0; }, [](int, int) { return 255; }},
      {17, 0, [&](int x, int y) { return x == 0 ? 9 : kept(x, y, 0) ? 255 : 0; }, [](int, int) { return 9; }},
      {18, 0, [&](int x, int) { return x == 0 ? 0 : 255; }, [&](int x, int y) { return kept(x, y, 0) ? 200 : 0; }},
      {18, 1, [&](int x, int) { return x == 0 ? 200 : 255; }, [&](int x, int y) { return kept(x, y, 1) ? 200 : 0; }},
  };
  for (const Case& c : cases) {
    for (uint32_t& p : CheckerPatterns) p = CheckerStartPattern;
    SetOutputMode(c.mode);
    for (int frame = 0; frame <= c.frame; ++frame) {
      std::memset(VideoMemory, 7, 65536);
      std::memset(Screen, 255, Full);
      std::memset(BackBuffer, 200, Full);
      ShowFrame();
    }
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool untouched = x == 0 && (y & 1) == 0;
        const int v = untouched ? 7 : c.video(x, y);
        const int t = untouched ? 255 : c.target(x, y);
        wrong += Px(VideoMemory, x, y) != v || Px(Screen, x, y) != t;
        if (wrong == 1 && (Px(VideoMemory, x, y) != v || Px(Screen, x, y) != t))
          ADD_FAILURE() << "mode " << int(c.mode) << " frame " << c.frame << " at " << x << "," << y << ": video "
                        << int(Px(VideoMemory, x, y)) << " target " << int(Px(Screen, x, y));
      }
    EXPECT_EQ(wrong, 0) << "mode " << int(c.mode) << " frame " << c.frame;
    EXPECT_EQ(CheckerRowParity, 0) << "200 toggles per frame";
  }
  SaveFrame("mode16_white", VideoMemory);
}

// The jitter walks RandomTable from the first seed, never writes the border
// rows 0, 198, 199 and columns 0, 319, and mixes the seeds after the frame.
TEST_F(Effects, JitterWalksTheTableAndMixesTheSeeds) {
  for (uint32_t p = 0; p < Full; ++p) Screen[p] = static_cast<uint8_t>(p % 251);
  std::memset(RandomTable, 4, sizeof RandomTable);  // offset 0: a plain copy
  JitterSeeds[0] = 0;
  JitterSeeds[1] = 0;
  Px(Screen, 318, 197) = 7;  // the last pixel written
  std::memset(VideoMemory, 3, 65536);
  OutputJitter();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inner = y >= 1 && y <= 197 && x >= 1 && x <= 318;
      ASSERT_EQ(Px(VideoMemory, x, y), inner ? Px(Screen, x, y) : 3) << x << "," << y;
    }
  EXPECT_EQ(JitterSeeds[0], 1977);
  EXPECT_EQ(JitterSeeds[1], 63353);

  // Offsets are told apart by the source pattern (their residues mod 251 differ).
  for (uint32_t p = 0; p < Full; ++p) Screen[p] = static_cast<uint8_t>(p % 251);
  for (int i = 0; i < RandomTableSize; ++i) RandomTable[i] = static_cast<uint8_t>(i % 9);
  JitterSeeds[0] = 1024 + 1000;  // only the low ten bits count
  OutputJitter();
  int n = 0, wrong = 0;
  for (int y = 1; y <= 197; ++y)
    for (int x = 1; x <= 318; ++x, ++n) {
      const int p = y * 320 + x;
      const int source = p + JitterOffsets[((1000 + n) & 1023) % 9];
      wrong += VideoMemory[p] != source % 251;
    }
  EXPECT_EQ(wrong, 0);
  SaveFrame("mode22_jitter", VideoMemory);
}

TEST_F(Effects, PixelationGrids) {
  struct Case {
    uint16_t columns, rows;
  } cases[] = {{5, 3}, {10, 6}, {20, 12}, {40, 25}, {80, 50}, {160, 100}, {320, 200}};
  for (const Case& c : cases) {
    SetPixelation(c.columns);
    ASSERT_EQ(PixelColumns, c.columns);
    ASSERT_EQ(PixelRows, c.rows) << c.columns;
    const uint16_t ignored[] = {0, 7, 30, 321, 640};
    for (uint16_t n : ignored) SetPixelation(n);
    ASSERT_EQ(PixelColumns, c.columns) << "counts outside the list change nothing";
    ASSERT_EQ(PixelRows, c.rows);

    FillNoise(Screen, c.columns);
    std::memset(VideoMemory, 3, 65536);
    Show(12);
    const int w = 320 / c.columns, h = 200 / c.rows;
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool covered = x < c.columns * w && y < c.rows * h;
        const int expect = covered ? Px(Screen, x / w * w, y / h * h) : 3;
        wrong += Px(VideoMemory, x, y) != expect;
      }
    EXPECT_EQ(wrong, 0) << c.columns << " columns";
    if (c.columns == 20) {
      EXPECT_EQ(h, 16);
      EXPECT_EQ(Px(VideoMemory, 100, 191), Px(Screen, 96, 176));
      EXPECT_EQ(Px(VideoMemory, 100, 192), 3) << "the last 8 rows keep their content";
      SaveFrame("mode12_20cols", VideoMemory);
    }
  }
  // The full grid is a plain copy.
  EXPECT_EQ(0, std::memcmp(VideoMemory, Screen, 64000));
}

TEST_F(Effects, DiamondsSampleEachCellsCorner) {
  SetClearColour(9);
  static const char* const shape[5] = {"..#..", ".###.", "#####", ".###.", "..#.."};
  for (uint8_t mode : {uint8_t{28}, uint8_t{29}}) {
    FillNoise(Screen, 5, 10);
    const Buf s = Snapshot(Screen);
    std::memset(VideoMemory, 3, 65536);
    Show(mode);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool inDiamond = shape[y % 5][x % 5] == '#';
        const int sample = s[(y / 5 * 5) * 320 + x / 5 * 5];
        wrong += Px(VideoMemory, x, y) != (inDiamond ? sample : 3);
        const bool sampled = x % 5 == 0 && y % 5 == 0;
        const int after = (mode == 29 && sampled) ? 9 : s[y * 320 + x];
        wrong += Px(Screen, x, y) != after;
      }
    EXPECT_EQ(wrong, 0) << "mode " << int(mode);
  }
  SaveFrame("mode29_diamonds", VideoMemory);
}

TEST_F(Effects, ZoomTablesStretchTheInnerRegion) {
  struct Case {
    int16_t border;
    int firstColumn, lastColumn, firstRow, lastRow;
  } cases[] = {{0, 0, 319, 0, 199}, {15, 15, 304, 15, 184}, {5, 5, 314, 5, 194}, {13, 13, 306, 13, 186},
               {1, 1, 318, 1, 198}, {-20, 0, 319, 0, 199}, {200, 200, 119, 199, 0}};
  for (const Case& c : cases) {
    BuildZoomTables(c.border);
    EXPECT_EQ(ZoomColumns[0], c.firstColumn) << c.border;
    EXPECT_EQ(ZoomColumns[319], c.lastColumn) << c.border;
    EXPECT_EQ(ZoomRows[0], uint32_t(c.firstRow * 320) * 0x10001u) << c.border;
    EXPECT_EQ(ZoomRows[199], uint32_t(c.lastRow * 320) * 0x10001u) << c.border;
    for (int i = 0; i < 320; ++i) {
      ASSERT_LE(ZoomColumns[i], 319) << c.border;
      if (c.border == 0) {
        ASSERT_EQ(ZoomColumns[i], i);
      }
      if (i > 0 && c.border >= 0 && c.border < 160) {
        ASSERT_GE(ZoomColumns[i], ZoomColumns[i - 1]);
      }
    }
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(ZoomRows[i] >> 16, ZoomRows[i] & 0xFFFF) << "both halves";
      ASSERT_LE(ZoomRows[i] & 0xFFFF, 199u * 320) << c.border;
      ASSERT_EQ(ZoomRows[i] % 320, 0u);
      if (c.border == 0) {
        ASSERT_EQ(ZoomRows[i] & 0xFFFF, uint32_t(i * 320));
      }
    }
  }
  BuildZoomTables(15);
  EXPECT_EQ(ZoomColumns[160], 160);  // 15 + 160/319 * 289 = 159.95
  EXPECT_EQ(ZoomRows[100] & 0xFFFF, 100u * 320);  // 15 + 100/199 * 169 = 99.92
}

// Mode 25 smooths the draw target, zooms it into the back target with the
// pixel pairs crossed, swaps the two and shows the smoothed frame; leaving
// the mode puts the targets back even after an odd number of frames.
TEST_F(Effects, ZoomFeedbackSwapsTheTargets) {
  BuildZoomTables(0);
  FillNoise(Screen, 6);
  std::memset(BackBuffer + 64000, 77, Full - 64000);
  SetOutputMode(25);
  uint8_t* const screen = Screen;
  uint8_t* const back = BackBuffer;
  Buf smoothed = Snapshot(Screen);
  Smooth(smoothed.data());
  ShowFrame();
  EXPECT_EQ(DrawTarget, back);
  EXPECT_EQ(BackTarget, screen);
  EXPECT_EQ(Snapshot(VideoMemory), smoothed) << "the smoothed, unzoomed frame";
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) wrong += Px(DrawTarget, x, y) != smoothed[y * 320 + (x ^ 1)];
  EXPECT_EQ(wrong, 0) << "identity zoom with crossed pairs";
  for (uint32_t p = 64000; p < Full; ++p) ASSERT_EQ(DrawTarget[p], 77) << "spare rows are not zoomed";
  SaveFrame("mode25_once", DrawTarget);

  ShowFrame();
  EXPECT_EQ(DrawTarget, screen);
  ShowFrame();
  EXPECT_EQ(DrawTarget, back);
  SetOutputMode(1);
  EXPECT_EQ(DrawTarget, screen);
  EXPECT_EQ(BackTarget, back);

  // A few frames of the trail with the start-up border, for looking at.
  BuildZoomTables(15);
  std::memset(Screen, 0, Full);
  SetOutputMode(25);
  for (int f = 0; f < 24; ++f) {
    for (int y = 90; y < 110; ++y)
      for (int x = 150 + f; x < 170 + f; ++x) Px(DrawTarget, x, y) = 250;
    ShowFrame();
  }
  SaveFrame("mode25_trail", VideoMemory);
  SetOutputMode(1);
}

TEST_F(Effects, MixingOfScreenAndBackBuffer) {
  static uint8_t table[65536];
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) table[r * 256 + c] = static_cast<uint8_t>(r == 0 ? c : r + 2 * c);
  struct Case {
    const uint8_t* mix;
    int (*mixed)(int s, int b);
  } cases[] = {{nullptr, [](int, int b) { return b; }},
               {table, [](int s, int b) { return s == 0 ? b : (s + 2 * b) & 255; }}};
  for (const Case& c : cases) {
    SetEffectMixTable(c.mix);
    FillNoise(Screen, 7);
    FillNoise(BackBuffer, 8);
    std::memset(VideoMemory, 3, 65536);
    const Buf s = Snapshot(Screen), b = Snapshot(BackBuffer);
    Show(27);
    int wrong = 0;
    for (uint32_t p = 0; p < Full; ++p) {
      const bool visible = p < 64000;
      wrong += Screen[p] != (visible ? b[p] : s[p]);
      const int n = visible ? c.mixed(s[p], b[p]) : b[p];
      wrong += BackBuffer[p] != n;
      wrong += VideoMemory[p] != (visible ? n : 3);
    }
    EXPECT_EQ(wrong, 0) << (c.mix ? "table" : "identity");
  }
  SetEffectMixTable(nullptr);
  EXPECT_EQ(EffectMixTable(), IdentityMixTable);
}

TEST_F(Effects, ModeTableNamesTheEffectRoutines) {
  const OutputRoutine mine[OutputModeCount] = {
      nullptr,      nullptr,      OutputInterlacedCopy,  nullptr,      OutputInterlacedShowRestore,  OutputWaitCopyTwin,  OutputShowClearTwin,
      nullptr,      OutputInterlacedShowClear,  OutputCopyThenDim,  OutputCopyThenDimInterlaced, OutputOverDimmedBackground, OutputPixelate, OutputPixelateClear,
      OutputCopyThenSmooth, OutputCopyThenSmoothInterlaced, OutputCheckerCopy, OutputCheckerCopyClear, OutputCheckerRestore, OutputSmoothThenCopy, OutputSmoothThenShowClear,
      OutputSmoothedOverRestore, OutputJitter, OutputJitterClear, OutputJitterRestore, OutputZoomFeedback, OutputDimSmoothThenCopy, OutputMix,
      OutputDiamonds, OutputDiamondsClear};
  for (int m = 2; m < OutputModeCount; ++m) {
    if (mine[m] != nullptr) {
      EXPECT_EQ(OutputRoutines[m], mine[m]) << "mode " << m;
    } else {
      EXPECT_NE(OutputRoutines[m], nullptr) << "mode " << m;
    }
  }
}

}  // namespace
