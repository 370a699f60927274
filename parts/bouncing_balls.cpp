// Not built yet: black frames for the part's length.
#include "control/placeholder_part.h"
#include "parts/parts.h"

void PartBouncingBalls() { PlaceholderPart(); }
