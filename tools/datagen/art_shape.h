// Vector shapes as signed distance fields: strokes (straight segments with
// butt, square or round ends, circular arcs, discs) united into a shape and
// optionally cut by a horizontal band. Negative distances are inside.
// Coordinates: x to the right, y up.
#pragma once
#include <vector>

namespace gen {

struct Vec2 {
  double x = 0, y = 0;
};

enum class Cap { Butt, Square, Round };

struct Prim {
  enum Kind { Segment, Arc, Disc } kind = Segment;
  Vec2 a, b;      // segment ends; arc and disc: a is the centre
  Vec2 u0, u1;    // arc: unit vectors from the centre, counter-clockwise u0 -> u1 (< 180 degrees)
  double r = 0;   // arc and disc radius
  double w = 0;   // half stroke width (segments, arcs)
  Cap cap0 = Cap::Round, cap1 = Cap::Round;
  double Distance(double x, double y) const;
};

struct Shape {
  std::vector<Prim> prims;
  bool banded = false;
  double bandLo = 0, bandHi = 0;  // kept part: bandLo <= y <= bandHi
  double minX = 0, minY = 0, maxX = 0, maxY = 0;  // bounds of the ink (after UpdateBounds)

  void Segment(Vec2 a, Vec2 b, double w, Cap c0 = Cap::Butt, Cap c1 = Cap::Butt);
  void Disc(Vec2 c, double r);
  // Arc from angle a0 to a1 (degrees, counter-clockwise, a1 > a0); split as needed.
  void ArcDeg(Vec2 c, double r, double a0, double a1, double w);
  // A polyline through the points with each interior corner rounded by the
  // given centre-line radius (0: a round join, negative: a square join); closed
  // paths treat every point as a corner.
  void Path(const std::vector<Vec2>& pts, const std::vector<double>& radius, double w, bool closed,
            Cap c0 = Cap::Butt, Cap c1 = Cap::Butt);
  void Band(double lo, double hi);
  void Append(const Shape& s, double dx, double dy);  // the prims of s moved by (dx, dy)
  void UpdateBounds();
  double Distance(double x, double y) const;
};

// Signed distance to a filled polygon (any winding, even-odd inside test).
double PolygonDistance(const std::vector<Vec2>& pts, double x, double y);

}  // namespace gen
