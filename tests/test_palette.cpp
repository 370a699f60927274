// Palettes: loading, the pending upload, filters, gradients, the nearest
// colour and both dim tables.
#include <gtest/gtest.h>

#include <cstring>

#include "data/archive.h"
#include "platform/headless/headless_host.h"
#include "video/screen.h"
#include "data/memory.h"
#include "support/archive_fixture.h"
#include "video/palette.h"

namespace {

// Builds a palette whose components stay in 0..63. Each channel is shifted by one, so swapped
// channels would show: entry 255 has i * 63 / 255 = 63 and becomes 63, 0, 1 after the wrap at 64.
Palette Ramp() {
  Palette p;
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) p[3 * i + k] = static_cast<uint8_t>((i * 63 / 255 + k) % 64);
  return p;
}

// The file is three magic bytes without a terminator, then 768 palette bytes, 771 in all. The
// magic must hold at least three characters.
std::vector<uint8_t> PaletteFile(const char* magic, const Palette& p) {
  std::vector<uint8_t> v(771);
  std::memcpy(v.data(), magic, 3);
  std::memcpy(v.data() + 3, p.bytes, 768);
  return v;
}

TEST(LoadPalette, ExtensionRulesAndMagic) {
  const Palette ramp = Ramp();
  TempArchive dat({{"COLORES.RGB", PaletteFile("PAL", ramp)},
                   {"OTHER.PAL", PaletteFile("PAL", ramp)},
                   {"LOWER.RGB", PaletteFile("pal", ramp)}});
  ASSERT_TRUE(dat.open());
  struct Case {
    const char* name;
    // COLORES finds its .RGB entry while OTHER does not find its .PAL entry, so only .RGB is tried
    // for a bare name. LOWER does have an .RGB entry and fails on its lower-case magic.
    bool ok;
  } cases[] = {{"COLORES", true}, {"COLORES.RGB", true}, {"OTHER.PAL", true}, {"OTHER", false}, {"LOWER", false}};
  for (const Case& c : cases) {
    Palette p;
    // The ramp starts with 0, so a failed load that had already copied data would overwrite this
    // 77.
    p[0] = 77;
    EXPECT_EQ(LoadPalette(p, c.name), c.ok) << c.name;
    if (c.ok)
      EXPECT_EQ(0, std::memcmp(p.bytes, ramp.bytes, 768)) << c.name;
    else
      EXPECT_EQ(p[0], 77) << "destination untouched for " << c.name;
  }
  // Failed loads have to give their memory back as well as successful ones.
  EXPECT_EQ(BlocksInUse(), 0u);
}

TEST(PendingPalette, UploadSendsOnlyTheRangeAndClearsTheMark) {
  Palette src;
  for (int i = 0; i < 768; ++i) src[i] = 40;
  for (int i = 0; i < 768; ++i) DisplayPalette[i] = 1;
  // Both ends of the range count: entries 10 to 12 are bytes 30 to 38, and the checks below also
  // look at bytes 29 and 39 on either side.
  SetPalettePending(10, 12, src);
  EXPECT_TRUE(PalettePending());
  UploadPendingPalette();
  EXPECT_FALSE(PalettePending());
  EXPECT_EQ(DisplayPalette[3 * 9 + 2], 1);
  EXPECT_EQ(DisplayPalette[3 * 10], 40);
  EXPECT_EQ(DisplayPalette[3 * 12 + 2], 40);
  EXPECT_EQ(DisplayPalette[3 * 13], 1);
  Palette back;
  ReadPalette(10, 11, back);
  EXPECT_EQ(back[30], 40);
  EXPECT_EQ(back[3 * 12], 0) << "outside the range stays as it was";
}

TEST(ColourFilters, PercentagesTruncate) {
  Palette src, dest;
  // 63 tells truncating from rounding: 30% of it is 18.9 and 60% is 37.8, which must give 18 and
  // 37, not 19 and 38.
  src[0] = src[1] = src[2] = 63;
  src[3] = 10, src[4] = 20, src[5] = 30;
  dest[6] = 99;
  TintBlue(0, 0, src, dest);
  EXPECT_EQ(dest[0], 18);
  EXPECT_EQ(dest[1], 6);
  EXPECT_EQ(dest[2], 37);
  TintYellow(1, 1, src, dest);
  EXPECT_EQ(dest[3], 10);
  EXPECT_EQ(dest[4], 20);
  EXPECT_EQ(dest[5], 0);
  TintRed(0, 0, src, dest);
  EXPECT_EQ(dest[0], 37);
  EXPECT_EQ(dest[2], 18);
  TintRed(5, 4, src, dest);  // inverted range: nothing
  EXPECT_EQ(dest[6], 99);
}

TEST(PaletteGradient, EndsAreExactAndStepsRound) {
  Palette p;
  PaletteGradient(0, Colour{0, 63, 10}, 4, Colour{63, 0, 10}, p);
  const uint8_t red[5] = {0, 16, 32, 47, 63};  // 15.75 -> 16, 31.5 -> 32 (even), 47.25 -> 47
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p[3 * i], red[i]) << i;
    // Green falls, and its step is rounded before it is added to the start: at i = 2, -31.5
    // becomes -32 and 63 - 32 = 31. Rounding the final 31.5 to even would give 32.
    EXPECT_EQ(p[3 * i + 1], 63 - red[i]) << i;
    EXPECT_EQ(p[3 * i + 2], 10);
  }
  // With first and last equal there is no span to divide by, and the first colour is the one
  // stored.
  PaletteGradient(7, Colour{5, 6, 7}, 7, Colour{60, 60, 60}, p);
  EXPECT_EQ(p[21], 5);
  EXPECT_EQ(p[23], 7);
}

TEST(NearestColour, SmallestDistanceAndLowestIndexOnTies) {
  Palette p;
  p[15] = p[16] = p[17] = 63;  // entry 5
  p[27] = p[28] = p[29] = 63;  // entry 9
  EXPECT_EQ(NearestColour(Colour{63, 63, 63}, p), 5);
  EXPECT_EQ(NearestColour(Colour{0, 0, 0}, p), 0);
  p[3 * 200] = 40, p[3 * 200 + 1] = 2, p[3 * 200 + 2] = 3;
  // Entry 200 differs by only 1, 2 and 3, while the black entries are 41 away in red.
  EXPECT_EQ(NearestColour(Colour{41, 0, 0}, p), 200);
}

TEST(DimTable, StartContents) {
  InitDimTable();
  const struct {
    // The upper half repeats the lower one shifted by 128, as in 127 to 91 and 255 to 219. Index
    // 129 is the exception: it gives 0, not 128.
    int index, value;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {127, 91}, {128, 128}, {129, 0}, {130, 129}, {255, 219}};
  for (auto c : cases) EXPECT_EQ(DimTable[c.index], c.value) << c.index;
}

TEST(DimTable, BuiltFromAPaletteNeverMapsAColourToItself) {
  Palette same;
  for (int i = 0; i < 768; ++i) same[i] = 30;
  BuildDimTable(0.9, same);
  // All entries tie, so the lowest index wins. Entry 0 also gets 0, so index 0 may map to itself.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(DimTable[i], 0) << i;

  // A grey ramp 0..63 (entry i = grey i for i < 64): 0.9 * v rounds half to even.
  Palette grey;
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) grey[3 * i + k] = static_cast<uint8_t>(i < 64 ? i : 63);
  BuildDimTable(0.9, grey);
  const struct {
    // Halves show the rounding: 4.5 gives 4 but 13.5 gives 14. For entry 1, greys 0 and 2 are
    // equally near once 1 is excluded, and the lower index is taken.
    int index, value;
  } cases[] = {{5, 4}, {15, 14}, {25, 22}, {35, 32}, {45, 40}, {55, 50}, {1, 0}, {0, 0}, {63, 57}};
  for (auto c : cases) EXPECT_EQ(DimTable[c.index], c.value) << c.index;
  // 0.9 * 1 = 0.9 -> 1 is the colour itself, so the next best is taken.
  EXPECT_NE(DimTable[1], 1);
}

// Keeps the palette of every presented frame.
class PaletteRecordingHost final : public Host {
 public:
  std::vector<Palette> shown;
  bool OpenDisplay() override { return inner.OpenDisplay(); }
  void CloseDisplay() override { inner.CloseDisplay(); }
  void WaitRefresh() override { inner.WaitRefresh(); }
  bool RefreshSincePresent() override { return inner.RefreshSincePresent(); }
  void Present(const uint8_t* pixels, const uint8_t* palette) override {
    Palette p;
    // A copy is kept, so each recorded frame holds its own colours even if the caller's buffer
    // changes later.
    std::memcpy(p.bytes, palette, 768);
    shown.push_back(p);
    inner.Present(pixels, palette);
  }
  KeyCallback SetKeyHandler(KeyCallback h) override { return inner.SetKeyHandler(h); }
  void PumpEvents() override { inner.PumpEvents(); }
  uint64_t ClockMicros() override { return inner.ClockMicros(); }
  void SleepMs(uint32_t ms) override { inner.SleepMs(ms); }
  uint32_t ClockSeed() override { return inner.ClockSeed(); }
  bool OpenAudio(AudioCallback cb) override { return inner.OpenAudio(cb); }
  void CloseAudio() override { inner.CloseAudio(); }
  void LockAudio() override {}
  void UnlockAudio() override {}
  void StartTicks(TickCallback t) override { inner.StartTicks(t); }
  void StopTicks() override { inner.StopTicks(); }
  void WriteText(const std::string& t) override { inner.WriteText(t); }

 private:
  HeadlessHost inner;
};

TEST(FadeToPalette, StepsTruncateAndReachTheTargetAtStep64) {
  PaletteRecordingHost host;
  SetHost(&host);
  Palette start, target;
  start[0] = 63;   // 63 -> 0
  target[1] = 63;  // 0 -> 63
  start[2] = target[2] = 40;
  target[3] = 50;  // entry 1 is outside the faded range
  SetPalettePending(0, 255, start);
  // The fade starts from the displayed palette, so the start colours must be uploaded first. This
  // adds no frame to the recording.
  UploadPendingPalette();
  FadeToPalette(0, 0, target);
  // The host lives on this test's stack. It is detached before the ASSERT, which returns from the
  // test when it fails.
  SetHost(nullptr);
  ASSERT_EQ(host.shown.size(), static_cast<std::size_t>(FadeSteps + 1));
  EXPECT_EQ(host.shown[0][0], 63) << "step 0 shows the unchanged palette";
  EXPECT_EQ(host.shown[1][0], 62);  // 63 * 63 div 64
  EXPECT_EQ(host.shown[1][1], 0);   // 63 div 64
  EXPECT_EQ(host.shown[32][0], 31);
  EXPECT_EQ(host.shown[63][1], 62);
  EXPECT_EQ(host.shown[64][0], 0);
  EXPECT_EQ(host.shown[64][1], 63);
  for (const Palette& p : host.shown) {
    // Both weighted parts must be summed before the division: at step 1, 40 * 63 div 64 plus 40
    // div 64 would give 39 + 0.
    EXPECT_EQ(p[2], 40) << "an unchanged component stays";
    EXPECT_EQ(p[3], 0) << "entries outside the range are not sent";
  }
}

}  // namespace
