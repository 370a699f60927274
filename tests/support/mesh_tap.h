// What a part handed the scene renderer, kept while the part runs. The
// records of a run (PartRun::meshes) hold pointers only, and the part frees
// what they point to before the run ends; a tap fed by the run's
// onMeshAdded keeps, the first time each is seen, a sample of every table a
// mesh names and each mesh's vertices, vertex array and near limit:
//
//   MeshTap tap;
//   settings.onMeshAdded = [&](const MeshAddedRecord& m) { tap.Keep(m); };
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine3d/object.h"
#include "engine3d/scene_probe.h"

struct MeshSeen {
  const MeshVertex* array = nullptr;  // the vertex array (a clone shares its original's)
  std::vector<MeshVertex> vertices;
  double nearZ = 0.0;
};

struct MeshTap {
  // A table's sample: SampleBytes bytes from SampleAt on (inside every
  // texture, light set and mixing table). Tests compare it with the same
  // bytes of the data they put in the archive.
  static constexpr std::size_t SampleAt = 4660, SampleBytes = 64;
  static std::vector<uint8_t> Sample(const uint8_t* table);
  static std::vector<uint8_t> Sample(const std::vector<uint8_t>& table);

  std::map<const uint8_t*, std::vector<uint8_t>> tables;  // by table, its sample
  std::map<const Mesh*, MeshSeen> meshes;

  // Keeps what the record names that is not kept yet (called while the mesh
  // is added, when the record's pointers can be read).
  void Keep(const MeshAddedRecord& r);
  // The sample kept of a table, empty for one never seen (or nullptr).
  std::vector<uint8_t> of(const uint8_t* table) const;
  // What was kept of a mesh; throws for one never seen.
  const MeshSeen& mesh(const Mesh* m) const { return meshes.at(m); }
};
