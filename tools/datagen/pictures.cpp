// The IMG pictures of the archive.
#include "art_pictures.h"
#include "datagen.h"

void GenPictures(EntryList& out) {
  using namespace art;
  out.push_back({"MG1.IMG", EncodeImg(MakeMakersLogo())});
  out.push_back({"MG.IMG", EncodeImg(MakeLogoOverlay())});
  out.push_back({"TARVE233.IMG", EncodeImg(MakeTitle())});
  out.push_back({"KZ04LOGO.IMG", EncodeImg(MakeEventLogo())});
  out.push_back({"FONDO3.IMG", EncodeImg(MakeScene())});
  out.push_back({"PARANOIA.IMG", EncodeImg(MakeSpiralEye())});
  out.push_back({"FLOOR24.IMG", EncodeImg(MakeFloor())});
}
