// Writing ".3DN" object entries in the layout LoadObject reads (used by the
// data generator, the tests and the benchmarks).
#pragma once
#include <cstdint>
#include <vector>

#include "engine3d/object.h"

struct FaceIndices {
  uint16_t a, b, c;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<FaceIndices> faces;
};

// "3DN", the mesh count, then per mesh the two counts, the vertex records
// and the 16-byte face records (texture bytes and the unread tail zero).
std::vector<uint8_t> ObjectFileBytes(const std::vector<MeshData>& meshes);
