// The objects every part may use, loaded once by the start-up and kept for
// the whole run: the sprite bank (banners and the font) and the ball.
#include "control/demo.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "video/palette.h"
#include "video/sprite.h"

Palette SpritePalette;
Object3D BallObject = nullptr;

void LoadSharedObjects() {
  if (!LoadSpriteBank("TARVE.SPR", SpritePalette)) FailFile("TARVE.SPR");
  if (!LoadObject(BallObject, "BOLA")) FailFile("BOLA.3DN");
  BallObject->posZ = 650.0;
  SetDrawMode(BallObject, -1, ModeWire);
}
