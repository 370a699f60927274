// The objects every part may use, loaded once by the start-up and kept for
// the whole run: the sprite bank (banners and the font) and the ball.
#include "control/shared_objects.h"
#include "data/program_end.h"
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

// The end of the program gives every block back, these too; a later run in
// the same process (the tests make several) starts from nothing again.
void ReleaseSharedObjects() {
  for (int16_t slot = 1; slot < SpriteSlotCount; ++slot) {
    if (SharedSprites.slot[slot].pixels) FreeSprite(slot);
  }
  if (BallObject) FreeObject(BallObject);
  BallObject = nullptr;
}
