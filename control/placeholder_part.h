// Stands in for a part that is not built yet: it keeps the part contract
// (reset the clock first, Escape tested every frame, ends when its time is up)
// and shows black frames.
#pragma once

void PlaceholderPart();
