// The per-mesh drawing settings and the one-off geometry adjustments. Every
// setter takes a mesh index: -1 for every mesh of the chain, first to last,
// or the position of one mesh (nothing when the chain is shorter).
#pragma once
#include <cstdint>

#include "engine3d/object.h"

void SetDrawMode(Object3D object, int16_t index, uint8_t mode);
// The texture of every face of the selected meshes.
void SetTexture(Object3D object, int16_t index, const uint8_t* texture);
void SetShadeTable(Object3D object, int16_t index, const uint8_t* lightSet);
void SetEnvMap(Object3D object, int16_t index, const uint8_t* texture);
void SetMixTable(Object3D object, int16_t index, const uint8_t* transpTable);
void SetColour(Object3D object, int16_t index, int16_t colour);

// Vertex positions := rounded (coordinate x factor); normals untouched.
void ScaleMesh(Object3D object, int16_t index, double factor);
// Vertex positions := rounded (coordinate / divisor).
void ShrinkMesh(Object3D object, int16_t index, double divisor);
// Texture coordinates := low byte of rounded (coordinate / divisor).
void ShrinkTexCoords(Object3D object, int16_t index, double divisor);
