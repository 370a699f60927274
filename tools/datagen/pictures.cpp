#include "datagen.h"

void GenPictures(EntryList& out) { (void)out; }
