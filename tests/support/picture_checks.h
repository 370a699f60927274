// Checks of a part's picture against what its probes recorded: where the
// camera put each mesh (its footprint, taken while the mesh is added, when
// the renderer has just projected it), how many pixels there show a given
// material, and whether a thumbnail's inside is the reduced picture it
// stands for.
//
//   FootprintTap feet;
//   settings.onMeshAdded = [&](const MeshAddedRecord& m) { feet.Keep(m); };
//   PartRun run = RunPart(settings);
//   for (const Footprint& f : feet.Of(run, frame)) ...
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "engine3d/scene_probe.h"
#include "support/part_fixture.h"

struct ScreenPoint {
  int x = 0, y = 0;
};

struct ScreenBox {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
  bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Where one added mesh lands on the screen: the faces that went into the
// face list (in front of the camera, facing it, touching the screen).
struct Footprint {
  MeshAddedRecord r;                // its pointers are only to be compared after the call
  ScreenBox bounds;                 // around the corners of those faces, clipped to the screen
  std::vector<ScreenPoint> centres; // the centre of each face large enough to cover it
  std::vector<ScreenPoint> edges;   // the middle of each edge of those faces (where wire lines go)
};

// The footprint of the mesh being added (to be called during the probe's call).
Footprint FootprintOf(const MeshAddedRecord& r);

struct FootprintTap {
  std::vector<Footprint> all;  // in the order the meshes were added
  void Keep(const MeshAddedRecord& r) { all.push_back(FootprintOf(r)); }
  // Those of the meshes added while that frame was drawn (run.meshes gives
  // each call's frame, in the same order).
  std::vector<Footprint> Of(const PartRun& run, uint32_t frame) const;
};

// A copy of the picture the part drew for a frame (Screen, before an output
// mode shifts, mixes or smooths it for the display), with the display's
// palette: to be taken from the run's onFrame for the frame's last picture.
void KeepDrawn(CapturedFrame& out, const FrameView& v);
// An onFrame that keeps the drawn picture of each of these frames.
std::function<void(const FrameView&)> KeepDrawnFrames(std::vector<CapturedFrame>& out, std::vector<uint32_t> frames);
const CapturedFrame* FrameIn(const std::vector<CapturedFrame>& frames, uint32_t n);

using PixelTest = std::function<bool(uint8_t)>;
// Pixels of the frame at the points that pass the test.
int CountAt(const CapturedFrame& f, const std::vector<ScreenPoint>& points, const PixelTest& test);
// Points of the list with a pixel that passes the test at most `reach`
// pixels away in each direction (a line's pixel is within one of the
// middle of the edge it is drawn along).
int CountNear(const CapturedFrame& f, const std::vector<ScreenPoint>& points, const PixelTest& test, int reach = 1);
// Pixels of the frame inside the box that pass the test.
int CountIn(const CapturedFrame& f, const ScreenBox& box, const PixelTest& test);
// A colour index inside first..last.
PixelTest Within(int first, int last);

// The mesh is on the screen (some face centre) and at least `share` of its
// face centres show a pixel that passes the test: its own material, not what
// lies behind it or what a later draw put over it.
void ExpectShowsItsMaterial(const CapturedFrame& f, const Footprint& mesh, const PixelTest& material,
                            const char* what, double share = 0.5);

// The box a 2D record covers (Box, FrameBox, SpriteStretched*: x1..x2,
// y1..y2; Thumbnail: the block and its frame at x1, y1).
ScreenBox BoxOf(const Draw2DRecord& r);

// The inside of the thumbnail at (x, y) of the frame is the frame shrunk by
// five: pixel (x + c, y + r) is the one at (5c, 5r), wherever that one lies
// outside the thumbnail (inside it, the thumbnail wrote over its source) and
// outside every box drawn after it. The check also asserts that the picture
// shown there would tell another stride apart, so that it can fail.
void ExpectThumbnailIsReducedPicture(const CapturedFrame& f, int x, int y,
                                     const std::vector<ScreenBox>& drawnAfter = {});

// A table of choices over a run: every entry was chosen and nothing else.
template <class T>
void ExpectEveryEntryAndNothingElse(const std::multiset<T>& chosen, const std::set<T>& table) {
  const std::set<T> seen(chosen.begin(), chosen.end());
  EXPECT_EQ(seen, table);
}
