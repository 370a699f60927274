// The objects every part may use, loaded once by the start-up and kept for
// the whole run: the sprite bank (SharedSprites, with its palette) and the
// ball.
#pragma once
#include "engine3d/object.h"
#include "video/palette.h"

extern Palette SpritePalette;  // the palette stored with the sprite bank
extern Object3D BallObject;

// Steps 11 to 13 of StartDemo: the shared sprite bank and the ball.
void LoadSharedObjects();
// Gives their blocks back when the program has ended (RunDemo, after the
// shutdown), as the system takes back a finished program's memory.
void ReleaseSharedObjects();
