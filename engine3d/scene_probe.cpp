/*
 * Holds the one shared probe, both its callbacks null at start.
 */
#include "engine3d/scene_probe.h"

SceneProbe ActiveSceneProbe;
