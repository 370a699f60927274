// The pulsing texture part: its palette, the change to the trails 750 ticks
// before the end (white flash, the lower half of the palette black), the word
// interval that halves every 256 frames of the trails, the blue flash on cue 1
// only, Escape and the missing files; what it asks to draw in every frame (the
// magnified picture, the texture's rectangle on its two circles, the ball and
// its jump on cue 1, the thumbnail sliding down, the words of the message,
// each whole on the screen). The test font draws every glyph in colour 1,
// which nothing else on the screen uses, so the pixels of colour 1 are the
// word of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine3d/object.h"
#include "engine3d/object_writer.h"
#include "support/box_mesh.h"
#include "support/part_fixture.h"
#include "support/picture_checks.h"
#include "video/palette.h"
#include "video/sprite.h"

namespace {

constexpr int Row = 4;
constexpr uint32_t Length = 1800;
constexpr uint32_t TrailTicks = 750;
constexpr uint8_t GlyphColour = 1;  // every pixel of the test font
constexpr uint8_t WhiteColour = 77; // the one white of the part's palette
constexpr int GlyphWidth = 28, GlyphHeight = 24;
// The letters of every message word, in order; 26 to 28 are empty.
constexpr int WordLengths[30] = {1, 2, 3, 3, 3, 2, 3, 4, 3, 3, 1, 7, 6, 3, 7,
                                 3, 4, 2, 3, 4, 3, 1, 6, 3, 4, 3, 0, 0, 0, 6};

// The picture's palette: a grey ramp with colour 1 made unique (nothing is
// darkened into it) and one pure white, the thumbnail's and the ball's
// colour; its upper half must give way to the texture's.
Palette PicturePalette() {
  Palette p = GreyRamp();
  p[3] = 63, p[4] = 0, p[5] = 63;
  p[3 * WhiteColour] = p[3 * WhiteColour + 1] = p[3 * WhiteColour + 2] = 63;
  for (int i = 128 * 3; i < 768; ++i) p[i] = 5;
  return p;
}

// The texture's palette: its lower half must give way to the picture's.
Palette TexturePalette() {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = static_cast<uint8_t>(i < 128 ? 40 : (i - 128) / 2);
    p[3 * i + 1] = static_cast<uint8_t>(i < 128 ? 40 : 63 - (i - 128) / 2);
    p[3 * i + 2] = static_cast<uint8_t>(i < 128 ? 40 : 20);
  }
  return p;
}

Palette PartPalette() {
  Palette p = PicturePalette();
  const Palette t = TexturePalette();
  std::memcpy(&p[384], &t[384], 384);
  return p;
}

Palette TrailPalette() {
  Palette p = PartPalette();
  std::memset(&p[0], 0, 384);
  return p;
}

// Rings of colours 128..255 with transparent gaps.
std::vector<uint8_t> Texels() {
  std::vector<uint8_t> t(65536);
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u) t[v * 256 + u] = ((u / 16 + v / 16) % 3 == 0) ? 0 : static_cast<uint8_t>(128 + (u ^ v) / 2);
  return t;
}

std::vector<uint8_t> PicturePixels() {
  std::vector<uint8_t> px(64000);
  for (int i = 0; i < 64000; ++i) px[i] = static_cast<uint8_t>(2 + (i % 320 + i / 320) % 120);
  return px;
}

std::vector<ArchiveInput> Entries() {
  return WithStartupEntries({{"1KZ04.TEX", TextureBytes(Texels(), TexturePalette())},
                             {"PARANOIA.IMG", PictureBytes(PicturePalette(), PicturePixels())}});
}

// The part lends its texture to sprite slot 0 and the back buffer to slot
// 71; however it ends, the slots are as it found them (the bank's release at
// the end would otherwise free the back buffer a second time).
void ExpectSlotsGivenBack() {
  for (int slot : {0, 71}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(SharedSprites.slot[slot].pixels, nullptr);
    EXPECT_EQ(SharedSprites.slot[slot].width, BuiltInSpriteSizes[0].width);
  }
}

bool Same(const Palette& a, const uint8_t* b) { return std::memcmp(a.bytes, b, 768) == 0; }
bool AllWhite(const uint8_t* palette) {
  return std::all_of(palette, palette + 768, [](uint8_t c) { return c == 63; });
}

// The word's pixels outside the columns and rows the thumbnail can cover
// (which copies them), folded into one value.
uint64_t WordSignature(const uint8_t* pixels) {
  uint64_t h = 1469598103934665603u;
  for (int i = 0; i < 64000; ++i) {
    const int x = i % 320, y = i / 320;
    if (x >= 128 && x <= 192 && y >= 80) continue;
    if (pixels[i] == GlyphColour) h = (h ^ static_cast<uint64_t>(i)) * 1099511628211u;
  }
  return h;
}

struct Shown {
  uint64_t word = 0;
  Palette palette;
};

// The part's motion by its rules, one step per frame: the pulse size from t,
// the two circle angles, and the speeds that double (with the word interval
// halving) in the trail frames that are multiples of 256.
struct Swing {
  double t = -10.0, dt = 0.1;
  int a1 = 0, a2 = 0, speed1 = 2, speed2 = 1, interval = 32;
  int32_t r = 0;
  void Step(uint32_t frame, bool trails) {
    if (trails && frame % 256 == 0 && speed2 < 256) {
      speed1 *= 2, speed2 *= 2;
      if (interval > 1) interval /= 2;
    }
    r = 160 + static_cast<int32_t>(std::nearbyint(t * t));
    t += dt;
    if (t < -30.0 || t > 30.0) dt = -dt;
    a1 += speed1;
    if (a1 > 360) a1 -= 360;
    a2 += speed2;
    if (a2 > 360) a2 -= 360;
  }
};
int CircleX(int a) { return 160 + static_cast<int>(std::nearbyint(std::sin(a * 0.01745329252) * 32.0)); }
int CircleY(int a) { return 100 + static_cast<int>(std::nearbyint(std::cos(a * 0.01745329252) * 32.0)); }

PartRun RunDrawn(uint32_t seed = 1, CueScript cues = {}) {
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.seed = seed;
  s.cues = std::move(cues);
  return RunPart(s);
}

// The frame that switched to the trail mode (0: none).
uint32_t TrailFrame(const PartRun& run) {
  for (const Drawn2D& d : run.DrawsOf(Draw2D::OutputMode))
    if (d.r.value == 9) return d.frame;
  return 0;
}

// The 2D calls of one kind, by frame.
std::map<uint32_t, std::vector<Drawn2D>> ByFrame(const PartRun& run, Draw2D call) {
  std::map<uint32_t, std::vector<Drawn2D>> out;
  for (const Drawn2D& d : run.DrawsOf(call)) out[d.frame].push_back(d);
  return out;
}

struct Rect {
  int x1, y1, x2, y2;
  bool operator==(const Rect&) const = default;
};
Rect RectOf(const Draw2DRecord& r) { return {r.x1, r.y1, r.x2, r.y2}; }
std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "(" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
}

TEST(PulsingTexture, PictureTextureAndThumbnailInEveryFrame) {
  const PartRun run = RunDrawn();
  ASSERT_TRUE(run.returned) << run.text;
  const uint32_t trails = TrailFrame(run);
  ASSERT_GT(trails, 600u);
  ASSERT_GT(run.frames, 1024u) << "two speed-ups in the trails";

  // The jittering output from the start, the trail output from the change.
  const std::vector<Drawn2D> modes = run.DrawsOf(Draw2D::OutputMode);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0].r.value, 22);
  EXPECT_EQ(modes[0].frame, 1u);

  const auto pictures = ByFrame(run, Draw2D::SpriteStretched);
  const auto textures = ByFrame(run, Draw2D::SpriteStretchedTransparent);
  const auto thumbnails = ByFrame(run, Draw2D::Thumbnail);
  Swing swing;
  int thumbnailY = 80;
  for (uint32_t f = 1; f <= run.frames; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f << " (trails from " << trails << ")");
    const int n = static_cast<int>(f);

    // The picture, magnified by 6 pixels in width and 4.8 in height a
    // frame, drawn opaque up to the frame that switches to the trails.
    const auto picture = pictures.find(f);
    if (f <= trails) {
      ASSERT_NE(picture, pictures.end());
      ASSERT_EQ(picture->second.size(), 1u);
      EXPECT_EQ(picture->second[0].r.slot, 71);
      const int h = static_cast<int>(std::nearbyint(0.8 * n));
      ASSERT_EQ(RectOf(picture->second[0].r), (Rect{-3 * n, -3 * h, 3 * n + 320, 3 * h + 200}));
    } else {
      ASSERT_EQ(picture, pictures.end()) << "no picture in the trails";
    }

    // The texture with colour 0 left out, about 2.4 r by 1.6 r, from the
    // point on the first circle to the point on the second.
    swing.Step(f, f >= trails);
    const auto texture = textures.find(f);
    ASSERT_NE(texture, textures.end());
    ASSERT_EQ(texture->second.size(), 1u);
    EXPECT_EQ(texture->second[0].r.slot, 0);
    const int w = swing.r * 307 / 256, h = swing.r * 205 / 256;
    ASSERT_EQ(RectOf(texture->second[0].r), (Rect{CircleX(swing.a1) - w, CircleY(swing.a1) - h,
                                                CircleX(swing.a2) + w, CircleY(swing.a2) + h}));

    // The thumbnail in the middle, framed in white, sliding down a pixel a
    // frame in the trails until its top is at 159.
    if (f >= trails && thumbnailY < 159) ++thumbnailY;
    const auto thumbnail = thumbnails.find(f);
    ASSERT_NE(thumbnail, thumbnails.end());
    ASSERT_EQ(thumbnail->second.size(), 1u);
    ASSERT_EQ(thumbnail->second[0].r.x1, 128);
    ASSERT_EQ(thumbnail->second[0].r.y1, thumbnailY);
    ASSERT_EQ(thumbnail->second[0].r.value, WhiteColour);
  }
  EXPECT_EQ(swing.speed2, 4) << "the speeds doubled twice";
  EXPECT_EQ(thumbnailY, 159);
}

// Each frame of the trails draws the word of the message at the word index,
// letter for letter as long as its slot; after every frame that is a multiple
// of the interval the next word comes at a new place, which leaves it whole
// on the screen (only the first word, placed at set-up, may stand partly off
// the top and left).
TEST(PulsingTexture, WordsFollowTheMessageEachWholeOnTheScreen) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const PartRun run = RunDrawn(seed);
    ASSERT_TRUE(run.returned) << run.text;
    const uint32_t trails = TrailFrame(run);
    ASSERT_GT(trails, 600u);
    const auto texts = ByFrame(run, Draw2D::Text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.begin()->first, trails) << "no word before the trails";

    Swing swing;
    int index = 0, words = 0, x = 0, y = 0;
    bool placed = false;
    for (uint32_t f = 1; f <= run.frames; ++f) {
      swing.Step(f, f >= trails);
      if (f < trails) continue;
      SCOPED_TRACE(testing::Message() << "frame " << f << ", word " << index);
      const auto it = texts.find(f);
      ASSERT_NE(it, texts.end());
      ASSERT_EQ(it->second.size(), 1u);
      const Drawn2D& d = it->second[0];
      const int width = WordLengths[index] * GlyphWidth;
      ASSERT_EQ(d.text.size(), static_cast<std::size_t>(WordLengths[index]));
      if (!placed) {
        const int left = words == 0 ? -width : 0, top = words == 0 ? -GlyphHeight : 0;
        ASSERT_GE(d.r.x1, left);
        ASSERT_LT(d.r.x1, 319 - width) << "cut at the right: " << d.text;
        ASSERT_GE(d.r.y1, top);
        ASSERT_LT(d.r.y1, 199 - GlyphHeight);
        x = d.r.x1, y = d.r.y1, placed = true;
      } else {
        ASSERT_EQ(d.r.x1, x) << "a word keeps its place until the next";
        ASSERT_EQ(d.r.y1, y);
      }
      if (f % static_cast<uint32_t>(swing.interval) == 0) {
        index = index == 29 ? 0 : index + 1;
        placed = false;
        ++words;
      }
    }
    EXPECT_GT(words, 35) << "the message comes round at least once";
  }
}

// Before the trails the shared ball is in every frame: wire-frame in white,
// at its resting depth 650, turning by 0.5, -1 and 1.25 degrees a frame. A
// cue 1 brings it to depth 400 in that frame (twice in a row keeps it there),
// from where it glides back by 25 a frame; other cues leave it. Its scene is
// drawn unsorted. In the trails there is neither ball nor scene.
TEST(PulsingTexture, BallTurnsAndJumpsOnCueOneBeforeTheTrails) {
  const std::vector<std::pair<uint32_t, int16_t>> cues = {{30, 1}, {31, 1}, {60, 2}, {75, 1}, {80, 0}, {300, 1}};
  const PartRun run = RunDrawn(1, CuesOnFrames(cues));
  ASSERT_TRUE(run.returned) << run.text;
  const uint32_t trails = TrailFrame(run);
  ASSERT_GT(trails, 600u);

  std::map<uint32_t, std::vector<MeshAddedRecord>> meshes;
  for (const MeshDrawn& m : run.meshes) meshes[m.frame].push_back(m.r);
  std::map<uint32_t, std::vector<SceneDrawnRecord>> scenes;
  for (const SceneDrawn& d : run.scenes) scenes[d.frame].push_back(d.r);
  ASSERT_FALSE(meshes.empty());
  const Mesh* ball = meshes.begin()->second.at(0).mesh;

  double depth = 650.0, pitch = 0.0, roll = 0.0, yaw = 0.0;
  for (uint32_t f = 1; f < trails; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f);
    int16_t cue = -1;
    for (const auto& [frame, value] : cues)
      if (frame == f) cue = value;
    if (cue == 1) depth = 400.0;
    else if (depth < 650.0) depth += 25.0;
    pitch += 0.5;
    if (pitch > 360.0) pitch -= 360.0;
    roll -= 1.0;
    if (roll < 0.0) roll += 360.0;
    yaw += 1.25;
    if (yaw > 360.0) yaw -= 360.0;

    const auto m = meshes.find(f);
    ASSERT_NE(m, meshes.end());
    const MeshAddedRecord& r = m->second[0];
    ASSERT_EQ(r.mesh, ball) << "only the ball";
    ASSERT_EQ(r.posZ, depth);
    ASSERT_DOUBLE_EQ(r.pitch, pitch);
    ASSERT_DOUBLE_EQ(r.roll, roll);
    ASSERT_DOUBLE_EQ(r.yaw, yaw);
    for (const MeshAddedRecord& each : m->second) {
      ASSERT_EQ(each.drawMode, ModeWire);
      ASSERT_EQ(each.colour, WhiteColour);
    }
    const auto d = scenes.find(f);
    ASSERT_NE(d, scenes.end());
    ASSERT_EQ(d->second.size(), 1u);
    ASSERT_FALSE(d->second[0].sort);
  }
  EXPECT_EQ(meshes.rbegin()->first, trails - 1) << "no ball in the trails";
  EXPECT_EQ(scenes.rbegin()->first, trails - 1) << "no scene in the trails";
}

TEST(PulsingTexture, TrailsStartWithAWhiteFlashAndWordsComeEverFaster) {
  std::map<uint32_t, Shown> frames;   // the last picture of every frame number
  std::vector<uint32_t> presentTicks;
  int firstWhite = -1;
  uint32_t trailStart = 0;            // the frame drawn when the flash showed
  std::memset(DisplayPalette.bytes, 21, 768);  // as an earlier part may leave it
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.onFrame = [&](const FrameView& v) {
    Shown& f = frames[v.frame];
    f.word = WordSignature(v.pixels);
    std::memcpy(f.palette.bytes, v.palette, 768);
    if (firstWhite < 0 && AllWhite(v.palette)) {
      firstWhite = static_cast<int>(presentTicks.size());
      trailStart = v.frame;
    }
    presentTicks.push_back(v.ticks);
  };
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  EXPECT_GE(run.ticks, Length);
  EXPECT_EQ(run.blocksAfter, run.blocksBefore);
  ExpectSlotsGivenBack();

  // The flash right after the first picture shown past the mark.
  const auto past = std::find_if(presentTicks.begin(), presentTicks.end(),
                                 [](uint32_t t) { return t > Length - TrailTicks; });
  ASSERT_NE(past, presentTicks.end());
  ASSERT_GE(firstWhite, 1);
  EXPECT_EQ(firstWhite - 1, past - presentTicks.begin());
  ASSERT_GT(trailStart, 512u);
  ASSERT_LT(trailStart + 300, run.frames);

  // The palette: the picture's lower half with the texture's upper half,
  // then from the flash a fade to the lower half black.
  // It fades in from the palette on display: frame k shows k sixteenths
  // of the way.
  for (uint32_t k = 1; k <= 16; ++k) {
    Palette step;
    for (int i = 0; i < 768; ++i) step[i] = static_cast<uint8_t>((PartPalette()[i] * k + 21 * (16 - k)) / 16);
    EXPECT_TRUE(Same(step, frames[k].palette.bytes)) << "fade step " << k;
  }
  EXPECT_TRUE(Same(PartPalette(), frames[40].palette.bytes));
  EXPECT_TRUE(Same(PartPalette(), frames[trailStart - 1].palette.bytes));
  EXPECT_FALSE(Same(TrailPalette(), frames[trailStart + 15].palette.bytes));
  EXPECT_TRUE(Same(TrailPalette(), frames[trailStart + 16].palette.bytes));

  // No word before the trails.
  const uint64_t none = WordSignature(std::vector<uint8_t>(64000, 0).data());
  for (uint32_t f = 1; f < trailStart; ++f) ASSERT_EQ(frames[f].word, none) << f;

  // The word drawn in frame f moves on after it when f is a multiple of the
  // interval, which starts at 32 and halves in the trail frames that are
  // multiples of 256.
  uint32_t interval = 32, expected = 0, missed = 0;
  for (uint32_t f = trailStart; f < run.frames; ++f) {
    if (f % 256 == 0 && interval > 1) interval /= 2;
    const bool due = f % interval == 0;
    const bool moved = frames[f].word != frames[f + 1].word;
    expected += due;
    if (moved && !due) ADD_FAILURE() << "a new word after frame " << f << " (interval " << interval << ")";
    // Two words in a row may both be hidden (the empty slots, or a word
    // under the thumbnail's columns).
    missed += due && !moved;
  }
  EXPECT_GT(expected, 30u);
  EXPECT_LE(missed, 4u);
  EXPECT_LT(interval, 32u);
}

TEST(PulsingTexture, OnlyCueOneFlashesTheBluePaletteAndOnlyBeforeTheTrails) {
  const Palette part = PartPalette();
  Palette blue;
  TintBlue(0, 255, part, blue);
  Palette firstStep;  // step 1 of the fade from the blue palette back
  for (int i = 0; i < 768; ++i) firstStep[i] = static_cast<uint8_t>((part[i] + blue[i] * 15) / 16);

  const struct {
    const char* name;
    uint32_t frame;  // the frame whose cue read answers the cue
    int16_t cue;
    const Palette* next;  // the palette shown by the next frame
  } cases[] = {
      {"cue 1 flashes", 40, 1, &firstStep},
      {"cue 2 does nothing", 80, 2, &part},
      {"cue 0 does nothing", 120, 0, &part},
      {"cue 1 in the trails does nothing", 1200, 1, nullptr},
  };
  std::vector<std::pair<uint32_t, int16_t>> cues;
  std::vector<uint32_t> capture;
  for (const auto& c : cases) {
    cues.push_back({c.frame, c.cue});
    capture.push_back(c.frame + 1);
    capture.push_back(c.frame + 16);
  }
  PartRunSettings s;
  s.row = Row;
  s.entries = Entries();
  s.cues = CuesOnFrames(cues);
  s.captureFrames = capture;
  const PartRun run = RunPart(s);
  ASSERT_TRUE(run.returned) << run.text;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CapturedFrame* next = run.Frame(c.frame + 1);
    const CapturedFrame* later = run.Frame(c.frame + 16);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(later, nullptr);
    const Palette& expected = c.next ? *c.next : TrailPalette();
    EXPECT_TRUE(Same(expected, next->palette.bytes));
    EXPECT_TRUE(Same(c.next ? part : TrailPalette(), later->palette.bytes)) << "back after sixteen frames";
  }
}

TEST(PulsingTexture, EscapeEndsTheDemoBeforeTheNextFrame) {
  for (uint32_t frame : {5u, 1100u}) {
    SCOPED_TRACE(frame);
    PartRunSettings s;
    s.row = Row;
    s.entries = Entries();
    s.escapeAfterFrame = frame;
    const PartRun run = RunPart(s);
    EXPECT_FALSE(run.returned);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, CreditText());
    EXPECT_EQ(run.frames, frame);
    ExpectSlotsGivenBack();
  }
}

TEST(PulsingTexture, MissingFileEndsTheDemoNamingIt) {
  ExpectEachMissingFileEndsTheDemo(Row, Entries(), {"1KZ04.TEX", "PARANOIA.IMG"});
}

// The picture of one frame before the trails, as drawn (the jitter of the
// output shifts rows only on the display): the magnified picture everywhere,
// the texture's rings over it inside their rectangle with the picture through
// the gaps, the ball's white lines over both where its edges are, and the
// thumbnail, drawn last, the reduced picture of all of it.
TEST(PulsingTexture, TextureBallAndThumbnailLieOverThePictureInTheirOrder) {
  constexpr uint32_t Frame = 90;
  PartRunSettings s;
  s.row = Row;
  // A box for a ball, large enough to stand out round the thumbnail.
  s.entries = Replaced(Entries(), "BOLA.3DN", ObjectFileBytes({BoxMesh(120, 1)}));
  s.escapeAfterFrame = Frame;
  std::vector<CapturedFrame> drawn;
  s.onFrame = KeepDrawnFrames(drawn, {Frame});
  FootprintTap feet;
  s.onMeshAdded = [&](const MeshAddedRecord& m) { feet.Keep(m); };
  const PartRun run = RunPart(s);
  ASSERT_EQ(run.frames, Frame) << run.text;
  const CapturedFrame* f = FrameIn(drawn, Frame);
  ASSERT_NE(f, nullptr);

  auto of = [&](Draw2D call) {
    std::vector<Draw2DRecord> out;
    for (const Drawn2D& d : run.DrawsOf(call))
      if (d.frame == Frame) out.push_back(d.r);
    return out;
  };
  const std::vector<Draw2DRecord> texture = of(Draw2D::SpriteStretchedTransparent), thumb = of(Draw2D::Thumbnail);
  ASSERT_EQ(texture.size(), 1u);
  ASSERT_EQ(thumb.size(), 1u);
  const std::vector<Footprint> ball = feet.Of(run, Frame);
  ASSERT_EQ(ball.size(), 1u);

  // The texture's rectangle is at least 384 x 256 round the screen's middle:
  // the rings cover the screen, with the picture in their gaps (the ball's
  // white is one of the picture's colours).
  const ScreenBox thumbBox = BoxOf(thumb[0]);
  const ScreenBox rings = BoxOf(texture[0]);
  ASSERT_TRUE(rings.Holds(0, 0) && rings.Holds(319, 199));
  int ringPixels = 0, gapPixels = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      if (thumbBox.Holds(x, y)) continue;
      ringPixels += f->at(x, y) >= 128;
      gapPixels += f->at(x, y) >= 2 && f->at(x, y) <= 121;
    }
  EXPECT_GT(ringPixels, 64000 / 2) << "the texture's rings over the picture";
  EXPECT_GT(gapPixels, 64000 / 5) << "the picture through the rings' gaps";
  EXPECT_EQ(ringPixels + gapPixels, 64000 - (thumbBox.right - thumbBox.left + 1) * (thumbBox.bottom - thumbBox.top + 1))
      << "nothing but the picture and the rings outside the thumbnail";
  // The ball's lines over the rings and the picture, but under the thumbnail.
  std::vector<ScreenPoint> lines;
  for (const ScreenPoint& p : ball[0].edges)
    if (!thumbBox.Holds(p.x, p.y)) lines.push_back(p);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(CountNear(*f, lines, Within(WhiteColour, WhiteColour)), static_cast<int>(lines.size()));
  ExpectThumbnailIsReducedPicture(*f, thumb[0].x1, thumb[0].y1);
}

}  // namespace
