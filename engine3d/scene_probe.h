// A window on the scene renderer: every mesh a part adds to a scene, with its
// transform and settings as they were when it was added, and every scene
// drawn, with its camera, lens, ambient light and lights. Tests set a probe to
// check a part's motion (positions and angles per frame) and its choices
// (which objects, drawing modes, materials, camera). In the demo no probe is
// set, and each call pays one test of a pointer.
#pragma once
#include <cstdint>

#include "engine3d/object.h"
#include "engine3d/scene.h"

struct MeshAddedRecord {
  const Scene* scene;
  const Mesh* mesh;    // readable during the call: geometry, materials, chain
  double posX, posY, posZ;
  double roll, pitch, yaw;
  uint8_t drawMode;
  int16_t colour;
  const uint8_t* shadeTable;
  const uint8_t* envMap;
  const uint8_t* mixTable;
  const uint8_t* texture;  // the first face's
  uint16_t facesListed;    // faces of this mesh that went into the list
  bool listed;             // false: the list could not take them all
};

struct SceneDrawnRecord {
  const Scene* scene;
  Vec3 cameraPos;
  Vec3 cameraAngles;  // roll, pitch, yaw
  double focal;
  double ambient;
  SceneLight lights[2];
  uint16_t faces;  // faces in the list before the draw
  bool sort;
};

struct SceneProbe {
  void (*meshAdded)(const MeshAddedRecord&) = nullptr;
  void (*sceneDrawn)(const SceneDrawnRecord&) = nullptr;
};
extern SceneProbe ActiveSceneProbe;
