// The house letter shapes: a bold, extended, rounded-square face built from
// strokes. Glyph units: baseline at y = 0, cap height 100, y up. One family
// serves the big logos, the credit lettering, the banners and the sprite font.
#pragma once
#include <string>
#include <vector>

#include "art_shape.h"

namespace gen {

struct FontStyle {
  double weight = 11.0;  // half stroke width in glyph units
  double radius = 15.0;  // centre-line radius of the rounded corners
};

struct Glyph {
  Shape shape;         // banded to the cap height (Q reaches below the baseline)
  double width = 0;    // ink width in glyph units
};

// False for characters the face does not have (they are left blank).
bool BuildGlyph(char c, const FontStyle& style, Glyph& out);

// A line of text placed on the picture: pixel coordinates, y down.
struct PlacedGlyph {
  Glyph glyph;
  double ox = 0, oy = 0;  // pixel position of the glyph's baseline-left corner
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixel bounds of the ink
};

struct TextLine {
  std::vector<PlacedGlyph> glyphs;
  double scale = 1;   // pixels per glyph unit
  double shear = 0;   // italic slant: x offset per unit of height
  double width = 0;   // pixel width of the ink run
  // Signed pixel distance to the lettering (negative inside).
  double Distance(double x, double y) const;
  void Bounds(double& x0, double& y0, double& x1, double& y1) const;
};

// Width in glyph units of the text (sum of ink widths and spacing).
double TextUnits(const std::string& text, const FontStyle& style, double spacing);

// Lays out the text with its baseline at y, starting at x, cap height in pixels.
// spacing is in glyph units between glyphs (a space is 40 units plus spacing).
TextLine LayoutText(const std::string& text, const FontStyle& style, double x, double baseline,
                    double capPixels, double spacing, double shear = 0);
// As LayoutText, horizontally centred on cx.
TextLine LayoutCentred(const std::string& text, const FontStyle& style, double cx, double baseline,
                       double capPixels, double spacing, double shear = 0);

}  // namespace gen
