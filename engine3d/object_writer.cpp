/*
 * Builds a complete object entry in memory by appending to one byte vector. Each count goes
 * through Put16, low byte first, and precedes the records it describes, because LoadObject sizes
 * its reads from it.
 */
#include "engine3d/object_writer.h"

#include <cstring>

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

std::vector<uint8_t> ObjectFileBytes(const std::vector<MeshData>& meshes) {
  std::vector<uint8_t> out{'3', 'D', 'N'};
  // The counts are 16 bits wide, so each list may hold at most 65535 entries.
  Put16(out, static_cast<uint16_t>(meshes.size()));
  for (const MeshData& m : meshes) {
    Put16(out, static_cast<uint16_t>(m.vertices.size()));
    Put16(out, static_cast<uint16_t>(m.faces.size()));
    for (const MeshVertex& v : m.vertices) {
      uint8_t rec[sizeof(MeshVertex)];
      // The packed struct has the file's own layout on a little-endian machine, so its bytes go
      // out unchanged.
      std::memcpy(rec, &v, sizeof rec);
      out.insert(out.end(), rec, rec + sizeof rec);
    }
    for (const FaceIndices& f : m.faces) {
      uint8_t rec[FileFaceSize] = {};
      rec[4] = static_cast<uint8_t>(f.a);
      rec[5] = static_cast<uint8_t>(f.a >> 8);
      rec[6] = static_cast<uint8_t>(f.b);
      rec[7] = static_cast<uint8_t>(f.b >> 8);
      rec[8] = static_cast<uint8_t>(f.c);
      rec[9] = static_cast<uint8_t>(f.c >> 8);
      out.insert(out.end(), rec, rec + sizeof rec);
    }
  }
  return out;
}
