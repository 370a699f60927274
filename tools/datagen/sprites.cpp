// The sprite bank TARVE.SPR: three caption banners and the 29 font glyphs
// (A..Z, 1, 2, 3) at the bank's built-in slot sizes. Pixels are 0
// (transparent), the light lettering (the top of the ramp, shaded as
// brightness) or its one-pixel dark outline, so every caption and word reads
// over whatever it is drawn on. The glyphs are drawn under palettes whose
// upper half is a ramp starting at black (1KZ04's upper half; the greeting
// palette), so their outline is a dark entry just above 128 (high enough
// that the greetings' trails of it stay dark for a while); the banners are
// drawn under ALTAQUA's single ramp, whose dark end is at the bottom.
#include <algorithm>
#include <string>

#include "art_font.h"
#include "art_image.h"
#include "art_look.h"
#include "datagen.h"
#include "parts/greetings.h"
#include "video/sprite.h"

namespace gen {

namespace {

// The captions of the disc part: top left, middle right, bottom left.
const char* const Banners[3] = {"TARVE", "BY MOSSY GATE", "AT KZ04"};

// The character of a font slot: A..Z in slots 4..29, 1..3 in slots 30..32.
char SlotCharacter(int slot) {
  return slot < 30 ? static_cast<char>('A' + (slot - FirstGlyphSlot)) : static_cast<char>('1' + (slot - 30));
}

constexpr double Threshold = 0.5;  // coverage below which a pixel is not lettering

// Lettering shades and outlines (see the top of the file).
constexpr int LetterFirst = 224, LetterLast = 255;
constexpr uint8_t GlyphOutline = 136;
constexpr uint8_t BannerOutline = 10;

// Shades a line of lettering into a slot: bevelled, lit from the upper left,
// brighter towards the top, in LetterFirst..LetterLast; every pixel next to
// the lettering (the eight neighbours) that is not lettering itself becomes
// the outline colour. Returns width x height bytes.
std::vector<uint8_t> RenderLettering(const TextLine& line, int w, int h, double top, double bottom,
                                     double bevel, uint8_t outline) {
  auto dist = [&](double x, double y) { return line.Distance(x, y); };
  const Light key{Normalize(Vec3{-0.5, -0.7, 0.5}), 0.55, 0.8, 16};
  const int ss = 4;
  Grid cover = Supersample(w, h, ss, [&](double x, double y) { return dist(x, y) < 0 ? 1.0 : 0.0; });
  Grid shade = Supersample(w, h, ss, [&](double x, double y) {
    Surface s = SurfaceAt(dist, x, y, bevel, 1.4, 0.15);
    if (s.d >= 0) return 0.0;
    double rel = Clamp01((bottom - y) / (bottom - top));  // 1 at the cap line
    double chrome = ChromeHorizon(s.n, 0.1, (rel - 0.5) * 0.8);
    return -0.10 + 0.30 * rel + 0.45 * chrome + Lit(s.n, key);
  });
  std::vector<uint8_t> px(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double c = cover.At(x, y);
      if (c < Threshold) continue;
      // The shade is summed over covered sub-samples only; edges darken a little.
      double v = shade.At(x, y) / c * (0.6 + 0.4 * c);
      px[static_cast<size_t>(y) * w + x] = RampIndex(Clamp01(v), LetterFirst, LetterLast, x, y, 0.0);
    }
  std::vector<uint8_t> out = px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (px[static_cast<size_t>(y) * w + x] != 0) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          int nx = x + dx, ny = y + dy;
          near = nx >= 0 && ny >= 0 && nx < w && ny < h && px[static_cast<size_t>(ny) * w + nx] != 0;
        }
      if (near) out[static_cast<size_t>(y) * w + x] = outline;
    }
  return out;
}

FontStyle SpriteStyle() {
  FontStyle st;
  st.weight = 12;
  st.radius = 15;
  return st;
}

std::vector<uint8_t> RenderGlyph(char c, int w, int h) {
  const FontStyle st = SpriteStyle();
  // One free row and column around the ink for the outline.
  const double cap = 20.0, top = 1.0, base = top + cap;
  Glyph g;
  if (!BuildGlyph(c, st, g)) return std::vector<uint8_t>(static_cast<size_t>(w) * h, 0);
  // Text advances by the width of slot 4: the ink is centred in that cell,
  // or as near its centre as a narrower slot allows.
  double inkW = g.width * cap / 100.0;
  double centre = std::min(BuiltInSpriteSizes[FirstGlyphSlot].width * 0.5, w - inkW * 0.5 - 1.75);
  double x = centre - inkW * 0.5;
  TextLine line = LayoutText(std::string(1, c), st, x, base, cap, 0);
  return RenderLettering(line, w, h, top, base, 2.2, GlyphOutline);
}

std::vector<uint8_t> RenderBanner(const std::string& text, int w, int h) {
  const FontStyle st = SpriteStyle();
  const double spacingMin = 14;
  double units = TextUnits(text, st, spacingMin);
  // Room for the outline at both ends.
  double cap = std::min(10.0, (w - 4) * 100.0 / units);
  // Spread the letters to fill the slot.
  int gaps = static_cast<int>(text.size()) - 1;
  double spacing = gaps > 0 ? ((w - 4) * 100.0 / cap - TextUnits(text, st, 0)) / gaps : 0;
  spacing = std::min(spacing, 60.0);
  double width = TextUnits(text, st, spacing) * cap / 100.0;
  double top = (h - cap) * 0.5;
  TextLine line = LayoutText(text, st, (w - width) * 0.5, top + cap, cap, spacing);
  return RenderLettering(line, w, h, top, top + cap, 1.2, BannerOutline);
}

}  // namespace
}  // namespace gen

void GenSprites(EntryList& out) {
  using namespace gen;
  std::vector<uint8_t> bank = {'S', 'P', 'R'};
  // The bank's own palette: the greeting part's, under which the font is
  // seen last.
  const Palette palette = GreetingPalette();
  bank.insert(bank.end(), palette.bytes, palette.bytes + 768);
  // Slots 1..32 have built-in sizes; every later slot is empty.
  for (int slot = 1; slot <= 32; ++slot) {
    const int w = BuiltInSpriteSizes[slot].width, h = BuiltInSpriteSizes[slot].height;
    std::vector<uint8_t> px;
    if (slot < FirstGlyphSlot)
      px = RenderBanner(Banners[slot - 1], w, h);
    else
      px = RenderGlyph(SlotCharacter(slot), w, h);
    bank.insert(bank.end(), px.begin(), px.end());
  }
  out.push_back({"TARVE.SPR", bank});
}
