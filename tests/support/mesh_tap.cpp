/*
 * Copies table samples and vertex arrays out of mesh records while their pointers are still valid,
 * keyed by the original address, so that they can be looked up after the memory is gone.
 */
#include "support/mesh_tap.h"

#include <stdexcept>

std::vector<uint8_t> MeshTap::Sample(const uint8_t* table) { return {table + SampleAt, table + SampleAt + SampleBytes}; }

std::vector<uint8_t> MeshTap::Sample(const std::vector<uint8_t>& table) {
  // At least 4660 + 64 = 4724 bytes are needed.
  if (table.size() < SampleAt + SampleBytes) throw std::out_of_range("a table too short for a sample");
  return Sample(table.data());
}

// The first sight of an address wins; later changes behind the same pointer are not noticed.
void MeshTap::Keep(const MeshAddedRecord& r) {
  for (const uint8_t* t : {r.shadeTable, r.envMap, r.mixTable, r.texture})
    if (t != nullptr && tables.count(t) == 0) tables[t] = Sample(t);
  if (r.mesh != nullptr && meshes.count(r.mesh) == 0)
    meshes[r.mesh] = MeshSeen{r.mesh->vertices, {r.mesh->vertices, r.mesh->vertices + r.mesh->vertexCount},
                              r.mesh->nearZ};
}

std::vector<uint8_t> MeshTap::of(const uint8_t* table) const {
  const auto it = tables.find(table);
  return it == tables.end() ? std::vector<uint8_t>{} : it->second;
}
