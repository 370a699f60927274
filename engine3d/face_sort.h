// The painter's order of the face list: keys largest (farthest) first.
#pragma once
#include "engine3d/scene.h"

// Quicksort in place over entries lo..hi (inclusive), keys as signed 32-bit.
// Entries with equal keys end in no defined order.
void SortFaces(FaceRef* list, int lo, int hi);
