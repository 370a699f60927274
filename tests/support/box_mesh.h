// A test object: an axis-aligned box, each side cut into cells, every cell in
// both windings so that it shows from inside and from outside.
#pragma once
#include <cstdint>

#include "engine3d/object_writer.h"

// Half size h, n x n cells per side; normals point out of the box, texture
// coordinates run 0, 8, 16, ... along each side.
MeshData BoxMesh(int32_t h, int n);

// A flat square of half size h facing the viewer, in both windings, with
// texture coordinates 0 and 255 at its corners.
MeshData SquareMesh(int32_t h);
