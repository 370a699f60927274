#include "datagen.h"

void GenMaps(EntryList& out) { (void)out; }
