#include "datagen.h"

void GenObjects(EntryList& out) { (void)out; }
