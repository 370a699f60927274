// The draw phase: sort the face list and hand each face to the fill of its
// mesh's drawing mode.
#include <algorithm>

#include "engine3d/face_sort.h"
#include "engine3d/scene.h"
#include "engine3d/scene_probe.h"
#include "fills/coverage.h"
#include "fills/flat.h"
#include "fills/gouraud.h"
#include "fills/primitives.h"
#include "fills/textured.h"

namespace {

int16_t Average(int16_t a, int16_t b, int16_t c) {
  return static_cast<int16_t>(static_cast<int16_t>(a + b + c) / 3);
}

uint8_t LowByte(int16_t v) { return static_cast<uint8_t>(v); }

// A projected vertex as the fills take it.
FillVertex Corner(const ScreenVertex& v) { return {v.sx, v.sy, v.tu, v.tv, v.shade, v.envU, v.envV}; }
// Its position alone, all a cover reads.
FillVertex Position(const ScreenVertex& v) { return {.x = v.sx, .y = v.sy}; }

void Edge(const ScreenVertex& a, const ScreenVertex& b, uint8_t colour) {
  if (ClipLine(a.sx, a.sy, b.sx, b.sy))
    DrawLine(ClippedLine.x1, ClippedLine.y1, ClippedLine.x2, ClippedLine.y2, colour);
}

// What each drawing mode needs, read by DrawFace and CoverFace alike: the
// tables its fill reads (a face whose mesh lacks one is not drawn), and
// whether its fill writes without reading what is under it, with the cover
// rule of that fill. Dots, lines and the mixing fills read what they draw
// over, so the hidden-face pass marks nothing for them.
struct ModeNeeds {
  bool texture, shadeTable, envMap, mixTable;
  bool opaque;
  CoverRule rule;  // when opaque
};
constexpr ModeNeeds Needs[DrawingModeCount] = {
    /* ModeDots            */ {false, false, false, false, false, CoverRule::Flat},
    /* ModeWire            */ {false, false, false, false, false, CoverRule::Flat},
    /* ModeFlat            */ {false, false, false, false, true, CoverRule::Flat},
    /* ModeGouraud         */ {false, false, false, false, true, CoverRule::Gouraud},
    /* ModeEnvMapped       */ {true, false, false, false, true, CoverRule::Textured},
    /* ModeTextured        */ {true, false, false, false, true, CoverRule::Textured},
    /* ModeTexturedFlat    */ {true, true, false, false, true, CoverRule::TexturedShaded},
    /* ModeTexturedGouraud */ {true, true, false, false, true, CoverRule::TexturedGouraud},
    /* ModeTexturedEnvLit  */ {true, true, true, false, true, CoverRule::TexturedEnv},
    /* ModeFlatMix         */ {false, true, false, true, false, CoverRule::Flat},
    /* ModeGouraudMix      */ {false, true, false, true, false, CoverRule::Flat},
};

// The mode's entry when the mesh and face have every table it reads, else
// nullptr (also for a mode number out of range).
const ModeNeeds* NeedsMet(const Mesh& mesh, const uint8_t* tex) {
  if (mesh.drawMode >= DrawingModeCount) return nullptr;
  const ModeNeeds& n = Needs[mesh.drawMode];
  if ((n.texture && tex == nullptr) || (n.shadeTable && mesh.shadeTable == nullptr) ||
      (n.envMap && mesh.envMap == nullptr) || (n.mixTable && mesh.mixTable == nullptr))
    return nullptr;
  return &n;
}

// Answers the number of faces drawn (0 or 1). A face whose mesh lacks a table
// its mode reads is not drawn.
int DrawFace(const Mesh& mesh, const MeshFace& face) {
  const ScreenVertex& v1 = mesh.screenVerts[face.a];
  const ScreenVertex& v2 = mesh.screenVerts[face.b];
  const ScreenVertex& v3 = mesh.screenVerts[face.c];
  const uint8_t* tex = face.texture;
  if (NeedsMet(mesh, tex) == nullptr) return 0;
  const FillVertex a = Corner(v1), b = Corner(v2), c = Corner(v3);
  switch (mesh.drawMode) {
    case ModeDots:
      if (mesh.colour != -1) {
        const uint8_t c = LowByte(mesh.colour);
        PutPixel(v1.sx, v1.sy, c);
        PutPixel(v2.sx, v2.sy, c);
        PutPixel(v3.sx, v3.sy, c);
      } else {
        PutPixel(v1.sx, v1.sy, LowByte(v1.shade));
        PutPixel(v2.sx, v2.sy, LowByte(v2.shade));
        PutPixel(v3.sx, v3.sy, LowByte(v3.shade));
      }
      return 1;
    case ModeWire:
      if (mesh.colour != -1) {
        const uint8_t c = LowByte(mesh.colour);
        Edge(v1, v2, c);
        Edge(v2, v3, c);
        Edge(v3, v1, c);
      } else {
        Edge(v1, v2, LowByte(v1.shade));
        Edge(v2, v3, LowByte(v2.shade));
        Edge(v3, v1, LowByte(v3.shade));
      }
      return 1;
    case ModeFlat: {
      const int16_t colour = mesh.colour != -1 ? mesh.colour : Average(v1.shade, v2.shade, v3.shade);
      return FillFlat(a, b, c, colour) ? 1 : 0;
    }
    case ModeGouraud:
      return FillGouraud(a, b, c) ? 1 : 0;
    case ModeEnvMapped:
    case ModeTextured:
      return FillTextured(a, b, c, tex) ? 1 : 0;
    case ModeTexturedFlat:
      return FillTexturedShaded(a, b, c, Average(v1.shade, v2.shade, v3.shade), tex, mesh.shadeTable) ? 1 : 0;
    case ModeTexturedGouraud:
      return FillTexturedGouraud(a, b, c, tex, mesh.shadeTable) ? 1 : 0;
    case ModeTexturedEnvLit:
      return FillTexturedEnv(a, b, c, tex, mesh.envMap, mesh.shadeTable) ? 1 : 0;
    case ModeFlatMix:
      return FillFlatMix(a, b, c, Average(v1.shade, v2.shade, v3.shade), mesh.mixTable, mesh.shadeTable) ? 1 : 0;
    case ModeGouraudMix:
      return FillGouraudMix(a, b, c, mesh.mixTable, mesh.shadeTable) ? 1 : 0;
    default:
      return 0;
  }
}

// Marks what a face's fill would write in the mask, for the fills that
// write without reading what is under them, and says whether the face shows
// (writes a pixel not yet marked) and what DrawFace would answer for it.
// Dots, lines and the mixing fills, which read what is under them, mark
// nothing and always show.
CoverResult CoverFace(const Mesh& mesh, const MeshFace& face, uint64_t* mask) {
  const ModeNeeds* needs = NeedsMet(mesh, face.texture);
  if (needs == nullptr) return {false, false};
  if (!needs->opaque) return {true, true};
  return CoverTriangle(needs->rule, Position(mesh.screenVerts[face.a]), Position(mesh.screenVerts[face.b]),
                       Position(mesh.screenVerts[face.c]), mask);
}

// Below this many faces the pass costs more than the faces it saves. A pass
// that leaves out less than a third of the faces does not pay for itself
// either: the scene then draws the next HiddenPassPause lists without it.
constexpr int HiddenPassMinimum = 64;
constexpr uint8_t HiddenPassPause = 15;

uint64_t coverMask[CoverMaskWords];
enum FaceFate : uint8_t { Rejected, Hidden, Shown };
FaceFate fates[65536];

// Draws the sorted list as the plain loop would, leaving out every face whose
// pixels are all written again by later faces with opaque fills: drawing it
// would change nothing. The list is marked from its end, so a face is hidden
// when the mask, holding what the faces after it write, already has all its
// pixels. A mixing fill reads only the pixel it writes, so what it reads
// under a left-out face is written over later as well.
int DrawVisibleFaces(const FaceRef* list, int count, int& hidden) {
  hidden = 0;
  std::fill_n(coverMask, CoverMaskWords, uint64_t{0});
  for (int i = count - 1; i >= 0; --i) {
    const Mesh& mesh = *list[i].mesh;
    const CoverResult r = CoverFace(mesh, mesh.faces[list[i].faceIndex], coverMask);
    fates[i] = r.revealed ? Shown : r.drawn ? Hidden : Rejected;
  }
  int drawn = 0;
  for (int i = 0; i < count; ++i) {
    if (fates[i] == Shown) {
      const Mesh& mesh = *list[i].mesh;
      drawn += DrawFace(mesh, mesh.faces[list[i].faceIndex]);
    } else {
      const int left = fates[i] == Hidden ? 1 : 0;
      drawn += left;
      hidden += left;
    }
  }
  return drawn;
}

}  // namespace

bool LeaveOutHiddenFaces = true;

namespace {

void ReportScene(const Scene& scene, bool sort) {
  SceneDrawnRecord r;
  r.scene = &scene;
  r.cameraPos = scene.cameraPos;
  r.cameraAngles = scene.cameraAngles;
  r.focal = scene.focal;
  r.ambient = scene.ambient;
  r.lights[0] = scene.lights[0];
  r.lights[1] = scene.lights[1];
  r.faces = scene.listCount;
  r.sort = sort;
  ActiveSceneProbe.sceneDrawn(r);
}

}  // namespace

int16_t DrawScene(Scene& scene, bool sort) {
  if (ActiveSceneProbe.sceneDrawn != nullptr) [[unlikely]]
    ReportScene(scene, sort);
  if (scene.listCount == 0) return -1;
  FaceRef* list = scene.faceList;
  const int count = scene.listCount;
  if (sort) SortFaces(list, 0, count - 1);
  int drawn = 0;
  if (LeaveOutHiddenFaces && count >= HiddenPassMinimum && scene.hiddenPassPause == 0) {
    int hidden;
    drawn = DrawVisibleFaces(list, count, hidden);
    if (hidden * 3 < count) scene.hiddenPassPause = HiddenPassPause;
  } else {
    if (scene.hiddenPassPause > 0) --scene.hiddenPassPause;
    for (int i = 0; i < count; ++i) {
      const Mesh& mesh = *list[i].mesh;
      drawn += DrawFace(mesh, mesh.faces[list[i].faceIndex]);
    }
  }
  scene.listCount = 0;
  return static_cast<int16_t>(drawn);
}
