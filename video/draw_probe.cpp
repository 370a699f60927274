/*
 * Holds the one probe pointer, null until set, that Probe2D tests.
 */
#include "video/draw_probe.h"

Draw2DProbe ActiveDraw2DProbe = nullptr;
