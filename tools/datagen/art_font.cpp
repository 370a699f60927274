/*
 * Builds capitals, digits and a few marks from thick strokes, sets them along a baseline and
 * measures how far a pixel lies from the lettering. BuildGlyph is the base: TextUnits and
 * LayoutText both call it for each character that is not a space and advance by the same widths
 * and gaps, so LayoutCentred can take the line's width from the first to find the start for the
 * second. Glyph space has y up and pixel space has y down. LayoutText scales, flips and slants the
 * ink boxes into pixels, and TextLine::Distance undoes that placement to query each shape in its
 * own units.
 */
#include "art_font.h"

#include <algorithm>
#include <cmath>

namespace gen {

namespace {

// Two results are special: 0 stands for a single stem, which BuildGlyph widens to twice the stroke
// weight, and -1 means the face lacks the character. Lower case letters have no entry, so they end
// up as blanks. A character added here also needs a case in BuildGlyph, which otherwise returns
// false after clearing its output.
double GlyphWidth(char c) {
  switch (c) {
    case 'A': return 86;
    case 'B': return 78;
    case 'C': return 76;
    case 'D': return 80;
    case 'E': return 68;
    case 'F': return 66;
    case 'G': return 80;
    case 'H': return 80;
    case 'I': return 0;  // 2 x weight
    case 'J': return 66;
    case 'K': return 80;
    case 'L': return 64;
    case 'M': return 98;
    case 'N': return 82;
    case 'O': return 84;
    case 'P': return 76;
    case 'Q': return 84;
    case 'R': return 80;
    case 'S': return 76;
    case 'T': return 76;
    case 'U': return 80;
    case 'V': return 86;
    case 'W': return 118;
    case 'X': return 84;
    case 'Y': return 84;
    case 'Z': return 74;
    case '0': return 76;
    case '1': return 44;
    case '4': return 78;
    case '2': case '3': case '5': case '6': case '7': case '8': case '9': return 72;
    case '.': return 0;
    case '-': return 44;
    case '!': return 0;
    case '\'': return 0;
    case ':': return 0;
    case '&': return 86;
    default: return -1;
  }
}

}  // namespace

// Draws the character as strokes around centre lines and leaves the output untouched when the
// width table has no entry. The stroke weight moves the centre lines but not the tabled widths, so
// a heavier style fills the same advance with narrower openings.
bool BuildGlyph(char c, const FontStyle& style, Glyph& out) {
  const double w = style.weight, rc = style.radius;
  double W = GlyphWidth(c);
  if (W < 0) return false;
  if (W == 0) W = 2 * w;  // one stem
  out = Glyph{};
  out.width = W;
  Shape& s = out.shape;
  // Centre lines sit one half stroke inside the ink box, so the strokes' outer edges land on its
  // sides. For H at weight 11 the width is 80, which gives l = 11, r = 69, b = 11 and t = 89.
  const double l = w, r = W - w, b = w, t = 100 - w, m = 50, e = w + 8;
  // Strokes that should end flat at the baseline or cap height run past it, to -19 and 119 at
  // weight 11, and the band trims them. Slanted legs need this most, because their own ends would
  // be cut square to the slant.
  const double lo = -e, hi = 100 + e;
  using V = Vec2;
  auto stemL = [&] { s.Segment({l, lo}, {l, hi}, w); };
  auto stemR = [&] { s.Segment({r, lo}, {r, hi}, w); };
  s.Band(0, 100);
  switch (c) {
    case 'A': {
      double aL = W * 0.34, aR = W * 0.66, x0 = w * 0.9, x1 = W - w * 0.9;
      // Run the legs on below the baseline along their own direction.
      double dxL = (aL - x0) / t, dxR = (x1 - aR) / t;
      // The second list holds one corner radius per point, with 0 at the two open ends. At weight
      // 11 the left leg leans 19.34 units over a height of 89, so continuing it 19 units below the
      // baseline moves its foot from x = 9.9 to about 5.8.
      s.Path({{x0 - dxL * e, lo}, {aL, t}, {aR, t}, {x1 + dxR * e, lo}}, {0, rc * 0.7, rc * 0.7, 0},
             w, false);
      // The crossbar ends are interpolated on the leg centre lines at height 36, so they stay
      // hidden inside the legs at any weight. At weight 11 the left end is at about x = 17.7.
      double yb = 36, xl = x0 + (aL - x0) * yb / t, xr = x1 - (x1 - aR) * yb / t;
      s.Segment({xl, yb}, {xr, yb}, w * 0.9);
      break;
    }
    case 'B':
      stemL();
      // Both bowls share the bar at m + 2, and the upper one is 4 units narrower on the right.
      // Changing that height in one path alone would split the bar in two.
      s.Path({{l, t}, {r - 4, t}, {r - 4, m + 2}, {l, m + 2}}, {0, rc * 0.9, rc * 0.9, 0}, w, false);
      s.Path({{l, m + 2}, {r, m + 2}, {r, b}, {l, b}}, {0, rc, rc, 0}, w, false);
      break;
    case 'C':
      s.Path({{W, t}, {l, t}, {l, b}, {W, b}}, {0, rc * 1.2, rc * 1.2, 0}, w, false);
      break;
    case 'D':
      stemL();
      s.Path({{l, t}, {r, t}, {r, b}, {l, b}}, {0, rc * 1.5, rc * 1.5, 0}, w, false);
      break;
    case 'E':
      stemL();
      s.Segment({l, t}, {W, t}, w);
      s.Segment({l, m}, {W - 6, m}, w);
      s.Segment({l, b}, {W, b}, w);
      break;
    case 'F':
      stemL();
      s.Segment({l, t}, {W, t}, w);
      s.Segment({l, m - 2}, {W - 8, m - 2}, w);
      break;
    case 'G': {
      double gm = m - 4;
      s.Path({{W, t}, {l, t}, {l, b}, {r, b}, {r, gm}}, {0, rc * 1.2, rc * 1.2, rc * 1.0, 0}, w, false,
             Cap::Butt, Cap::Square);
      s.Segment({W, gm}, {W * 0.5, gm}, w);
      break;
    }
    case 'H':
      stemL();
      stemR();
      s.Segment({l, m}, {r, m}, w);
      break;
    case 'I':
      stemL();
      break;
    case 'J':
      s.Path({{r, hi}, {r, b}, {l, b}, {l, 36}}, {0, rc * 1.2, rc * 1.2, 0}, w, false);
      break;
    case 'K': {
      stemL();
      V j{l + 2, 40}, tr{W + 6, hi};
      s.Segment(j, tr, w * 1.02, Cap::Round, Cap::Butt);
      double k = 0.36;
      // The lower leg starts on the centre line of the arm, 36 percent of the way up. At weight 11
      // the arm runs from (13, 40) to (86, 119), which puts the joint near (39.3, 68.4).
      V on{j.x + (tr.x - j.x) * k, j.y + (tr.y - j.y) * k};
      s.Segment(on, {W + 8, lo}, w * 1.02, Cap::Round, Cap::Butt);
      break;
    }
    case 'L':
      stemL();
      s.Segment({l, b}, {W, b}, w);
      break;
    case 'M':
      s.Path({{l, lo}, {l, t}, {W * 0.5, 24}, {r, t}, {r, lo}}, {0, rc * 0.3, rc * 0.2, rc * 0.3, 0}, w,
             false);
      break;
    case 'N':
      s.Path({{l, lo}, {l, t}, {r, b}, {r, hi}}, {0, rc * 0.3, rc * 0.3, 0}, w, false);
      break;
    case 'O':
      s.Path({{l, b}, {l, t}, {r, t}, {r, b}}, {rc * 1.3, rc * 1.3, rc * 1.3, rc * 1.3}, w, true);
      break;
    case 'P':
      stemL();
      s.Path({{l, t}, {r, t}, {r, m - 6}, {l, m - 6}}, {0, rc, rc, 0}, w, false);
      break;
    case 'Q':
      s.Path({{l, b}, {l, t}, {r, t}, {r, b}}, {rc * 1.3, rc * 1.3, rc * 1.3, rc * 1.3}, w, true);
      s.Segment({W * 0.56, 30}, {W + 4, -16}, w * 0.95, Cap::Round, Cap::Butt);
      // Lowers the bottom limit from 0 to -9 so that the tail shows below the baseline. The tail's
      // centre line goes on to -16, so it is still cut flat.
      s.Band(-9, 100);
      break;
    case 'R':
      stemL();
      s.Path({{l, t}, {r, t}, {r, m - 4}, {l, m - 4}}, {0, rc, rc, 0}, w, false);
      s.Segment({W * 0.46, m - 4}, {W + 4, lo}, w, Cap::Round, Cap::Butt);
      break;
    case 'S':
      s.Path({{W, t}, {l, t}, {l, m + 1}, {r, m + 1}, {r, b}, {0, b}},
             {0, rc * 1.1, rc * 0.8, rc * 0.8, rc * 1.1, 0}, w, false);
      break;
    case 'T':
      s.Segment({0, t}, {W, t}, w);
      s.Segment({W * 0.5, lo}, {W * 0.5, t}, w);
      break;
    case 'U':
      s.Path({{l, hi}, {l, b}, {r, b}, {r, hi}}, {0, rc * 1.3, rc * 1.3, 0}, w, false);
      break;
    case 'V': {
      // The point runs on below the baseline, which cuts it flat.
      double dx = (W * 0.5 - l) / (t - b);
      // dx is the sideways run per unit of height, used to carry the arms above the cap line
      // without changing their lean, apart from a 2 unit inset. At weight 11 it is 32 / 78, about
      // 0.41, which puts the left end near x = 0.7.
      s.Path({{l - dx * (hi - t) + 2, hi}, {W * 0.5, b * 0.2}, {r + dx * (hi - t) - 2, hi}}, {0, rc * 0.35, 0},
             w, false);
      break;
    }
    case 'W':
      s.Path({{l - 3, hi}, {W * 0.27, b * 0.2}, {W * 0.5, 74}, {W * 0.73, b * 0.2}, {r + 3, hi}},
             {0, rc * 0.3, rc * 0.3, rc * 0.3, 0}, w, false);
      break;
    case 'X':
      s.Segment({l - 6, lo}, {r + 6, hi}, w * 1.04);
      s.Segment({l - 6, hi}, {r + 6, lo}, w * 1.04);
      break;
    case 'Y':
      s.Path({{l - 6, hi}, {W * 0.5, 46}, {r + 6, hi}}, {0, rc * 0.3, 0}, w, false);
      s.Segment({W * 0.5, lo}, {W * 0.5, 46}, w);
      break;
    case 'Z':
      s.Path({{0, t}, {r, t}, {l, b}, {W, b}}, {0, rc * 0.3, rc * 0.3, 0}, w, false);
      break;
    case '0':
      s.Path({{l, b}, {l, t}, {r, t}, {r, b}}, {rc * 1.3, rc * 1.3, rc * 1.3, rc * 1.3}, w, true);
      s.Segment({l + 2, b + 10}, {r - 2, t - 10}, w * 0.7);
      break;
    case '1':
      s.Segment({r, lo}, {r, hi}, w);
      s.Segment({r, t}, {w * 0.4, t - 30}, w, Cap::Butt, Cap::Butt);
      break;
    case '2':
      s.Path({{0, t}, {r, t}, {r, m + 1}, {l, m + 1}, {l, b}, {W, b}}, {0, rc, rc * 0.8, rc * 0.8, -1, 0}, w,
             false);
      break;
    case '3':
      s.Path({{0, t}, {r, t}, {r, b}, {0, b}}, {0, rc * 1.1, rc * 1.1, 0}, w, false);
      s.Segment({W * 0.3, m + 1}, {r, m + 1}, w);
      break;
    case '4': {
      double xs = W * 0.68, yb = 34;
      s.Path({{l, hi}, {l, yb}, {W, yb}}, {0, -1, 0}, w, false);
      s.Segment({xs, lo}, {xs, 64}, w);
      break;
    }
    case '5':
      s.Path({{W, t}, {l, t}, {l, m + 3}, {r, m + 3}, {r, b}, {0, b}}, {0, -1, -1, rc, rc, 0}, w, false);
      break;
    case '6':
      // An open path that closes its own bowl: the last point returns to the left stem at m + 3.
      // The 9 does the same against its right stem at m - 3.
      s.Path({{W - 2, t}, {l, t}, {l, b}, {r, b}, {r, m + 3}, {l, m + 3}}, {0, rc, rc, rc, rc * 0.8, 0}, w,
             false);
      break;
    case '7':
      s.Path({{0, t}, {r, t}, {W * 0.36, lo}}, {0, rc * 0.3, 0}, w, false);
      break;
    case '8':
      s.Path({{l, b}, {l, m + 2}, {r, m + 2}, {r, b}}, {rc, rc * 0.6, rc * 0.6, rc}, w, true);
      s.Path({{l + 4, m + 2}, {l + 4, t}, {r - 4, t}, {r - 4, m + 2}}, {rc * 0.6, rc, rc, rc * 0.6}, w, true);
      break;
    case '9':
      s.Path({{2, b}, {r, b}, {r, t}, {l, t}, {l, m - 3}, {r, m - 3}}, {0, rc, rc, rc, rc * 0.8, 0}, w,
             false);
      break;
    case '.':
      s.Segment({l, 0}, {l, 2 * w}, w);
      break;
    case ':':
      s.Segment({l, 0}, {l, 2 * w}, w);
      s.Segment({l, 60 - 2 * w}, {l, 60}, w);
      break;
    case '!':
      s.Segment({l, 0}, {l, 2 * w}, w);
      // The stem starts above the dot by a gap that grows with the weight. At weight 11 the dot's
      // segment ends at 22 and the stem's starts at 39.
      s.Segment({l, 3 * w + 6}, {l, hi}, w);
      break;
    case '\'':
      s.Segment({l, 66}, {l, hi}, w);
      break;
    case '-':
      s.Segment({0, m - 6}, {W, m - 6}, w * 0.9);
      break;
    case '&':
      // An "E" turned into a ligature sign: three bars and a stem, slanted leg.
      s.Path({{W * 0.62, t}, {l + 2, t}, {l + 2, m + 2}, {W * 0.7, m + 2}}, {0, rc, rc, 0}, w, false);
      s.Path({{l, m + 2}, {l, b}, {r, b}, {r, 46}}, {rc, rc, rc, 0}, w, false, Cap::Butt, Cap::Square);
      s.Segment({W * 0.55, m + 2}, {W, m + 2}, w * 0.9);
      break;
    default:
      return false;
  }
  // Must follow the last stroke, because LayoutText derives its pixel boxes from these bounds.
  s.UpdateBounds();
  return true;
}

// Has to advance exactly as LayoutText does, or centred text would drift. Spacing goes between
// characters, including around blanks: with spacing 10, "AT" is 86 + 10 + 76 = 172 units and "A T"
// is 222. Empty text gives 0.
double TextUnits(const std::string& text, const FontStyle& style, double spacing) {
  double units = 0;
  bool first = true;
  for (char c : text) {
    if (!first) units += spacing;
    first = false;
    Glyph g;
    if (c == ' ' || !BuildGlyph(c, style, g))
      units += 40;
    else
      units += g.width;
  }
  return units;
}

TextLine LayoutText(const std::string& text, const FontStyle& style, double x, double baseline,
                    double capPixels, double spacing, double shear) {
  TextLine line;
  line.scale = capPixels / 100.0;
  line.shear = shear;
  const double s = line.scale;
  double pen = 0;
  bool first = true;
  for (char c : text) {
    if (!first) pen += spacing;
    first = false;
    PlacedGlyph pg;
    if (c == ' ' || !BuildGlyph(c, style, pg.glyph)) {
      pen += 40;
      continue;
    }
    // The pen counts glyph units and is scaled only here. Blanks move it but add no entry to the
    // line, so glyphs can hold fewer items than the text has characters.
    pg.ox = x + pen * s;
    pg.oy = baseline;
    const Shape& sh = pg.glyph.shape;
    // Pixel bounds of the ink (with the slant), one pixel of margin.
    double sx0 = std::min(sh.minY * shear, sh.maxY * shear), sx1 = std::max(sh.minY * shear, sh.maxY * shear);
    // A slant shifts ink by its height times shear, so the extremes lie at the bottom or top of
    // the shape. Ink from 0 to 100 with shear 0.2 shifts by 0 to 20 units; taking min and max also
    // covers a backward slant.
    pg.x0 = pg.ox + (sh.minX + sx0) * s - 1;
    pg.x1 = pg.ox + (sh.maxX + sx1) * s + 1;
    pg.y0 = baseline - sh.maxY * s - 1;
    pg.y1 = baseline - sh.minY * s + 1;
    pen += pg.glyph.width;
    line.glyphs.push_back(std::move(pg));
  }
  line.width = pen * s;
  return line;
}

TextLine LayoutCentred(const std::string& text, const FontStyle& style, double cx, double baseline,
                       double capPixels, double spacing, double shear) {
  double width = TextUnits(text, style, spacing) * capPixels / 100.0;
  // The slant moves the visual centre by half the slant of the cap height.
  double x = cx - width * 0.5 - shear * capPixels * 0.5;
  // With a cap height of 40 and shear 0.2 the top moves 8 pixels and the middle 4, so the start
  // moves 4 pixels left.
  return LayoutText(text, style, x, baseline, capPixels, spacing, shear);
}

// Takes the minimum over the glyphs and uses their boxes to avoid costly shape queries. A line
// without glyphs returns 1e9.
double TextLine::Distance(double x, double y) const {
  double best = 1e9;
  for (const PlacedGlyph& g : glyphs) {
    // Outside the box the distance to the box is a lower bound.
    double bx = std::max({g.x0 - x, x - g.x1, 0.0}), by = std::max({g.y0 - y, y - g.y1, 0.0});
    double lower = std::sqrt(bx * bx + by * by);
    if (lower >= best) continue;
    if (lower > 48) {  // far away the distance to the box serves
      best = lower;
      continue;
    }
    double gy = (g.oy - y) / scale;
    // Inverts the placement: height first, since the slant to remove depends on it, then x in
    // upright glyph units.
    double gx = (x - g.ox) / scale - gy * shear;
    double d = g.glyph.shape.Distance(gx, gy) * scale;
    // With a slant, a distance measured in upright space only approximates the pixel distance, so
    // outside the box it is not allowed to fall below the known bound.
    if (lower > 0) d = std::max(d, lower);
    best = std::min(best, d);
  }
  return best;
}

// Takes off the one pixel margin that LayoutText added. A line without glyphs leaves the limits
// reversed, x0 = 1e9 and x1 = -1e9, so callers must expect that.
void TextLine::Bounds(double& x0, double& y0, double& x1, double& y1) const {
  x0 = y0 = 1e9;
  x1 = y1 = -1e9;
  for (const PlacedGlyph& g : glyphs) {
    x0 = std::min(x0, g.x0 + 1);
    y0 = std::min(y0, g.y0 + 1);
    x1 = std::max(x1, g.x1 - 1);
    y1 = std::max(y1, g.y1 - 1);
  }
}

}  // namespace gen
