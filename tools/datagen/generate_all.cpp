/*
 * Passes one list through the seven generators in a fixed order, which GenerateAllOnThreads
 * repeats.
 */
#include "datagen.h"

EntryList GenerateAll() {
  EntryList out;
  GenPictures(out);
  GenSprites(out);
  GenTextures(out);
  GenTables(out);
  GenObjects(out);
  GenMaps(out);
  GenSample(out);
  return out;
}
