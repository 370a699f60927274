#include "datagen.h"

void GenSprites(EntryList& out) { (void)out; }
