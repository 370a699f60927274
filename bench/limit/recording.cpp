/*
 * Runs the show without a display and captures chosen draws of one part as data that can be
 * replayed. RecordPart hooks two callbacks into the scene probe: one copies each added mesh into
 * the pending scene, the other adds the background and stores it when the scene is drawn. Both
 * share one Recorder, which counts the part's draws, and the second ends the show by throwing once
 * enough scenes are stored.
 */
#include "bench/limit/recording.h"

#include <cstring>
#include <map>
#include <utility>

#include "control/demo.h"
#include "control/setup_menu.h"
#include "data/memory.h"
#include "data/program_end.h"
#include "parts/show_parts.h"
#include "engine3d/scene_probe.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "video/screen.h"

namespace {

struct Recorder {
  int row = 0;
  uint32_t stride = 1, count = 0;
  uint32_t draws = 0;  // DrawScene calls of the part so far
  PartRecording* out = nullptr;
  RecordedScene pending;
  std::map<const uint8_t*, int> tableIndex;  // of pending
  bool done = false;
};
Recorder rec;

// With a stride of 4, draws 3, 7 and 11 match. The count moves on after a draw, so meshes added
// before it are judged by the same number.
bool Recording() { return CurrentPart == rec.row && !rec.done && rec.draws % rec.stride == rec.stride - 1; }

int Table(const uint8_t* table) {
  if (table == nullptr) return -1;
  // A table is copied once per scene and found again by its address; the new index is the size
  // before the append. 65536 bytes are read from it.
  auto [it, fresh] = rec.tableIndex.try_emplace(table, static_cast<int>(rec.pending.tables.size()));
  if (fresh) rec.pending.tables.emplace_back(table, table + 65536);
  return it->second;
}

void OnMeshAdded(const MeshAddedRecord& r) {
  if (!Recording()) return;
  const Mesh& m = *r.mesh;
  RecordedMesh out;
  out.drawMode = m.drawMode;
  out.colour = m.colour;
  out.nearZ = m.nearZ;
  out.farZ = m.farZ;
  out.roll = m.roll, out.pitch = m.pitch, out.yaw = m.yaw;
  out.posX = m.posX, out.posY = m.posY, out.posZ = m.posZ;
  out.shadeTable = Table(m.shadeTable);
  out.envMap = Table(m.envMap);
  out.mixTable = Table(m.mixTable);
  out.vertices.assign(m.vertices, m.vertices + m.vertexCount);
  out.faces.assign(m.faces, m.faces + m.faceCount);
  for (const MeshFace& f : out.faces) out.faceTexture.push_back(Table(f.texture));
  const Scene& s = *r.scene;
  out.cameraPos = s.cameraPos;
  out.cameraAngles = s.cameraAngles;
  out.focal = s.focal;
  out.ambient = s.ambient;
  out.lights[0] = s.lights[0];
  out.lights[1] = s.lights[1];
  rec.pending.meshes.push_back(std::move(out));
}

void OnSceneDrawn(const SceneDrawnRecord& r) {
  if (CurrentPart != rec.row || rec.done) return;
  if (Recording()) {
    RecordedScene& s = rec.pending;
    s.draw = rec.draws;
    s.before.assign(DrawTarget, DrawTarget + ScreenWidth * ScreenHeight);
    s.sort = r.sort;
    s.hiddenPassPause = r.scene->hiddenPassPause;
    s.faces = r.faces;
    rec.out->scenes.push_back(std::move(s));
    rec.pending = RecordedScene{};
    // The indices referred to the tables just moved out, so keeping them would give the next scene
    // wrong ones.
    rec.tableIndex.clear();
  }
  ++rec.draws;
  if (rec.out->scenes.size() >= rec.count) {
    rec.done = true;
    throw DemoEnd{EndKind::Normal, 0, {}};
  }
}

}  // namespace

PartRecording RecordPart(const std::string& dataDir, int row, uint32_t stride, uint32_t count) {
  PartRecording out;
  out.row = row;
  rec = Recorder{};
  rec.row = row;
  // A stride of zero would make Recording divide by zero.
  rec.stride = stride == 0 ? 1 : stride;
  rec.count = count;
  rec.out = &out;

  const uint64_t mark = BlockRequests();
  HeadlessSettings settings;
  settings.captureText = true;
  HeadlessHost host(settings);
  SetHost(&host);
  SetDataDirectory(dataDir);
  SetMemoryBudget(DefaultMemoryBudget);
  PreselectSound(SoundSetup::Device);
  InstallShowParts();
  const int16_t savedFirst = FirstPartRow;
  FirstPartRow = static_cast<int16_t>(row);
  ActiveSceneProbe.meshAdded = OnMeshAdded;
  ActiveSceneProbe.sceneDrawn = OnSceneDrawn;
  const int status = RunDemo();
  ActiveSceneProbe = SceneProbe{};
  FirstPartRow = savedFirst;
  SetHost(nullptr);
  SetDataDirectory(".");
  ReleaseBlocksSince(mark);
  if (status != 0) out.error = "the show ended with status " + std::to_string(status);
  else if (out.scenes.size() < count)
    out.error = "the part drew " + std::to_string(rec.draws) + " scenes, too few to record " +
                std::to_string(count) + " at a stride of " + std::to_string(rec.stride);
  // Drops the pointer to the local out, after the error text has used the counts.
  rec = Recorder{};
  return out;
}
