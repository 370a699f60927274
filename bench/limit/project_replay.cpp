/*
 * Replays a recorded scene through the renderer's own calls. The constructor rebuilds a Mesh for
 * each recorded one over its own copies of vertices and faces; Run restores the background, sets
 * the scene's camera and lights before adding each mesh, then sorts and draws. The thread's
 * processor time is read between the stages and the differences are added to the times.
 */
#include <time.h>

#include <cstring>

#include "bench/limit/replay.h"
#include "engine3d/face_sort.h"
#include "video/screen.h"

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void PrepareReplayTargets() {
  for (int y = 0; y < ScreenHeight; ++y) RowOffset[y] = static_cast<uint16_t>(y * ScreenWidth);
}

ProjectReplay::ProjectReplay(const RecordedScene& scene) : rec_(scene) {
  const std::size_t n = rec_.meshes.size();
  meshes_.resize(n);
  vertices_.resize(n);
  faces_.resize(n);
  screen_.resize(n);
  auto table = [&](int i) -> const uint8_t* { return i < 0 ? nullptr : rec_.tables[i].data(); };
  for (std::size_t i = 0; i < n; ++i) {
    const RecordedMesh& r = rec_.meshes[i];
    vertices_[i] = r.vertices;
    faces_[i] = r.faces;
    // The recorded texture pointers belong to the recording run, so each is replaced by the copied
    // table that faceTexture names.
    for (std::size_t f = 0; f < faces_[i].size(); ++f) faces_[i][f].texture = table(r.faceTexture[f]);
    screen_[i].assign(r.vertices.size(), ScreenVertex{});
    Mesh& m = meshes_[i];
    m = Mesh{};
    m.meshCount = 1;
    m.vertexCount = static_cast<uint16_t>(r.vertices.size());
    m.faceCount = static_cast<uint16_t>(r.faces.size());
    m.nearZ = r.nearZ, m.farZ = r.farZ;
    m.roll = r.roll, m.pitch = r.pitch, m.yaw = r.yaw;
    m.posX = r.posX, m.posY = r.posY, m.posZ = r.posZ;
    m.shadeTable = table(r.shadeTable);
    m.envMap = table(r.envMap);
    m.mixTable = table(r.mixTable);
    m.colour = r.colour;
    m.drawMode = r.drawMode;
    // These point into the inner vectors, which must not be resized afterwards.
    m.vertices = vertices_[i].data();
    m.faces = faces_[i].data();
    m.screenVerts = screen_[i].data();
    m.next = nullptr;
  }
  list_.assign(SceneCapacity, FaceRef{});
  scene_.faceList = list_.data();
  scene_.listCapacity = SceneCapacity;
}

void ProjectReplay::Run(uint8_t* target, StageTimes& times) {
  std::memcpy(target, rec_.before.data(), rec_.before.size());
  DrawTarget = target;
  const double t0 = ThreadSeconds();
  scene_.listCount = 0;
  for (std::size_t i = 0; i < meshes_.size(); ++i) {
    const RecordedMesh& r = rec_.meshes[i];
    // Camera and lights are set per mesh because the recording holds them as they were when that
    // mesh was added.
    scene_.cameraPos = r.cameraPos;
    scene_.cameraAngles = r.cameraAngles;
    scene_.focal = r.focal;
    scene_.ambient = r.ambient;
    scene_.lights[0] = r.lights[0];
    scene_.lights[1] = r.lights[1];
    AddMesh(scene_, &meshes_[i], 0);
  }
  const double t1 = ThreadSeconds();
  // An empty list has no last index to pass.
  if (rec_.sort && scene_.listCount > 0) SortFaces(scene_.faceList, 0, scene_.listCount - 1);
  const double t2 = ThreadSeconds();
  scene_.hiddenPassPause = rec_.hiddenPassPause;
  DrawScene(scene_, false);
  const double t3 = ThreadSeconds();
  times.vertex += t1 - t0;
  times.sort += t2 - t1;
  times.draw += t3 - t2;
}
