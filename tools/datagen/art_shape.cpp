/*
 * Builds shapes as a flat list of stroke pieces and measures how far a point lies from their
 * union. The builder methods only append to the list; arcs and cornered paths are first broken
 * down into the simple pieces the distance code can handle. A distance query takes the smallest
 * piece distance and then applies the band, so the band cuts everything, whenever it was set. The
 * bounds do not follow these changes by themselves: UpdateBounds has to run after the last one.
 * The polygon distance shares no state with the shapes.
 */
#include "art_shape.h"

#include <algorithm>
#include <cmath>

#include "gen_math.h"
#include "gen_vector.h"

namespace gen {

namespace {

// Positive when b lies counter-clockwise from a (y up).
inline double Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Signed distance of a box in local coordinates: dx, dy are the (signed)
// distances outside along the two axes.
inline double BoxDistance(double dx, double dy) {
  // Past a corner both distances count: 3 and 4 give 5. Inside, the nearer face wins: -3 and -1
  // give -1.
  if (dx > 0 || dy > 0) return Length(std::max(dx, 0.0), std::max(dy, 0.0));
  return std::max(dx, dy);
}

}  // namespace

double Prim::Distance(double x, double y) const {
  switch (kind) {
    case Segment: {
      double ex = b.x - a.x, ey = b.y - a.y;
      double len = Length(ex, ey);
      // A segment without length has no direction to divide out, so it becomes a dot of radius w
      // whatever its caps.
      if (len <= 0) return Length(x - a.x, y - a.y) - w;
      double tx = ex / len, ty = ey / len;
      double px = x - a.x, py = y - a.y;
      double s = px * tx + py * ty;
      double q = std::fabs(px * -ty + py * tx);
      if (s < 0 && cap0 == Cap::Round) return Length(px, py) - w;
      if (s > len && cap1 == Cap::Round) return Length(x - b.x, y - b.y) - w;
      // A round end adds no end face: along its side only the width counts.
      double s0 = cap0 == Cap::Square ? -w : 0.0;
      // Length 10, w 2, a point at s = 12, q = 1: a butt end gives 2, a square end moves the face
      // to 12 and gives 0.
      double s1 = cap1 == Cap::Square ? len + w : len;
      double along0 = cap0 == Cap::Round ? -1e9 : s0 - s;
      double along1 = cap1 == Cap::Round ? -1e9 : s - s1;
      return BoxDistance(std::max(along0, along1), q - w);
    }
    case Arc: {
      Vec2 v{x - a.x, y - a.y};
      // The two signs enclose the sector only for arcs under 180 degrees. Outside it the nearer
      // end point counts, which makes the arc's ends round.
      if (Cross(u0, v) >= 0 && Cross(v, u1) >= 0) return std::fabs(Length(v.x, v.y) - r) - w;
      double d0 = Length(v.x - u0.x * r, v.y - u0.y * r);
      double d1 = Length(v.x - u1.x * r, v.y - u1.y * r);
      return std::min(d0, d1) - w;
    }
    case Disc:
      return Length(x - a.x, y - a.y) - r;
  }
  return 1e9;
}

void Shape::Segment(Vec2 a, Vec2 b, double w, Cap c0, Cap c1) {
  Prim p;
  p.kind = Prim::Segment;
  p.a = a;
  p.b = b;
  p.w = w;
  p.cap0 = c0;
  p.cap1 = c1;
  prims.push_back(p);
}

void Shape::Disc(Vec2 c, double r) {
  Prim p;
  p.kind = Prim::Disc;
  p.a = c;
  p.r = r;
  prims.push_back(p);
}

void Shape::ArcDeg(Vec2 c, double r, double a0, double a1, double w) {
  // The small offset keeps rounding from adding a piece: 270 degrees give 3, while 300 give 4 of
  // 75 each.
  int pieces = static_cast<int>(std::ceil((a1 - a0) / 90.0 - 1e-9));
  if (pieces < 1) pieces = 1;
  for (int i = 0; i < pieces; ++i) {
    double s = (a0 + (a1 - a0) * i / pieces) * Pi / 180.0;
    double e = (a0 + (a1 - a0) * (i + 1) / pieces) * Pi / 180.0;
    Prim p;
    p.kind = Prim::Arc;
    p.a = c;
    p.r = r;
    p.w = w;
    p.u0 = {Cos(s), Sin(s)};
    p.u1 = {Cos(e), Sin(e)};
    prims.push_back(p);
  }
}

// Corners are handled first, each trimming the two segments that meet there; the segments are
// added once their final ends are known.
void Shape::Path(const std::vector<Vec2>& pts, const std::vector<double>& radius, double w,
                 bool closed, Cap c0, Cap c1) {
  const int n = static_cast<int>(pts.size());
  if (n < 2) return;
  auto rad = [&](int i) { return i < static_cast<int>(radius.size()) ? radius[i] : 0.0; };
  // Where each segment starts and ends after the fillets are cut off.
  std::vector<Vec2> segStart(n), segEnd(n);
  // Inner ends meet a fillet or the next stroke: round ends leave no seam.
  std::vector<Cap> capStart(n, Cap::Round), capEnd(n, Cap::Round);
  const int segs = closed ? n : n - 1;
  for (int i = 0; i < segs; ++i) {
    segStart[i] = pts[i];
    segEnd[i] = pts[(i + 1) % n];
  }
  if (!closed) {
    capStart[0] = c0;
    capEnd[segs - 1] = c1;
  }
  std::vector<Prim> arcs;
  for (int i = 0; i < n; ++i) {
    if (!closed && (i == 0 || i == n - 1)) continue;
    Vec2 p0 = pts[(i + n - 1) % n], p = pts[i], p1 = pts[(i + 1) % n];
    double lin = Length(p.x - p0.x, p.y - p0.y), lout = Length(p1.x - p.x, p1.y - p.y);
    // A repeated point gives no direction; the round inner ends already cover such a corner.
    if (lin <= 0 || lout <= 0) continue;
    Vec2 din{(p.x - p0.x) / lin, (p.y - p0.y) / lin};
    Vec2 dout{(p1.x - p.x) / lout, (p1.y - p.y) / lout};
    double cr = Cross(din, dout), dt = din.x * dout.x + din.y * dout.y;
    double r = rad(i);
    if (r < 0) {  // a square join: both strokes run on by half their width
      capEnd[(i + n - 1) % n] = Cap::Square;
      capStart[i] = Cap::Square;
      continue;
    }
    // Going straight on or turning right back leaves no fillet to fit, whatever radius was asked
    // for.
    if (r == 0 || std::fabs(cr) < 1e-9) {
      Prim j;  // a round join
      j.kind = Prim::Disc;
      j.a = p;
      j.r = w;
      arcs.push_back(j);
      continue;
    }
    // Tangent of half the turning angle, 1 for a right angle, so there the cut equals the radius.
    double tanHalf = std::fabs(cr) / (1.0 + dt);
    double tl = r * tanHalf;
    // Half the shorter leg at most, so fillets at both ends of a segment cannot overlap. Radius 10
    // at a right angle with legs 12 and 30 shrinks to 6.
    double limit = std::min(lin, lout) * 0.5;
    if (tl > limit) {
      tl = limit;
      r = tl / tanHalf;
    }
    Vec2 t1{p.x - din.x * tl, p.y - din.y * tl};
    Vec2 t2{p.x + dout.x * tl, p.y + dout.y * tl};
    // Points to the inner side of the turn, where the fillet's centre lies.
    Vec2 nrm = cr > 0 ? Vec2{-din.y, din.x} : Vec2{din.y, -din.x};
    Vec2 c{t1.x + nrm.x * r, t1.y + nrm.y * r};
    Vec2 u0{(t1.x - c.x) / r, (t1.y - c.y) / r}, u1{(t2.x - c.x) / r, (t2.y - c.y) / r};
    Prim a;
    a.kind = Prim::Arc;
    a.a = c;
    a.r = r;
    a.w = w;
    // Prim needs u0 to u1 counter-clockwise, so a clockwise turn swaps them.
    if (cr > 0) {
      a.u0 = u0;
      a.u1 = u1;
    } else {
      a.u0 = u1;
      a.u1 = u0;
    }
    arcs.push_back(a);
    int before = (i + n - 1) % n;  // segment ending at this corner
    segEnd[before] = t1;
    segStart[i] = t2;
  }
  for (int i = 0; i < segs; ++i) Segment(segStart[i], segEnd[i], w, capStart[i], capEnd[i]);
  prims.insert(prims.end(), arcs.begin(), arcs.end());
}

void Shape::Band(double lo, double hi) {
  banded = true;
  bandLo = lo;
  bandHi = hi;
}

// The unit vectors are directions and stay as they are; the band of s is not taken over. s must be
// another shape, as prims grows during the loop.
void Shape::Append(const Shape& s, double dx, double dy) {
  for (Prim p : s.prims) {
    p.a.x += dx;
    p.a.y += dy;
    p.b.x += dx;
    p.b.y += dy;
    prims.push_back(p);
  }
}

// Without prims the minimums stay above the maximums.
void Shape::UpdateBounds() {
  minX = minY = 1e9;
  maxX = maxY = -1e9;
  auto grow = [&](double x0, double y0, double x1, double y1) {
    minX = std::min(minX, x0);
    minY = std::min(minY, y0);
    maxX = std::max(maxX, x1);
    maxY = std::max(maxY, y1);
  };
  for (const Prim& p : prims) {
    switch (p.kind) {
      case Prim::Segment: {
        // The corner of a square end reaches 1.42 w along an axis on a diagonal stroke, so 1.5 w
        // covers every cap.
        double e = p.w * 1.5;
        grow(std::min(p.a.x, p.b.x) - e, std::min(p.a.y, p.b.y) - e, std::max(p.a.x, p.b.x) + e,
             std::max(p.a.y, p.b.y) + e);
        break;
      }
      case Prim::Arc: {
        // Takes the whole circle, so the box can be larger than a short arc.
        double e = p.r + p.w;
        grow(p.a.x - e, p.a.y - e, p.a.x + e, p.a.y + e);
        break;
      }
      case Prim::Disc:
        grow(p.a.x - p.r, p.a.y - p.r, p.a.x + p.r, p.a.y + p.r);
        break;
    }
  }
  if (banded) {
    minY = std::max(minY, bandLo);
    maxY = std::min(maxY, bandHi);
  }
}

double Shape::Distance(double x, double y) const {
  double d = 1e9;
  for (const Prim& p : prims) d = std::min(d, p.Distance(x, y));
  if (banded) {
    // Outside both the strokes and the band the two distances are taken as
    // perpendicular, which keeps the corners of the cut round from outside.
    double db = std::max(bandLo - y, y - bandHi);
    d = (d > 0 && db > 0) ? Length(d, db) : std::max(d, db);
  }
  return d;
}

double PolygonDistance(const std::vector<Vec2>& pts, double x, double y) {
  const size_t n = pts.size();
  if (n < 3) return 1e9;
  double best = 1e18;
  bool inside = false;
  // j trails i and starts at the last point, which brings in the closing edge.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2& a = pts[j];
    const Vec2& b = pts[i];
    double ex = b.x - a.x, ey = b.y - a.y, px = x - a.x, py = y - a.y;
    double len2 = ex * ex + ey * ey;
    double t = len2 > 0 ? Clamp01((px * ex + py * ey) / len2) : 0.0;
    double dx = px - ex * t, dy = py - ey * t;
    best = std::min(best, dx * dx + dy * dy);
    // Counts edges crossed to the right of the point. The uneven comparison counts a shared corner
    // once and skips level edges, so ey is not zero in the division.
    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey) inside = !inside;
  }
  double d = std::sqrt(best);
  return inside ? -d : d;
}

}  // namespace gen
