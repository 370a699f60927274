#include "datagen.h"

void GenTextures(EntryList& out) { (void)out; }
