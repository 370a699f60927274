/*
 * Works out from the renderer's projected corners where a mesh's pixels should be, then checks a
 * 320 by 200 picture at those places. A footprint reads the mesh's tables, so it is taken while
 * the mesh is being added; the tap later matches footprints to frames by position in the run's
 * list. The counting functions apply a colour test to points or boxes of a kept picture, and the
 * expectations compare those counts with a share or a minimum.
 */
#include "support/picture_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine3d/object.h"
#include "video/screen.h"

namespace {

// The cast turns a negative coordinate into a large one (-1 becomes 65535), so one comparison
// covers both sides of the screen.
bool Outside(int16_t v, uint16_t limit) { return static_cast<uint16_t>(v) > limit; }

// The faces the renderer lists: every corner in its depth range, some corner
// on the screen in each direction, not flat, turned towards the camera.
bool Listed(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3) {
  // A corner out of the depth range carries a marker in sx instead of a coordinate, so this comes
  // before sx is used as a position.
  if (v1.sx == OutsideDepth || v2.sx == OutsideDepth || v3.sx == OutsideDepth) return false;
  // Corners at x = -10, 330 and 400 drop the face although it spans the screen: one corner has to
  // lie within 0..319.
  if (Outside(v1.sx, 319) && Outside(v2.sx, 319) && Outside(v3.sx, 319)) return false;
  if (Outside(v1.sy, 199) && Outside(v2.sy, 199) && Outside(v3.sy, 199)) return false;
  if (v1.sy == v2.sy && v2.sy == v3.sy) return false;
  const int32_t ax = v2.sx - v1.sx, ay = v2.sy - v1.sy;
  const int32_t bx = v3.sx - v1.sx, by = v3.sy - v1.sy;
  // The winding test: corners (0,0), (0,10), (10,0) give 0 < 100 and are listed, the opposite
  // order is not. Three corners in a line give equal products and are dropped too.
  return ax * by < ay * bx;
}

}  // namespace

Footprint FootprintOf(const MeshAddedRecord& r) {
  Footprint out;
  out.r = r;
  ScreenBox& b = out.bounds;
  // Starts inside out, so the first listed face sets all four sides; with no listed face right
  // stays below left, which Holds and CountIn treat as empty.
  b = ScreenBox{320, 200, -1, -1};
  const Mesh& m = *r.mesh;
  if (r.drawMode >= DrawingModeCount || m.screenVerts == nullptr) return out;
  for (uint32_t i = 0; i < m.faceCount; ++i) {
    const MeshFace& face = m.faces[i];
    const ScreenVertex& v1 = m.screenVerts[face.a];
    const ScreenVertex& v2 = m.screenVerts[face.b];
    const ScreenVertex& v3 = m.screenVerts[face.c];
    if (!Listed(v1, v2, v3)) continue;
    for (const ScreenVertex* v : {&v1, &v2, &v3}) {
      // Each side needs clamping in one direction only, because Listed has made sure that some
      // corner lies on the screen in x and in y.
      b.left = std::min(b.left, std::max<int>(0, v->sx));
      b.right = std::max(b.right, std::min<int>(319, v->sx));
      b.top = std::min(b.top, std::max<int>(0, v->sy));
      b.bottom = std::max(b.bottom, std::min<int>(199, v->sy));
    }
    // An edge shared by two listed faces enters its middle twice, so counts over edges are
    // weighted by faces.
    for (auto [p, q] : {std::pair{&v1, &v2}, std::pair{&v2, &v3}, std::pair{&v3, &v1}}) {
      const int mx = (p->sx + q->sx) / 2, my = (p->sy + q->sy) / 2;
      if (mx >= 0 && mx < 320 && my >= 0 && my < 200) out.edges.push_back({mx, my});
    }
    // Twice the area: a face of a few pixels may leave its centre to a neighbour.
    const int32_t area = (v2.sx - v1.sx) * (v3.sy - v1.sy) - (v2.sy - v1.sy) * (v3.sx - v1.sx);
    // Skips only the centre; the bounds and edges above are already kept. Legs of 4 and 4 give 16
    // and stay, legs of 3 and 5 give 15 and are left out. Listed faces have a negative value here,
    // hence abs.
    if (std::abs(area) < 16) continue;
    const int cx = (v1.sx + v2.sx + v3.sx) / 3, cy = (v1.sy + v2.sy + v3.sy) / 3;
    if (cx >= 0 && cx < 320 && cy >= 0 && cy < 200) out.centres.push_back({cx, cy});
  }
  return out;
}

// Index i must mean the same mesh in both lists, so the tap has to keep every mesh of this one run
// and nothing from another.
std::vector<Footprint> FootprintTap::Of(const PartRun& run, uint32_t frame) const {
  std::vector<Footprint> out;
  for (std::size_t i = 0; i < run.meshes.size() && i < all.size(); ++i)
    if (run.meshes[i].frame == frame) out.push_back(all[i]);
  return out;
}

void KeepDrawn(CapturedFrame& out, const FrameView& v) {
  out.present = v.present;
  out.frame = v.frame;
  out.micros = v.micros;
  out.ticks = v.ticks;
  // Screen is the live drawing buffer, so this is right only while the callback for the picture
  // runs.
  out.pixels.assign(Screen, Screen + 64000);
  std::memcpy(out.palette.bytes, v.palette, sizeof out.palette.bytes);
}

// The returned function refers to out, which must outlive it and keep its size. Every picture with
// a wanted number overwrites the slot, so the frame's last one remains.
std::function<void(const FrameView&)> KeepDrawnFrames(std::vector<CapturedFrame>& out, std::vector<uint32_t> frames) {
  out.assign(frames.size(), CapturedFrame{});
  return [&out, frames = std::move(frames)](const FrameView& v) {
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (frames[i] == v.frame) KeepDrawn(out[i], v);
  };
}

// A slot whose frame was never shown has no pixels and is passed over. The pointer leads into the
// vector and lasts only as long as its elements stay put.
const CapturedFrame* FrameIn(const std::vector<CapturedFrame>& frames, uint32_t n) {
  for (const CapturedFrame& f : frames)
    if (f.frame == n && !f.pixels.empty()) return &f;
  return nullptr;
}

int CountAt(const CapturedFrame& f, const std::vector<ScreenPoint>& points, const PixelTest& test) {
  int n = 0;
  for (const ScreenPoint& p : points) n += test(f.at(p.x, p.y));
  return n;
}

// Counts points, not pixels: a point adds one at its first hit, however many neighbours pass.
int CountNear(const CapturedFrame& f, const std::vector<ScreenPoint>& points, const PixelTest& test, int reach) {
  int n = 0;
  for (const ScreenPoint& p : points) {
    bool found = false;
    for (int y = std::max(0, p.y - reach); y <= std::min(199, p.y + reach) && !found; ++y)
      for (int x = std::max(0, p.x - reach); x <= std::min(319, p.x + reach) && !found; ++x) found = test(f.at(x, y));
    n += found;
  }
  return n;
}

int CountIn(const CapturedFrame& f, const ScreenBox& box, const PixelTest& test) {
  int n = 0;
  for (int y = std::max(0, box.top); y <= std::min(199, box.bottom); ++y)
    for (int x = std::max(0, box.left); x <= std::min(319, box.right); ++x) n += test(f.at(x, y));
  return n;
}

PixelTest Within(int first, int last) {
  return [first, last](uint8_t c) { return c >= first && c <= last; };
}

// The assertion leaves only this function, so the caller goes on. With a share of 0.5 and 7
// centres the bound is 3.5, so 4 must show the material.
void ExpectShowsItsMaterial(const CapturedFrame& f, const Footprint& mesh, const PixelTest& material,
                            const char* what, double share) {
  ASSERT_FALSE(mesh.centres.empty()) << what << " has no face on the screen in frame " << f.frame;
  const int shown = CountAt(f, mesh.centres, material);
  EXPECT_GE(shown, share * static_cast<double>(mesh.centres.size()))
      << what << " in frame " << f.frame << ": " << shown << " of " << mesh.centres.size()
      << " face centres in its material (bounds " << mesh.bounds.left << ".." << mesh.bounds.right << " x "
      << mesh.bounds.top << ".." << mesh.bounds.bottom << ")";
}

ScreenBox BoxOf(const Draw2DRecord& r) {
  // Both ends are inclusive, so the block with its frame is 65 by 41 pixels.
  if (r.call == Draw2D::Thumbnail) return {r.x1, r.y1, r.x1 + 64, r.y1 + 40};
  return {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

void ExpectThumbnailIsReducedPicture(const CapturedFrame& f, int x, int y, const std::vector<ScreenBox>& drawnAfter) {
  const ScreenBox self{x, y, x + 64, y + 40};
  auto untouched = [&](int sx, int sy) {
    if (sx < 0 || sx > 319 || sy < 0 || sy > 199 || self.Holds(sx, sy)) return false;
    return std::none_of(drawnAfter.begin(), drawnAfter.end(), [&](const ScreenBox& b) { return b.Holds(sx, sy); });
  };
  int compared = 0, wrong = 0, otherStrideDiffers = 0;
  // Starting at 1 leaves out the frame lines; the largest source is (315, 195), still on the
  // screen.
  for (int r = 1; r < 40; ++r) {
    for (int c = 1; c < 64; ++c) {
      const int tx = x + c, ty = y + r;
      if (tx < 0 || tx > 319 || ty < 0 || ty > 199) continue;
      if (std::any_of(drawnAfter.begin(), drawnAfter.end(), [&](const ScreenBox& b) { return b.Holds(tx, ty); }))
        continue;
      if (!untouched(5 * c, 5 * r)) continue;
      ++compared;
      const uint8_t shown = f.at(tx, ty);
      if (shown != f.at(5 * c, 5 * r)) {
        if (++wrong <= 5)
          ADD_FAILURE() << "thumbnail at (" << x << ", " << y << "): pixel (" << tx << ", " << ty << ") is "
                        << int{shown} << ", the picture's (" << 5 * c << ", " << 5 * r << ") "
                        << int{f.at(5 * c, 5 * r)};
      }
      // Counts pixels where sampling every 4th or 6th pixel would have given another colour.
      // Without enough of them a wrong stride could pass unnoticed.
      for (int stride : {4, 6})
        if (untouched(stride * c, stride * r) && f.at(stride * c, stride * r) != f.at(5 * c, 5 * r)) {
          ++otherStrideDiffers;
          break;
        }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of the thumbnail that are not the reduced picture";
  // Guards against a pass with hardly anything compared, as when later boxes cover most of the
  // picture.
  EXPECT_GE(compared, 200) << "too little of the thumbnail's source lies outside it to compare";
  EXPECT_GE(otherStrideDiffers, compared / 8) << "the picture is too plain to tell the thumbnail's stride";
}
