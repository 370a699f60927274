#include "datagen.h"

void GenTables(EntryList& out) { (void)out; }
