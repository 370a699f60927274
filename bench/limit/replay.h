// Two ways to replay a recorded DrawScene call into a 320x200 target: the
// project's renderer (AddMesh, SortFaces, DrawScene) and a set of tight
// kernels doing the same work (vertex pass, face tests, the same quicksort,
// the same hidden-face cover, the same fills) with nothing around them. Both
// must leave the same picture; each times its three stages in processor
// time of the calling thread.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/limit/recording.h"
#include "engine3d/object.h"
#include "engine3d/scene.h"

struct StageTimes {
  double vertex = 0;  // transform, project, light and collect the faces
  double sort = 0;    // the face sort
  double draw = 0;    // the hidden-face cover and the fills
  double Total() const { return vertex + sort + draw; }
  StageTimes& operator+=(const StageTimes& o) {
    vertex += o.vertex, sort += o.sort, draw += o.draw;
    return *this;
  }
};

// Seconds of processor time of the calling thread.
double ThreadSeconds();

// Sets RowOffset for a plain 320-byte-row target (the replays' targets).
void PrepareReplayTargets();

class ProjectReplay {
 public:
  explicit ProjectReplay(const RecordedScene& scene);
  // Draws into target (at least 64000 bytes, 320 a row) from the recorded picture.
  void Run(uint8_t* target, StageTimes& times);

 private:
  const RecordedScene& rec_;
  std::vector<Mesh> meshes_;
  std::vector<std::vector<MeshVertex>> vertices_;
  std::vector<std::vector<MeshFace>> faces_;
  std::vector<std::vector<ScreenVertex>> screen_;
  std::vector<FaceRef> list_;
  Scene scene_;
};

class KernelReplay {
 public:
  explicit KernelReplay(const RecordedScene& scene);
  ~KernelReplay();
  void Run(uint8_t* target, StageTimes& times);
  struct State;

 private:
  std::unique_ptr<State> s_;
};
