// The IMG pictures of the archive.
#include "art_pictures.h"
#include "datagen.h"

void GenPictures(EntryList& out) {
  using namespace gen;
  out.push_back({"MG1.IMG", EncodeImg(MakeMakersLogo())});
  out.push_back({"MG.IMG", EncodeImg(MakeLogoOverlay())});
  out.push_back({"TARVE233.IMG", EncodeImg(MakeTitle())});
  out.push_back({"KZ04LOGO.IMG", EncodeImg(MakeEventLogo())});
  out.push_back({"FONDO3.IMG", EncodeImg(MakeScene())});
  out.push_back({"PARANOIA.IMG", EncodeImg(MakeSpiralEye())});
  out.push_back({"FLOOR24.IMG", EncodeImg(MakeFloor())});
  out.push_back({"X.IMG", EncodeImg(MakeEmblem())});
  // The credit pictures after X and MG: three member cards and, named after
  // the second member, the closing credits (third in the credit table).
  out.push_back({std::string(Members[0].handle) + ".IMG", EncodeImg(MakeMemberCard(0))});
  out.push_back({std::string(Members[1].handle) + ".IMG", EncodeImg(MakeClosingCredits())});
  out.push_back({std::string(Members[2].handle) + ".IMG", EncodeImg(MakeMemberCard(2))});
  out.push_back({std::string(Members[3].handle) + ".IMG", EncodeImg(MakeMemberCard(3))});
}
