#include "datagen.h"

void GenSample(EntryList& out) { (void)out; }
