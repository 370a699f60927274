// Recordings of the 3D work of a part: a few of its DrawScene calls, each
// with the picture under the faces, every mesh added for it (geometry,
// transform, drawing settings and the scene's camera and lights at the time)
// and copies of the tables its fills read. A recording replays without the
// part, its data or the host.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/object.h"
#include "engine3d/scene.h"

struct RecordedMesh {
  uint8_t drawMode = 0;
  int16_t colour = -1;
  double nearZ = 0, farZ = 0;
  double roll = 0, pitch = 0, yaw = 0;
  double posX = 0, posY = 0, posZ = 0;
  int shadeTable = -1, envMap = -1, mixTable = -1;  // into RecordedScene::tables, -1 none
  std::vector<MeshVertex> vertices;
  std::vector<MeshFace> faces;       // texture pointers meaningless: see faceTexture
  std::vector<int> faceTexture;      // per face, into tables, -1 none
  // The scene as it was when the mesh was added.
  Vec3 cameraPos, cameraAngles;
  double focal = 0, ambient = 0;
  SceneLight lights[2] = {};
};

struct RecordedScene {
  uint32_t draw = 0;              // which DrawScene call of the part (0 = first)
  std::vector<uint8_t> before;    // the 64000 bytes of DrawTarget before the draw
  std::vector<RecordedMesh> meshes;
  std::vector<std::vector<uint8_t>> tables;  // 65536 bytes each
  bool sort = true;
  uint8_t hiddenPassPause = 0;    // the scene's state when it was drawn
  uint16_t faces = 0;             // faces in the list before the draw
};

struct PartRecording {
  int row = 0;
  std::vector<RecordedScene> scenes;
  std::string error;  // empty when the recording was made
};

// Runs the show headless from that part-table row on the data folder
// (TARVE.DAT, TARVE.MOD) and records DrawScene calls stride - 1, 2 * stride
// - 1, ... of the part, `count` of them; the run stops after the last one.
PartRecording RecordPart(const std::string& dataDir, int row, uint32_t stride, uint32_t count);
