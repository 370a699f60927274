// The logo zoom and spinning disc part: the 123 zoom frames and the hold,
// the fades of the logo phase, the caption flash when the spin stops, the
// caption scales that stop at 96 percent, the trails, Escape, the missing
// files and the final blue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "data/memory.h"
#include "engine3d/object.h"
#include "engine3d/object_writer.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/palette.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

constexpr int Row = 1;
constexpr uint32_t ZoomFrames = 123;
constexpr uint32_t LogoFrames = ZoomFrames + 25;
constexpr uint32_t CaptionFrame = 384;  // FrameCounter when the spin reaches 0
constexpr uint8_t CaptionColour[3] = {201, 202, 203};
constexpr uint8_t DiscColour = 150;

Palette LogoPalette() {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(i / 4);
    p[3 * i + 1] = static_cast<uint8_t>(i % 64);
    p[3 * i + 2] = static_cast<uint8_t>(63 - i / 4);
  }
  return p;
}

// A grey ramp with three pure colours for the captions.
Palette DiscPalette() {
  Palette p = GreyRamp();
  const Colour pure[3] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}};
  for (int i = 0; i < 3; ++i) {
    p[3 * CaptionColour[i]] = pure[i].r;
    p[3 * CaptionColour[i] + 1] = pure[i].g;
    p[3 * CaptionColour[i] + 2] = pure[i].b;
  }
  return p;
}

// No pixel of the logo is transparent, so every zoom frame covers the
// screen and shows no trail.
std::vector<uint8_t> LogoPixels() {
  std::vector<uint8_t> px(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) px[y * 320 + x] = static_cast<uint8_t>(1 + (x / 3 * 5 + y / 2 * 11) % 250);
  return px;
}

// A small card of two triangles seen from both sides, textured.
std::vector<uint8_t> Disc() {
  MeshData m;
  const int32_t corners[4][2] = {{-150, -150}, {150, -150}, {150, 150}, {-150, 150}};
  for (const auto& c : corners) m.vertices.push_back({c[0], c[1], 0, 0, 0, -65536, 0, 0});
  m.faces = {{0, 1, 2}, {0, 2, 3}, {2, 1, 0}, {3, 2, 0}};
  return ObjectFileBytes({m});
}

// The disc's texels are all DiscTexel and its light map's all DiscLight; the
// light set gives DiscColour only for that texel at that light, so only the
// light-mapped fill with the texture and the light map in their places paints
// the disc in DiscColour.
constexpr uint8_t DiscTexel = 10, DiscLight = 200;

std::vector<uint8_t> DiscLightSet() {
  std::vector<uint8_t> t(65535);
  for (int texel = 0; texel < 256; ++texel)
    for (int light = 0; light < 256; ++light)
      if (texel * 256 + light < 65535)
        t[texel * 256 + light] = static_cast<uint8_t>(1 + (texel * 3 + light * 5) % 140);
  t[DiscTexel * 256 + DiscLight] = DiscColour;
  return t;
}

std::vector<ArchiveInput> Entries() {
  std::vector<ArchiveInput> e = WithStartupEntries({
      {"KZ04LOGO.IMG", PictureBytes(LogoPalette(), LogoPixels())},
      {"DISCO3.3DN", Disc()},
      {"ALTAQUA.LGT", LightSetBytes(DiscLightSet())},
      {"ALTAQUA.TEX", TextureBytes(std::vector<uint8_t>(65536, DiscTexel), DiscPalette())},
      {"ORO.TEX", TextureBytes(std::vector<uint8_t>(65536, DiscLight), LogoPalette())},
  });
  return Replaced(e, "TARVE.SPR", SpriteBankBytes(GreyRamp(), [](int slot) -> uint8_t {
                    return slot >= 1 && slot <= 3 ? CaptionColour[slot - 1] : 1;
                  }));
}

Palette Blend(const Palette& a, int wa, const Palette& b, int wb, int total) {
  Palette p;
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((a[i] * wa + b[i] * wb) / total);
  return p;
}

Palette Plain(Colour c) {
  Palette p;
  FillPaletteRange(p, 0, 255, c);
  return p;
}

bool Same(const Palette& a, const uint8_t* b) { return std::memcmp(a.bytes, b, 768) == 0; }

// The zoomed logo as the stretched blit draws it onto a cleared screen.
std::vector<uint8_t> Stretched(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  std::vector<uint8_t> logo = LogoPixels(), out(65280, 0);
  logo.resize(65280);
  uint8_t* saved = DrawTarget;
  DrawTarget = logo.data();
  EXPECT_TRUE(GrabSprite(GrabSlot, 0, 0, 320, 199));
  DrawTarget = out.data();
  DrawSpriteStretchedTransparent(GrabSlot, x1, y1, x2, y2);
  FreeSprite(GrabSlot);
  DrawTarget = saved;
  out.resize(64000);
  return out;
}

struct Picture {
  uint32_t frame;
  uint64_t micros;
  std::vector<uint8_t> pixels;
  Palette palette;
};

// Every picture shown with the frame numbers 1..upTo.
std::vector<Picture> Pictures(PartRunSettings s, uint32_t upTo, PartRun& run) {
  std::vector<Picture> out;
  s.onFrame = [&](const FrameView& v) {
    if (v.frame > upTo) return;
    Picture p{v.frame, v.micros, std::vector<uint8_t>(v.pixels, v.pixels + 64000), {}};
    std::memcpy(p.palette.bytes, v.palette, 768);
    out.push_back(std::move(p));
  };
  run = RunPart(s);
  return out;
}

TEST(LogoZoom, Zooms123FramesHoldsFlashesAndFades) {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  PartRun run;
  const std::vector<Picture> pictures = Pictures(s, LogoFrames + 1, run);
  ASSERT_TRUE(run.returned) << run.text;
  const Palette logo = LogoPalette(), white = Plain({63, 63, 63}), black = Plain({0, 0, 0});

  // The last picture of each frame number is what its ShowFrame showed.
  std::vector<const Picture*> frame(LogoFrames + 2, nullptr);
  for (const Picture& p : pictures) frame[p.frame] = &p;
  int32_t zoom = 25000;
  for (uint32_t k = 1; k <= LogoFrames; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(frame[k], nullptr);
    // The zoom shrinks by a sixteenth and one per frame while above 0; the
    // hold draws the rectangle of size 1.
    const int32_t x = k <= ZoomFrames ? zoom : 1;
    const int32_t r = static_cast<int32_t>(std::nearbyint(0.625 * x));
    ASSERT_GT(x, 0);
    ASSERT_EQ(frame[k]->pixels, Stretched(static_cast<int16_t>(-x), static_cast<int16_t>(-r),
                                          static_cast<int16_t>(x + 319), static_cast<int16_t>(r + 199)));
    if (k <= ZoomFrames) zoom = zoom - zoom / 16 - 1;
    // A fade step from black on every eighth frame of the zoom only.
    const int step = static_cast<int>(std::min<uint32_t>(k, ZoomFrames) / 8);
    ASSERT_TRUE(Same(Blend(logo, step, black, 16 - step, 16), frame[k]->palette.bytes));
  }
  EXPECT_EQ(zoom, 0) << "the zoom ends after its 123rd frame";

  // Between the logo's last frame and the disc's first: the white flash back
  // to the logo's colours, sixteen steps of four retraces, a second's rest
  // and the fade to black in 65 retraces.
  std::vector<const Picture*> between;
  for (const Picture& p : pictures)
    if (p.frame == LogoFrames + 1) between.push_back(&p);
  ASSERT_EQ(between.size(), 64u + 65u + 1u);
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    const int step = 1 + i / 4;
    EXPECT_TRUE(Same(Blend(logo, step, white, 16 - step, 16), between[i]->palette.bytes));
    EXPECT_EQ(between[i]->pixels, frame[LogoFrames]->pixels);
  }
  EXPECT_GE(between[64]->micros - between[63]->micros, 1000000u);
  for (int i = 0; i <= 64; ++i)
    EXPECT_TRUE(Same(Blend(logo, 64 - i, black, i, 64), between[64 + i]->palette.bytes)) << i;
}

// The columns (or rows) from a start on that show one colour, up to a limit.
int RunEnd(const CapturedFrame& f, int x, int y, int dx, int dy, uint8_t colour, int limit) {
  int last = -1;
  for (; (dx ? x : y) < limit && f.at(x, y) == colour; x += dx, y += dy) last = dx ? x : y;
  return last;
}

TEST(LogoZoom, SpinStopFlashesCaptionsShrinkTo96) {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  for (uint32_t f = LogoFrames + 1; f < CaptionFrame + 160; ++f) s.captureFrames.push_back(f);
  PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  ASSERT_GE(run.frames, CaptionFrame + 160);
  const Palette disc = DiscPalette(), white = Plain({63, 63, 63}), black = Plain({0, 0, 0});

  for (uint32_t f = LogoFrames + 1; f < CaptionFrame + 160; ++f) {
    SCOPED_TRACE(f);
    const CapturedFrame& shot = *run.Frame(f);
    // Fading in from black, one step per frame; from the spin's stop a
    // flash from white at two steps per frame.
    const Palette expect = f < CaptionFrame
                               ? Blend(disc, std::min<int>(f - LogoFrames, 16), black, 16 - std::min<int>(f - LogoFrames, 16), 16)
                               : Blend(disc, std::min<int>(2 * (f - CaptionFrame) + 1, 16), white,
                                       16 - std::min<int>(2 * (f - CaptionFrame) + 1, 16), 16);
    ASSERT_TRUE(Same(expect, shot.palette.bytes));
    const int k = static_cast<int>(f) - static_cast<int>(CaptionFrame);  // caption frames before this one
    if (k < 0) {
      ASSERT_EQ(std::count_if(shot.pixels.begin(), shot.pixels.end(),
                              [](uint8_t p) { return p >= CaptionColour[0] && p <= CaptionColour[2]; }),
                0);
      continue;
    }
    // Scales from 12, 4 and 12 slot widths down by 12, 8 and 12 percent a
    // frame while above 100: all three stop at 96.
    const int s1 = std::max(768 - 12 * k, 96), s2 = std::max(736 - 8 * k, 96), s3 = std::max(912 - 12 * k, 96);
    const int w1 = 64 * s1 / 100, h2 = 14 * s2 / 100, w3 = 76 * s3 / 100;
    EXPECT_EQ(RunEnd(shot, 1, 1, 1, 0, CaptionColour[0], 320), std::min(1 + w1, 319));
    const int bottom2 = RunEnd(shot, 200, 95, 0, 1, CaptionColour[1], 200);
    EXPECT_EQ(bottom2, std::min(95 + h2, 2 + w3 >= 200 ? 179 : 199));
    const int right3 = RunEnd(shot, 2, 190, 1, 0, CaptionColour[2], 255);
    if (2 + w3 < 254) {
      EXPECT_EQ(right3, 2 + w3);
    } else {
      EXPECT_EQ(right3, 254);
    }
    // What a shrinking caption leaves is darkened, not cleared.
    if (k >= 30 && s1 > 96) {
      EXPECT_EQ(shot.at(2 + w1, 1), DimTable[CaptionColour[0]]);
    }
  }
  // The disc spins until the stop and stands still from the frame after it
  // (seen left of the second caption and below the first).
  auto discAt = [&](uint32_t f) {
    std::vector<bool> covered;
    const CapturedFrame& shot = *run.Frame(f);
    for (int y = 107; y < 180; ++y)
      for (int x = 0; x < 140; ++x) covered.push_back(shot.at(x, y) == DiscColour);
    return covered;
  };
  EXPECT_NE(discAt(CaptionFrame - 2), discAt(CaptionFrame - 1));
  EXPECT_EQ(discAt(CaptionFrame + 1), discAt(CaptionFrame + 159));
  const std::vector<bool> still = discAt(CaptionFrame + 1);
  EXPECT_GT(std::count(still.begin(), still.end(), true), 20);
}

// The spin speed a frame's step adds to the roll (FrameCounter is the frame
// number): 180 from the first disc frame, halved on every multiple of 32 from
// 160 on, 0 from 384.
int SpinOf(uint32_t f) {
  const int halvings[][2] = {{160, 90}, {192, 45}, {224, 22}, {256, 11}, {288, 5}, {320, 2}, {352, 1}, {384, 0}};
  int spin = 180;
  for (const auto& h : halvings)
    if (f >= static_cast<uint32_t>(h[0])) spin = h[1];
  return spin;
}

// The bounce offset of the m-th step after the approach: up from -20 by one
// a step, turning after 36 and after -36.
int BounceOffset(int m) {
  if (m <= 56) return -20 + m;
  if (m <= 128) return 92 - m;
  return m - 164;
}

TEST(LogoZoom, DiscApproachBounceAndRest) {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.escapeAfterFrame = CaptionFrame + 30;
  PartRun run = RunPart(s);
  ASSERT_EQ(run.frames, CaptionFrame + 30) << run.text;
  const uint32_t first = LogoFrames + 1;  // FrameCounter 149
  // Escape is seen after the scene and the captions of frame 415 are drawn,
  // before its thumbnail.
  const uint32_t last = run.frames + 1;
  ASSERT_EQ(run.meshes.size(), last - LogoFrames) << "one disc per frame of the disc phase, none before";
  const Mesh* disc = run.meshes.front().r.mesh;
  double roll = 308.0;
  for (const MeshDrawn& m : run.meshes) {
    const uint32_t f = m.frame;
    SCOPED_TRACE(f);
    ASSERT_GE(f, first);
    ASSERT_EQ(m.r.mesh, disc);
    ASSERT_EQ(run.MeshesOf(f).size(), 1u);
    // 500 nearer a step from 50000 while beyond 1200 (1000 after 98 steps),
    // then offset^2 + 750; the step that stops the spin is the last.
    const int step = static_cast<int>(std::min(f, CaptionFrame) - LogoFrames);
    const double depth = step <= 98 ? 50000.0 - 500.0 * step : BounceOffset(step - 98) * BounceOffset(step - 98) + 750.0;
    if (f <= CaptionFrame) {
      roll += SpinOf(f);
      if (roll > 360.0) roll -= 360.0;
    }
    ASSERT_EQ(PlacementOf(m.r), (Placement{0.0, 0.0, depth, roll, f < CaptionFrame ? 140.0 : 141.0, 0.0}));
    // Lit through the light map: texture, light map and light set all set
    // and told apart.
    ASSERT_EQ(m.r.drawMode, ModeTexturedEnvLit);
    ASSERT_NE(m.r.texture, nullptr);
    ASSERT_NE(m.r.envMap, nullptr);
    ASSERT_NE(m.r.shadeTable, nullptr);
    ASSERT_NE(m.r.texture, m.r.envMap);
  }
  // Hand-worked anchors of the motion above.
  auto at = [&](uint32_t f) { return run.MeshesOf(f).front().r; };
  EXPECT_EQ(at(first).posZ, 49500.0);
  EXPECT_EQ(at(first).roll, 128.0);
  EXPECT_EQ(at(first + 97).posZ, 1000.0);
  EXPECT_EQ(at(first + 98).posZ, 361.0 + 750.0);
  EXPECT_EQ(at(first + 153).posZ, 2046.0);
  EXPECT_EQ(at(first + 154).posZ, 35.0 * 35.0 + 750.0);
  EXPECT_EQ(at(CaptionFrame).posZ, 26.0 * 26.0 + 750.0);
  EXPECT_EQ(at(last).posZ, at(CaptionFrame).posZ);

  // One sorted scene per disc frame, seen from the default camera.
  ASSERT_EQ(run.scenes.size(), run.meshes.size());
  for (const SceneDrawn& d : run.scenes) {
    EXPECT_TRUE(d.r.sort);
    EXPECT_EQ(d.r.cameraPos.x + d.r.cameraPos.y + d.r.cameraPos.z, 0.0);
    EXPECT_EQ(d.r.cameraAngles.x + d.r.cameraAngles.y + d.r.cameraAngles.z, 0.0);
  }

  // The logo's direct drawing, then the trail mode for both phases.
  std::vector<int32_t> modes;
  for (const Drawn2D& d : run.DrawsOf(Draw2D::OutputMode)) modes.push_back(d.r.value);
  EXPECT_EQ(modes, (std::vector<int32_t>{0, 9, 9}));

  // The thumbnail in the bottom-right corner of every disc frame, framed in
  // the colour nearest to white.
  const std::vector<Drawn2D> thumbs = run.DrawsOf(Draw2D::Thumbnail);
  ASSERT_EQ(thumbs.size(), run.frames - LogoFrames);
  for (const Drawn2D& t : thumbs) {
    EXPECT_EQ(t.r.x1, 255);
    EXPECT_EQ(t.r.y1, 159);
    EXPECT_EQ(t.r.value, NearestColour({63, 63, 63}, DiscPalette()));
  }

  // The captions from the stop on: slots 1, 2, 3 at their places, scales
  // from 12, 4 and 12 slot widths down by 12, 8 and 12 a frame to 96.
  const std::vector<Drawn2D> captions = run.DrawsOf(Draw2D::SpriteScaled);
  ASSERT_EQ(captions.size(), 3u * (last - CaptionFrame + 1));
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const Drawn2D& c = captions[i];
    const int k = static_cast<int>(i / 3), n = static_cast<int>(i % 3);
    SCOPED_TRACE(k);
    const int place[3][2] = {{1, 1}, {140, 95}, {2, 180}};
    const int scale[3] = {std::max(768 - 12 * k, 96), std::max(736 - 8 * k, 96), std::max(912 - 12 * k, 96)};
    EXPECT_EQ(c.frame, CaptionFrame + static_cast<uint32_t>(k));
    EXPECT_EQ(c.r.slot, n + 1);
    EXPECT_EQ(c.r.x1, place[n][0]);
    EXPECT_EQ(c.r.y1, place[n][1]);
    EXPECT_EQ(c.r.value, scale[n]);
  }
}

TEST(LogoZoom, EndsOnTimeInBlueAndFreesWhatItLoaded) {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  std::vector<uint8_t> lastPalette;
  std::vector<uint32_t> ticks;  // per frame, when its ShowFrame showed it
  s.onFrame = [&](const FrameView& v) {
    lastPalette.assign(v.palette, v.palette + 768);
    ticks.resize(v.frame);
    ticks[v.frame - 1] = v.ticks;
  };
  PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  ASSERT_GE(ticks.size(), run.frames);
  EXPECT_GE(ticks[run.frames - 1], 1300u);
  EXPECT_LT(ticks[run.frames - 2], 1300u);
  EXPECT_TRUE(Same(Plain({0, 0, 63}), lastPalette.data()));
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  EXPECT_EQ(run.text, CreditText());
}

TEST(LogoZoom, EscapeIsSeenOnlyInTheDiscPhase) {
  struct Case {
    uint32_t escapeAfter, frames;
  } cases[] = {{10, LogoFrames}, {LogoFrames + 60, LogoFrames + 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escapeAfter);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.escapeAfterFrame = c.escapeAfter;
    PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, CreditText());
    EXPECT_EQ(run.frames, c.frames);
  }
}

TEST(LogoZoom, MissingFilesEndWithTheirNames) {
  std::vector<uint8_t> damagedLight = LightSetBytes(std::vector<uint8_t>(65535, 1));
  damagedLight[4] = 'X';
  struct Case {
    std::vector<ArchiveInput> entries;
    const char* text;
    uint32_t frames;
  } cases[] = {
      {Without(Entries(), "KZ04LOGO.IMG"), "KZ04LOGO.IMG", 0},
      {Without(Entries(), "DISCO3.3DN"), "DISCO3.3DN", LogoFrames},
      {Without(Entries(), "ALTAQUA.LGT"), "ALTAQUA.LGT", LogoFrames},
      {Replaced(Entries(), "ALTAQUA.LGT", damagedLight), "ALTAQUA.LGT", LogoFrames},
      {Without(Entries(), "ALTAQUA.TEX"), "ALTAQUA.TEX", LogoFrames},
      {Without(Entries(), "ORO.TEX"), "ORO.TEX", LogoFrames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PartRunSettings s;
    s.row = Row;
    s.entries = c.entries;
    PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.text, FileErrorText(c.text));
    EXPECT_EQ(run.frames, c.frames);
  }
}

TEST(LogoZoom, RunsOnTheGeneratedData) {
  PartRunSettings s = OnGeneratedData(Row);
  ASSERT_FALSE(s.dataDir.empty()) << NoGeneratedData;
  s.captureFrames = {CaptionFrame - 1, CaptionFrame + 100};
  PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  // The disc is on screen before the stop, and the captions after it.
  for (uint32_t f : s.captureFrames) {
    const CapturedFrame* shot = run.Frame(f);
    ASSERT_NE(shot, nullptr);
    const long lit = std::count_if(shot->pixels.begin(), shot->pixels.end(), [](uint8_t p) { return p != 0; });
    EXPECT_GT(lit, 64000 / 10) << f;
  }
}

// The picture of a disc frame once the captions have come: the disc shows
// its colour where the camera puts it, the captions drawn after it cover
// their boxes in their own colours (over the disc where they meet), and the
// thumbnail, drawn last, is the frame shrunk by five.
TEST(LogoZoom, CaptionsLieOverTheDiscAndTheThumbnailIsTheFrameShrunk) {
  constexpr uint32_t Frame = CaptionFrame + 100;
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.captureFrames = {Frame};
  s.escapeAfterFrame = Frame;
  FootprintTap feet;
  s.onMeshAdded = [&](const MeshAddedRecord& m) { feet.Keep(m); };
  const PartRun run = RunPart(s);
  ASSERT_EQ(run.frames, Frame) << run.text;
  const CapturedFrame* f = run.Frame(Frame);
  ASSERT_NE(f, nullptr);
  std::vector<ScreenBox> captions;
  for (const Drawn2D& d : run.DrawsOf(Draw2D::SpriteScaled)) {
    if (d.frame != Frame) continue;
    ASSERT_TRUE(d.r.slot >= 1 && d.r.slot <= 3);
    const int w = BuiltInSpriteSizes[d.r.slot].width * d.r.value / 100;
    const int h = BuiltInSpriteSizes[d.r.slot].height * d.r.value / 100;
    const ScreenBox box{d.r.x1 + 1, d.r.y1 + 1, std::min(d.r.x1 + w - 2, 319), std::min(d.r.y1 + h - 2, 199)};
    captions.push_back(box);
    const uint8_t colour = CaptionColour[d.r.slot - 1];
    const int area = (box.right - box.left + 1) * (box.bottom - box.top + 1);
    EXPECT_EQ(CountIn(*f, box, Within(colour, colour)), area) << "caption " << d.r.slot;
  }
  ASSERT_EQ(captions.size(), 3u);
  const std::vector<Footprint> disc = feet.Of(run, Frame);
  ASSERT_EQ(disc.size(), 1u);
  const std::vector<Drawn2D> thumbs = run.DrawsOf(Draw2D::Thumbnail);
  ASSERT_FALSE(thumbs.empty());
  const ScreenBox thumb = BoxOf(thumbs.back().r);
  Footprint open = disc[0];
  std::erase_if(open.centres, [&](const ScreenPoint& p) {
    return thumb.Holds(p.x, p.y) ||
           std::any_of(captions.begin(), captions.end(), [&](const ScreenBox& b) { return b.Holds(p.x, p.y); });
  });
  ExpectShowsItsMaterial(*f, open, Within(DiscColour, DiscColour), "the disc");
  bool captionOverDisc = false;
  const ScreenBox& d = disc[0].bounds;
  for (const ScreenBox& b : captions)
    captionOverDisc = captionOverDisc || (b.left <= d.right && d.left <= b.right && b.top <= d.bottom && d.top <= b.bottom);
  EXPECT_TRUE(captionOverDisc) << "the frame chosen shows a caption over the disc";
  ExpectThumbnailIsReducedPicture(*f, thumbs.back().r.x1, thumbs.back().r.y1);
}

}  // namespace
