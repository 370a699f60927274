/*
 * Sorts by partition and recursion: entries are swapped around the middle key until the two scans
 * cross, then both parts are sorted.
 */
#include "engine3d/face_sort.h"

// The pivot is read before any test, so lo must not exceed hi.
void SortFaces(FaceRef* list, int lo, int hi) {
  int i = lo, j = hi;
  const int32_t pivot = list[(lo + hi) / 2].key;
  do {
    while (list[i].key > pivot) ++i;
    while (list[j].key < pivot) --j;
    if (i <= j) {
      if (list[i].key != list[j].key) {
        const FaceRef t = list[i];
        list[i] = list[j];
        list[j] = t;
      }
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) SortFaces(list, lo, j);
  if (i < hi) SortFaces(list, i, hi);
}
