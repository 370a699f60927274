// The greetings part: its palette, the names placed at frames 6, 12, ...,
// 198 and drawn again until the next one, nothing after frame 199, the
// places a name may take (x = 0 for names of 8 or more characters), Escape.
// The test font marks only the top-left pixel of every glyph with 255, a
// value the smoothing of the zoom trail never gives, so the buffer drawn
// into shows exactly where this frame's characters went.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "control/demo.h"
#include "support/archive_fixture.h"
#include "support/demo_fixture.h"
#include "support/part_fixture.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

constexpr int Row = 12;
constexpr uint32_t Length = 500;
constexpr uint8_t Mark = 255;
constexpr int Advance = 28;     // the width of the glyph of "A"
constexpr int GlyphHeight = 24;  // its height
constexpr uint32_t Names = 33;

std::vector<uint8_t> MarkedFont() {
  std::vector<uint8_t> out = Bytes("SPR");
  const Palette p = GreyRamp();
  out.insert(out.end(), p.bytes, p.bytes + 768);
  for (int slot = 1; slot <= 32; ++slot) {
    std::vector<uint8_t> pixels(std::size_t{BuiltInSpriteSizes[slot].width} * BuiltInSpriteSizes[slot].height, 0);
    if (slot >= FirstGlyphSlot) pixels[0] = Mark;
    out.insert(out.end(), pixels.begin(), pixels.end());
  }
  return out;
}

std::vector<ArchiveInput> Entries() { return {{"TARVE.SPR", MarkedFont()}, {"BOLA.3DN", FixtureBall()}}; }

using Marks = std::set<std::pair<int, int>>;  // (y, x)

struct GreetingsRun {
  PartRun run;
  std::vector<Marks> frames;  // index = frame number (0 unused)
  Palette palette;            // on display after the first frame
};

// Runs the part for a given length; each frame is read at its first retrace
// wait, after the drawing and before the output mode smooths it.
GreetingsRun Observe(uint32_t length, uint32_t seed) {
  struct Restore {
    uint16_t saved = PartTable[Row].length;
    ~Restore() { PartTable[Row].length = saved; }
  } restore;
  PartTable[Row].length = static_cast<uint16_t>(length);
  GreetingsRun o;
  o.frames.resize(1);
  PartRunSettings s;
  s.row = Row;
  s.seed = seed;
  s.entries = Entries();
  s.onFrame = [&](const FrameView& v) {
    if (v.frame != o.frames.size()) return;  // only the first picture of a frame
    EXPECT_EQ(v.present, 3 * v.frame - 2) << "two waits and ShowFrame in every frame";
    if (v.frame == 2) std::memcpy(o.palette.bytes, v.palette, 768);
    Marks m;
    for (int i = 0; i < 64000; ++i)
      if (DrawTarget[i] == Mark) m.insert({i / 320, i % 320});
    o.frames.push_back(std::move(m));
  };
  o.run = RunPart(s);
  return o;
}

Marks Union(const Marks& a, const Marks& b) {
  Marks u = a;
  u.insert(b.begin(), b.end());
  return u;
}

TEST(Greetings, NamesComeEverySixthFrameFrom6To198AndStayUntilTheNext) {
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    const GreetingsRun r = Observe(1000, seed);  // long enough for every name
    ASSERT_TRUE(r.run.returned) << r.run.text;
    ASSERT_GT(r.frames.size(), 230u);
    for (uint32_t f = 1; f < 6; ++f) EXPECT_TRUE(r.frames[f].empty()) << f;
    for (uint32_t k = 1; k <= Names; ++k) {
      SCOPED_TRACE(k);
      const uint32_t placed = 6 * k;
      const Marks& name = r.frames[placed + 1];
      ASSERT_FALSE(name.empty());
      const uint32_t until = k < Names ? placed + 5 : placed + 1;
      for (uint32_t f = placed + 1; f <= until; ++f) EXPECT_EQ(r.frames[f], name) << f;
      const Marks shown = k == 1 ? name : Union(r.frames[placed - 1], name);
      EXPECT_EQ(r.frames[placed], shown) << "the name before is drawn once more";

      // One row of characters 28 pixels apart.
      const int y = name.begin()->first, x = name.begin()->second;
      const int length = (name.rbegin()->second - x) / Advance + 1;
      for (const auto& [my, mx] : name) {
        EXPECT_EQ(my, y);
        EXPECT_EQ((mx - x) % Advance, 0);
      }
      EXPECT_LE(length, 10);
      EXPECT_GE(y, 10);
      EXPECT_LT(y, 10 + (199 - GlyphHeight - 10));
      if (length >= 8) {
        EXPECT_EQ(x, 0) << "no room for a name of " << length << " characters";
      } else {
        EXPECT_LT(x, 319 - 40 * length);
      }
    }
    for (uint32_t f = 6 * Names + 2; f < r.frames.size(); ++f) EXPECT_TRUE(r.frames[f].empty()) << f;
  }
}

TEST(Greetings, FirePaletteRampsFromBlackThroughRedToYellow) {
  const GreetingsRun r = Observe(Length, 1);
  ASSERT_TRUE(r.run.returned) << r.run.text;
  EXPECT_GE(r.run.ticks, Length);
  EXPECT_EQ(r.run.blocksAfter, r.run.blocksBefore);
  const Palette& p = r.palette;
  auto entry = [&](int i) { return std::vector<int>{p[3 * i], p[3 * i + 1], p[3 * i + 2]}; };
  EXPECT_EQ(entry(0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(entry(50), (std::vector<int>{63, 0, 0}));
  EXPECT_EQ(entry(100), (std::vector<int>{63, 63, 0}));
  for (int i = 1; i <= 100; ++i) {
    SCOPED_TRACE(i);
    const std::vector<int> now = entry(i), before = entry(i - 1);
    EXPECT_GE(now[0], before[0]);
    EXPECT_GE(now[1], before[1]);
    EXPECT_EQ(now[2], 0);
    if (i <= 50) {
      EXPECT_EQ(now[1], 0);
    }
  }
}

TEST(Greetings, EscapeEndsTheDemo) {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.escapeAfterFrame = 30;
  const PartRun run = RunPart(s);
  EXPECT_FALSE(run.returned);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.text, CreditText());
  EXPECT_EQ(run.frames, 30u);
  EXPECT_EQ(run.presents, 90u) << "tested before the two retrace waits";
}

TEST(Greetings, GeneratedDataRunsItsLength) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  EXPECT_GE(run.ticks, Length);
  EXPECT_GT(run.frames, 100u);
  EXPECT_EQ(run.presents, 3 * run.frames) << "two retrace waits and ShowFrame in every frame";
}

}  // namespace
