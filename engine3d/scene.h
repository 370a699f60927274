// The scene renderer. Collect phase: AddObject / AddMesh transform, project
// and light every vertex of a mesh once and append each face that passes the
// depth, screen and back-face tests to the face list. Draw phase: DrawScene
// sorts the list far to near and hands each face to the fill of its mesh's
// drawing mode, writing into DrawTarget.
#pragma once
#include <cstdint>

#include "engine3d/object.h"
#include "engine3d/vecmath.h"

// The projection centre, the middle of the screen; nothing changes it.
constexpr int16_t ProjectionCentreX = 160;
constexpr int16_t ProjectionCentreY = 100;
// Light scale and the shade range of the lit modes.
constexpr double LightScale = 128.0;
constexpr int16_t MinShade = 1;
constexpr int16_t MaxShade = 253;
// Light-map centre and scale; InitEngine3D sets the centre at start-up.
constexpr double LightMapScale = 127.0;
extern int16_t LightMapCentre;

// Every part passes this capacity to CreateScene.
constexpr uint16_t SceneCapacity = 6550;

struct SceneLight {
  bool active;
  Vec3 direction;  // unit length, world space
};

// One face to draw. key: the sum of the three rounded camera depths (larger is
// farther).
struct FaceRef {
  int32_t key;
  uint16_t faceIndex;
  Mesh* mesh;
};

struct Camera {
  Vec3 position;
  Vec3 angles;  // roll, pitch, yaw in degrees
};

struct Scene {
  FaceRef* faceList = nullptr;
  uint16_t listCapacity = 0;
  uint16_t listCount = 0;
  Vec3 cameraPos;
  Vec3 cameraAngles;  // roll, pitch, yaw in degrees
  double focal = 512.0;
  double ambient = 80.0;
  SceneLight lights[2] = {};
  // Lists DrawScene draws without its hidden-face pass before it tries the
  // pass again (after one that left out too few faces to pay for itself).
  uint8_t hiddenPassPause = 0;
};

// The start-up step of the 3D engine: the light-map centre.
void InitEngine3D();

// Allocates the face list (zero-filled) and sets the defaults. False when the
// list cannot be allocated; the scene then has capacity 0 and collects no faces.
bool CreateScene(Scene& scene, uint16_t capacity);
void FreeScene(Scene& scene);
void SetCamera(Scene& scene, const Camera& camera);
// Activates the first inactive slot and answers it, or -1 when both are active.
int16_t AddLight(Scene& scene);
// direction := normalised (second - first) when the slot is active.
void AimLight(Scene& scene, int16_t slot, const Vec3& first, const Vec3& second);
void RemoveLight(Scene& scene, int16_t slot);

// The mesh NthMesh answers for index, with its own transform. False when
// there is no such mesh or the face list cannot take all its faces.
bool AddMesh(Scene& scene, Object3D object, int16_t index);
// Every mesh of the chain, each taking the transform of the one before; stops
// at the first mesh that fails and answers false.
bool AddObject(Scene& scene, Object3D object);

// -1 on an empty list; otherwise sorts (when sort is true), draws every entry,
// empties the list and answers the number of faces drawn.
int16_t DrawScene(Scene& scene, bool sort);
// DrawScene leaves out the faces that later faces in the list hide whole
// (the picture and the answer stay the same); false draws every face.
extern bool LeaveOutHiddenFaces;
