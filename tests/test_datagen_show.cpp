// The generated data as the parts show it: whole parts run on the build's
// TARVE.DAT, and every picture they show is measured for what a viewer must
// be able to see. The greetings' trails fade instead of washing the screen
// out, the refracted picture keeps the picture's edges in its corners, the
// tunnel's ball stands out in the tunnel's dark far end, and the donut
// swarm has its mirrored ball behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "support/part_fixture.h"

namespace {

constexpr int RefractedRow = 2;
constexpr int TunnelRow = 7;
constexpr int DonutRow = 11;
constexpr int GreetingsRow = 12;

// Brightness of a palette entry, 0..63.
double Luma(const uint8_t* palette, int i) {
  return 0.299 * palette[3 * i] + 0.587 * palette[3 * i + 1] + 0.114 * palette[3 * i + 2];
}

// Palette entries 101..255 of the greetings are ours: the trails of the
// names must fade from the letters' white and yellow through red to dark,
// so that no picture has more than a quarter of its pixels above half
// brightness, while the names themselves stay bright.
TEST(GeneratedShow, GreetingTrailsNeverWashTheScreenOut) {
  PartRunSettings s = OnGeneratedData(GreetingsRow);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  double worst = 0, brightest = 0;
  uint32_t pictures = 0;
  s.onFrame = [&](const FrameView& v) {
    int bright = 0;
    for (int i = 0; i < 64000; ++i) bright += Luma(v.palette, v.pixels[i]) > 31.5;
    const double fraction = bright / 64000.0;
    worst = std::max(worst, fraction);
    if (v.frame > 10) brightest = std::max(brightest, fraction);
    ++pictures;
  };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  ASSERT_GT(pictures, 300u);
  EXPECT_LE(worst, 0.25) << "a bright wash over the screen";
  EXPECT_GT(brightest, 0.01) << "the names themselves are bright";
}

// Once the bands are dense the refraction reads past the picture's first and
// last rows near the corners. The picture holds no black, so any black
// pixel inside the black border is a read beyond the picture that was left
// dark; there must be none.
TEST(GeneratedShow, RefractedPictureKeepsItsEdgesInTheCorners) {
  PartRunSettings s = OnGeneratedData(RefractedRow);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  uint32_t pictures = 0, withBlack = 0, worst = 0;
  s.onFrame = [&](const FrameView& v) {
    if (v.frame < 700) return;  // from shift 7 on
    uint32_t black = 0;
    for (int y = 1; y <= 197; ++y)
      for (int x = 1; x <= 318; ++x) {
        const uint8_t* c = v.palette + 3 * v.pixels[y * 320 + x];
        black += c[0] == 0 && c[1] == 0 && c[2] == 0;
      }
    ++pictures;
    withBlack += black > 0;
    worst = std::max(worst, black);
  };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  ASSERT_GT(pictures, 100u);
  EXPECT_EQ(withBlack, 0u) << "pictures with black inside the border, up to " << worst << " pixels";
}

// The tunnel's ball rests at the vanishing point, where the tunnel's rows
// crowd into noise. The logo overlay darkens that far end, and the ball
// stands in it: once it has arrived, the middle of the picture is the ball
// (not dark) and a dark ring surrounds it. Strobe frames (all white) and
// the closing melt are left out.
TEST(GeneratedShow, TunnelBallStandsInTheDarkFarEnd) {
  PartRunSettings s = OnGeneratedData(TunnelRow);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  uint32_t pictures = 0, hidden = 0, noRing = 0;
  s.onFrame = [&](const FrameView& v) {
    if (v.frame < 100 || v.ticks > 650 - 110 || Luma(v.palette, 1) > 30) return;
    int middle = 0, middleDark = 0, ring = 0, ringDark = 0;
    for (int y = 60; y < 140; ++y)
      for (int x = 120; x < 200; ++x) {
        const double dx = x + 0.5 - 160.0, dy = y + 0.5 - 100.0, r2 = dx * dx + dy * dy;
        const bool dark = Luma(v.palette, v.pixels[y * 320 + x]) < 3.0;
        if (r2 < 11.0 * 11.0) middle++, middleDark += dark;
        if (r2 > 19.5 * 19.5 && r2 < 21.5 * 21.5) ring++, ringDark += dark;
      }
    ++pictures;
    hidden += middleDark * 10 > middle;
    noRing += ringDark * 2 < ring;
  };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  ASSERT_GT(pictures, 100u);
  EXPECT_EQ(hidden, 0u) << "pictures whose middle is dark: no ball there";
  EXPECT_EQ(noRing, 0u) << "pictures without the dark far end around the ball";
}

// The donut part never clears the screen: the large mirrored ball behind
// the swarm (BEIGE031's ramp, entries 1..127, under the donuts' 128..255)
// is what renews the picture between the donuts, which otherwise smear into
// one mass. Between the sharpening opening and the thumbnail cross it must
// hold a good share of the screen.
TEST(GeneratedShow, DonutSwarmHasItsBallBehindIt) {
  PartRunSettings s = OnGeneratedData(DonutRow);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  double share = 0;
  uint32_t pictures = 0;
  s.onFrame = [&](const FrameView& v) {
    if (v.frame < 20 || v.ticks > 1050 - 450) return;
    int ball = 0;
    for (int i = 0; i < 64000; ++i) ball += v.pixels[i] >= 1 && v.pixels[i] <= 127;
    share += ball / 64000.0;
    ++pictures;
  };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  ASSERT_GT(pictures, 200u);
  EXPECT_GT(share / pictures, 0.2) << "the ball's share of the screen";
}

}  // namespace
