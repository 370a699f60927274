// The greetings part: its palette, the names placed at frames 6, 12, ...,
// 198 and drawn again until the next one, nothing after frame 199, the
// places a name may take (x = 0 for names of 8 or more characters), the
// zoom trail every frame is smoothed and zoomed into, Escape.
// The test font marks only the top-left pixel of every glyph with 255, a
// value the smoothing of the zoom trail never gives, so the buffer drawn
// into shows exactly where this frame's characters went.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "control/demo.h"
#include "control/timer.h"
#include "support/archive_fixture.h"
#include "support/demo_fixture.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/effect_steps.h"
#include "video/effects.h"
#include "video/output_modes.h"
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
    const std::size_t start = out.size();
    out.resize(start + std::size_t{BuiltInSpriteSizes[slot].width} * BuiltInSpriteSizes[slot].height, 0);
    if (slot >= FirstGlyphSlot) out[start] = Mark;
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

    // The same in the text the part asks for: name k is placed in frame 6k
    // and the same text is drawn again at the same place in every frame up
    // to the next placement (the last one in frame 199 only).
    std::map<uint32_t, std::vector<Drawn2D>> texts;
    for (const Drawn2D& d : r.run.DrawsOf(Draw2D::Text)) texts[d.frame].push_back(d);
    std::vector<Drawn2D> placed(1);
    std::set<std::string> names;
    for (uint32_t f = 1; f <= r.run.frames; ++f) {
      SCOPED_TRACE(f);
      const std::vector<Drawn2D>& t = texts[f];
      const bool again = f > 6 && f <= 199, place = f % 6 == 0 && f <= 198;
      ASSERT_EQ(t.size(), std::size_t{again} + std::size_t{place});
      if (again) {
        const Drawn2D& current = placed[(f - 1) / 6];
        EXPECT_EQ(t[0].text, current.text);
        EXPECT_EQ(t[0].r.x1, current.r.x1);
        EXPECT_EQ(t[0].r.y1, current.r.y1);
      }
      if (place) {
        placed.push_back(t.back());
        names.insert(t.back().text);
        EXPECT_EQ(t.back().r.y1, r.frames[f + 1].begin()->first) << "the text drawn where its marks are";
      }
    }
    EXPECT_EQ(placed.size(), Names + 1);
    EXPECT_GT(names.size(), Names / 2) << "the names should come in turn, not one again and again";
  }
}

TEST(Greetings, EveryFrameIsSmoothedAndZoomedOutwardsWithABorderOf15) {
  // The buffer the frame draws into, at its first retrace wait, and the
  // frame's own picture, for the first frames.
  constexpr uint32_t Frames = 40;
  std::vector<std::vector<uint8_t>> drawn(Frames + 2), shown(Frames + 2);
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.escapeAfterFrame = Frames;
  s.onFrame = [&](const FrameView& v) {
    if (v.frame > Frames) return;
    if (drawn[v.frame].empty()) drawn[v.frame].assign(DrawTarget, DrawTarget + FullBufferSize);
    // ShowFrame's picture: it counts the frame before showing it (the
    // counter reads 1 in the first frame).
    if (FrameCounter == v.frame + 1) shown[v.frame].assign(v.pixels, v.pixels + 64000);
  };
  const PartRun run = RunPart(s);
  ASSERT_EQ(run.frames, Frames);
  const std::vector<Drawn2D> modes = run.DrawsOf(Draw2D::OutputMode);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0].r.value, 25);
  EXPECT_EQ(OutputMode, Output::ZoomFeedback) << "the part leaves the trail selected";
  const std::vector<Drawn2D> borders = run.DrawsOf(Draw2D::ZoomBorder);
  ASSERT_EQ(borders.size(), 1u);
  EXPECT_EQ(borders[0].r.value, 15);

  BuildZoomTables(15);
  std::vector<uint8_t> smoothed(FullBufferSize), zoomed(FullBufferSize);
  int marks = 0, lit = 0;
  for (uint32_t f = 1; f <= Frames; ++f) {
    SCOPED_TRACE(f);
    ASSERT_EQ(drawn[f].size(), FullBufferSize);
    ASSERT_EQ(shown[f].size(), 64000u);
    // What is shown is the frame smoothed (then zoomed for the next one).
    smoothed = drawn[f];
    Smooth(smoothed.data());
    ASSERT_TRUE(std::equal(shown[f].begin(), shown[f].end(), smoothed.begin()));
    if (f == Frames) break;
    // The next frame draws its names over the smoothed frame zoomed outwards.
    ZoomFrame(smoothed.data(), zoomed.data());
    for (int p = 0; p < 64000; ++p) {
      if (drawn[f + 1][p] == Mark) {
        ++marks;
        continue;
      }
      ASSERT_EQ(drawn[f + 1][p], zoomed[p]) << "pixel " << p % 320 << "," << p / 320;
      lit += zoomed[p] != 0;
    }
  }
  EXPECT_GT(marks, 0);
  EXPECT_GT(lit, 1000) << "the trail should spread";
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
  // Linear ramps, each step 63 / 50 rounded to nearest (halves to even).
  for (int i = 0; i <= 100; ++i) {
    SCOPED_TRACE(i);
    const int red = i <= 50 ? static_cast<int>(std::nearbyint(i * (63.0 / 50.0))) : 63;
    const int green = i <= 50 ? 0 : static_cast<int>(std::nearbyint((i - 50) * (63.0 / 50.0)));
    EXPECT_EQ(entry(i), (std::vector<int>{red, green, 0}));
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

// The greetings over a run long enough for all of them: each one of the
// list comes once, in its turn, and no other text; and each shows in the
// picture where its text was drawn, one glyph every 28 pixels from the
// text's place for every letter or digit and none for a space.
TEST(Greetings, EveryNameOfTheListComesOnceInTurnAndShowsWhereItsTextWasDrawn) {
  const std::vector<std::string> list = {
      "LUMEN",     "KOBALT",    "ORBITAL",  "VANTA",      "FROSTBYTE", "MOTH",      "QUASAR",
      "CRYOTEK",   "PIXEL ARK", "ZENITH",   "NOVA",       "TIDEPOOL",  "DRIFT",     "HALCYON",
      "JADE",      "ECHO VAULT", "VOXEL",   "THE CIRCLE", "YOU",       "NIGHTOWLS", "HEXAGRAM",
      "SUBSPACE",  "BLUE FERN", "GLIMMER",  "RUST CREW",  "IRONWOOD",  "SPARKLE3",  "MAGNETAR",
      "OUTRUN",    "WAVEFORM",  "POLYMER",  "STARLING",   "EVERYONE",
  };
  ASSERT_EQ(list.size(), Names);
  const GreetingsRun r = Observe(1000, 3);
  ASSERT_TRUE(r.run.returned) << r.run.text;
  // The name placed in frame 6k is the last text of that frame.
  std::map<uint32_t, Drawn2D> last;
  for (const Drawn2D& d : r.run.DrawsOf(Draw2D::Text)) last[d.frame] = d;
  std::vector<std::string> placed;
  for (uint32_t k = 1; 6 * k <= r.run.frames && last.count(6 * k) != 0; ++k) {
    const Drawn2D& d = last.at(6 * k);
    placed.push_back(d.text);
    ASSERT_LT(d.frame + 1, r.frames.size());
    Marks expected;
    for (std::size_t j = 0; j < d.text.size(); ++j)
      if (d.text[j] != ' ') expected.insert({d.r.y1, d.r.x1 + Advance * static_cast<int>(j)});
    EXPECT_EQ(r.frames[d.frame + 1], expected) << "\"" << d.text << "\" placed in frame " << d.frame;
  }
  EXPECT_EQ(placed, list);
}

}  // namespace
