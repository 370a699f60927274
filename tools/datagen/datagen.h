// The data generator: every entry of TARVE.DAT, made from code.
// Each group appends its entries (archive name + plain bytes) to the list.
#pragma once
#include <vector>

#include "data/archive_writer.h"

using EntryList = std::vector<ArchiveInput>;

void GenPictures(EntryList& out);  // IMG pictures
void GenSprites(EntryList& out);   // TARVE.SPR
void GenTextures(EntryList& out);  // TEX textures with their palettes
void GenTables(EntryList& out);    // LGT light sets, TRN table, RGB palettes
void GenObjects(EntryList& out);   // 3DN objects
void GenMaps(EntryList& out);      // RAIZ.BIN, TUNEL.BIN
void GenSample(EntryList& out);    // REBOTE.WAV

// Everything, in a fixed order.
EntryList GenerateAll();
