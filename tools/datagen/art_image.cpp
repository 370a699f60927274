/*
 * Packs pictures into bytes, fills palette ramps, samples and blurs grids of values, and reduces a
 * colour image to a limited palette. Palette components are whole numbers from 0 to 63, and both
 * FillRamp and QuantizeMedianCut round and clamp to that range before writing. The two write only
 * their own span of entries, so one picture can combine several ramps with a quantized part if the
 * spans do not overlap. The functions share no state; results pass through the Picture or Grid
 * given or returned.
 */
#include "art_image.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gen {

// The palette starts at byte 3 and the pixels at byte 771, so a 320 x 200 picture takes 64771
// bytes. No width or height is stored, so a reader has to know the size.
std::vector<uint8_t> EncodeImg(const Picture& p) {
  std::vector<uint8_t> out(3 + 768 + p.pixels.size());
  out[0] = 'I';
  out[1] = 'M';
  out[2] = 'G';
  std::copy(p.palette, p.palette + 768, out.begin() + 3);
  std::copy(p.pixels.begin(), p.pixels.end(), out.begin() + 3 + 768);
  return out;
}

// Positions outside the stops take the nearest end colour, and an empty list gives black.
Rgb RampColour(const std::vector<RampStop>& stops, double pos) {
  if (stops.empty()) return {};
  if (pos <= stops.front().pos) return stops.front().c;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (pos <= stops[i].pos) {
      const RampStop& a = stops[i - 1];
      const RampStop& b = stops[i];
      // The earlier tests put pos above a.pos, so the divisor is positive even if two stops share
      // a position. Between stops at 0.20 with red 10 and 0.45 with red 26, position 0.325 gives t
      // = 0.5 and red 18.
      double t = (pos - a.pos) / (b.pos - a.pos);
      return {Lerp(a.c.r, b.c.r, t), Lerp(a.c.g, b.c.g, t), Lerp(a.c.b, b.c.b, t)};
    }
  }
  return stops.back().c;
}

void FillRamp(uint8_t* palette, int first, int last, const std::vector<RampStop>& stops) {
  for (int i = first; i <= last; ++i) {
    // A span of one entry takes the first stop instead of dividing by zero. Over 0..255, entry 51
    // lies at position 0.2.
    double pos = last > first ? static_cast<double>(i - first) / (last - first) : 0.0;
    Rgb c = RampColour(stops, pos);
    palette[3 * i + 0] = static_cast<uint8_t>(Clamp(RoundInt(c.r), 0, 63));
    palette[3 * i + 1] = static_cast<uint8_t>(Clamp(RoundInt(c.g), 0, 63));
    palette[3 * i + 2] = static_cast<uint8_t>(Clamp(RoundInt(c.b), 0, 63));
  }
}

// Whole coordinates return the stored value itself. Clamping comes first so that the cast rounds
// down and the indices stay inside; on the last column or row both neighbours are the same cell.
// The grid needs at least one pixel.
double Grid::Sample(double x, double y) const {
  x = Clampd(x, 0.0, w - 1.0);
  y = Clampd(y, 0.0, h - 1.0);
  int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  double fx = x - x0, fy = y - y0;
  return Lerp(Lerp(At(x0, y0), At(x1, y0), fx), Lerp(At(x0, y1), At(x1, y1), fx), fy);
}

// Blurs rows into tmp and then columns into out, which costs two short sums per pixel instead of a
// full square. Sigma must be above 0, since it divides the exponent; sigma 2 gives radius 6 and 13
// weights.
Grid Blur(const Grid& g, double sigma) {
  int r = static_cast<int>(std::ceil(sigma * 3.0));
  std::vector<double> k(2 * r + 1);
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[i + r] = Exp(-0.5 * i * i / (sigma * sigma));
  // Weights that sum to 1 keep flat areas at their level.
  for (double& v : k) v /= sum;
  Grid tmp(g.w, g.h), out(g.w, g.h);
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      double acc = 0;
      for (int i = -r; i <= r; ++i) acc += k[i + r] * g.At(std::clamp(x + i, 0, g.w - 1), y);
      tmp.At(x, y) = acc;
    }
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      double acc = 0;
      for (int i = -r; i <= r; ++i) acc += k[i + r] * tmp.At(x, std::clamp(y + i, 0, g.h - 1));
      out.At(x, y) = acc;
    }
  return out;
}

// The profile is a quarter circle, steep at the edge and level where it meets the top. At half the
// width the height is sqrt(0.75), about 0.87.
double BevelHeight(double inside, double width) {
  if (inside <= 0) return 0;
  if (inside >= width) return 1;
  double t = 1.0 - inside / width;  // 1 at the edge, 0 on the flat top
  return std::sqrt(1.0 - t * t);
}

namespace {

struct Box {
  std::array<int, 3> lo, hi;  // inclusive component ranges
  long count = 0;
};

}  // namespace

// Works on a histogram of 6-bit colours, so cost depends on the colour space more than on the
// pixel count. The image may not have more pixels than the picture, and first + colours may not
// exceed 256.
void QuantizeMedianCut(const std::vector<Rgb>& image, Picture& pic, int first, int colours) {
  const int bins = 64 * 64 * 64;
  std::vector<uint32_t> hist(bins, 0);
  std::vector<int> key(image.size());
  for (size_t i = 0; i < image.size(); ++i) {
    int r = Clamp(RoundInt(image[i].r), 0, 63), g = Clamp(RoundInt(image[i].g), 0, 63),
        b = Clamp(RoundInt(image[i].b), 0, 63);
    // Six bits per component make an index below 262144: (1, 2, 3) becomes 4096 + 128 + 3 = 4227.
    key[i] = (r << 12) | (g << 6) | b;
    ++hist[key[i]];
  }
  // Tightens a box to the colours really present and recounts its pixels. The splitting relies on
  // this: a zero span then means a single colour, and both end slabs of a longer side hold pixels.
  auto shrink = [&](Box& bx) {
    std::array<int, 3> lo{63, 63, 63}, hi{0, 0, 0};
    long n = 0;
    for (int r = bx.lo[0]; r <= bx.hi[0]; ++r)
      for (int g = bx.lo[1]; g <= bx.hi[1]; ++g)
        for (int b = bx.lo[2]; b <= bx.hi[2]; ++b) {
          uint32_t c = hist[(r << 12) | (g << 6) | b];
          if (!c) continue;
          n += c;
          lo = {std::min(lo[0], r), std::min(lo[1], g), std::min(lo[2], b)};
          hi = {std::max(hi[0], r), std::max(hi[1], g), std::max(hi[2], b)};
        }
    bx.count = n;
    if (n) {
      bx.lo = lo;
      bx.hi = hi;
    }
  };
  std::vector<Box> boxes(1);
  boxes[0].lo = {0, 0, 0};
  boxes[0].hi = {63, 63, 63};
  shrink(boxes[0]);
  while (static_cast<int>(boxes.size()) < colours) {
    // Split the box with the largest count x longest side (green weighs most).
    int best = -1;
    double score = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& bx = boxes[i];
      int span = std::max({(bx.hi[0] - bx.lo[0]) * 3, (bx.hi[1] - bx.lo[1]) * 4, (bx.hi[2] - bx.lo[2]) * 2});
      if (span == 0) continue;
      // The count enters by its square root, so wide, sparse boxes still get split: span 40 with
      // 100 pixels scores 400, while span 10 with 900 pixels scores 300.
      double sc = static_cast<double>(span) * std::sqrt(static_cast<double>(bx.count));
      if (sc > score) {
        score = sc;
        best = static_cast<int>(i);
      }
    }
    // No box can be split further, because the image has no more distinct colours or no pixels.
    // The palette then has fewer entries than requested.
    if (best < 0) break;
    Box bx = boxes[best];
    int spans[3] = {(bx.hi[0] - bx.lo[0]) * 3, (bx.hi[1] - bx.lo[1]) * 4, (bx.hi[2] - bx.lo[2]) * 2};
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (spans[a] > spans[axis]) axis = a;
    // Median along the axis.
    std::vector<long> slab(64, 0);
    for (int r = bx.lo[0]; r <= bx.hi[0]; ++r)
      for (int g = bx.lo[1]; g <= bx.hi[1]; ++g)
        for (int b = bx.lo[2]; b <= bx.hi[2]; ++b) {
          int c[3] = {r, g, b};
          slab[c[axis]] += hist[(r << 12) | (g << 6) | b];
        }
    long half = bx.count / 2, acc = 0;
    int cut = bx.lo[axis];
    // Stopping before the upper end keeps at least one slab for the second half, so neither half
    // is empty. With counts 2, 3 and 5 at values 10, 11 and 12, half is 5 and the cut falls at 11.
    for (int v = bx.lo[axis]; v < bx.hi[axis]; ++v) {
      acc += slab[v];
      cut = v;
      if (acc >= half) break;
    }
    Box a = bx, b = bx;
    a.hi[axis] = cut;
    b.lo[axis] = cut + 1;
    shrink(a);
    shrink(b);
    boxes[best] = a;
    boxes.push_back(b);
  }
  struct Entry {
    int r, g, b;
    double lum;
  };
  std::vector<Entry> entries;
  for (const Box& bx : boxes) {
    double sr = 0, sg = 0, sb = 0;
    double n = 0;
    for (int r = bx.lo[0]; r <= bx.hi[0]; ++r)
      for (int g = bx.lo[1]; g <= bx.hi[1]; ++g)
        for (int b = bx.lo[2]; b <= bx.hi[2]; ++b) {
          uint32_t c = hist[(r << 12) | (g << 6) | b];
          sr += static_cast<double>(c) * r;
          sg += static_cast<double>(c) * g;
          sb += static_cast<double>(c) * b;
          n += c;
        }
    if (n <= 0) continue;
    Entry e{Clamp(RoundInt(sr / n), 0, 63), Clamp(RoundInt(sg / n), 0, 63), Clamp(RoundInt(sb / n), 0, 63), 0};
    e.lum = 0.30 * e.r + 0.59 * e.g + 0.11 * e.b;
    entries.push_back(e);
  }
  // The tie-breaks on r, g and b fix the order of equally bright entries. Sorting has to precede
  // the lookup below, which stores positions in this order.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.lum != b.lum) return a.lum < b.lum;
    if (a.r != b.r) return a.r < b.r;
    if (a.g != b.g) return a.g < b.g;
    return a.b < b.b;
  });
  const int n = static_cast<int>(entries.size());
  for (int i = 0; i < n; ++i) {
    pic.palette[3 * (first + i)] = static_cast<uint8_t>(entries[i].r);
    pic.palette[3 * (first + i) + 1] = static_cast<uint8_t>(entries[i].g);
    pic.palette[3 * (first + i) + 2] = static_cast<uint8_t>(entries[i].b);
  }
  // Nearest entry per distinct colour, cached.
  std::vector<int16_t> lookup(bins, -1);
  for (size_t i = 0; i < image.size(); ++i) {
    int k = key[i];
    // Searches all entries, so a colour may go to the average of a neighbouring box if that is
    // closer. The weights 3, 4 and 2 match those used for splitting, and a tie keeps the darker,
    // lower index.
    if (lookup[k] < 0) {
      int r = k >> 12, g = (k >> 6) & 63, b = k & 63;
      int best = 0;
      long bestD = 1L << 40;
      for (int j = 0; j < n; ++j) {
        long dr = r - entries[j].r, dg = g - entries[j].g, db = b - entries[j].b;
        long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (d < bestD) {
          bestD = d;
          best = j;
        }
      }
      lookup[k] = static_cast<int16_t>(first + best);
    }
    pic.pixels[i] = static_cast<uint8_t>(lookup[k]);
  }
}

}  // namespace gen
