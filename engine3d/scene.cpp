/*
 * Manages a scene's face list, camera and two light slots, without transforming or drawing
 * anything. A light is first claimed with AddLight, then aimed through the slot it answered.
 */
#include "engine3d/scene.h"

#include "data/memory.h"

int16_t LightMapCentre = 127;

void InitEngine3D() { LightMapCentre = 127; }

bool CreateScene(Scene& scene, uint16_t capacity) {
  // Overwrites the face list pointer, so a scene that already holds a list must go through
  // FreeScene first.
  scene = Scene{};
  FaceRef* list = nullptr;
  if (!GetBlock(list, static_cast<uint32_t>(capacity) * sizeof(FaceRef))) return false;
  scene.faceList = list;
  scene.listCapacity = capacity;
  return true;
}

void FreeScene(Scene& scene) {
  // The block's size comes from listCapacity, so the capacity is cleared only afterwards.
  FreeBlock(scene.faceList, static_cast<uint32_t>(scene.listCapacity) * sizeof(FaceRef));
  scene.listCapacity = 0;
  scene.listCount = 0;
}

void SetCamera(Scene& scene, const Camera& camera) {
  scene.cameraPos = camera.position;
  scene.cameraAngles = camera.angles;
}

int16_t AddLight(Scene& scene) {
  for (int16_t slot = 0; slot < 2; ++slot) {
    if (!scene.lights[slot].active) {
      scene.lights[slot].active = true;
      return slot;
    }
  }
  return -1;
}

void AimLight(Scene& scene, int16_t slot, const Vec3& first, const Vec3& second) {
  if (slot < 0 || slot > 1 || !scene.lights[slot].active) return;
  Vec3 d;
  VecSub(d, second, first);
  VecNormalize(d, scene.lights[slot].direction);
}

void RemoveLight(Scene& scene, int16_t slot) {
  if (slot < 0 || slot > 1) return;
  // The direction stays behind, and AddLight hands it out again with the slot until AimLight
  // replaces it.
  scene.lights[slot].active = false;
}
