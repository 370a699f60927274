/*
 * Defines the one clip window; inclusive corners make it 320 by 200.
 */
#include "video/clip.h"

const ClipBounds ClipRect = {0, 0, 319, 199};
