// The pulsing texture part: its palette, the change to the trails 750 ticks
// before the end (white flash, the lower half of the palette black), the word
// interval that halves every 256 frames of the trails, the blue flash on cue 1
// only, Escape and the missing files. The test font draws every glyph in
// colour 1, which nothing else on the screen uses, so the pixels of colour 1
// are the word of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "support/part_fixture.h"
#include "video/palette.h"
#include "video/sprite.h"

namespace {

constexpr int Row = 4;
constexpr uint32_t Length = 1800;
constexpr uint32_t TrailTicks = 750;
constexpr uint8_t GlyphColour = 1;  // every pixel of the test font

// The picture's palette: a grey ramp with colour 1 made unique (nothing is
// darkened into it); its upper half must give way to the texture's.
Palette PicturePalette() {
  Palette p = GreyRamp();
  p[3] = 63, p[4] = 0, p[5] = 63;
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

TEST(PulsingTexture, TrailsStartWithAWhiteFlashAndWordsComeEverFaster) {
  std::map<uint32_t, Shown> frames;   // the last picture of every frame number
  std::vector<uint32_t> presentTicks;
  int firstWhite = -1;
  uint32_t trailStart = 0;            // the frame drawn when the flash showed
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

}  // namespace
