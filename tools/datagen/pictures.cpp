// The IMG pictures of the archive.
#include "art_pictures.h"
#include "datagen.h"
#include "generate_threaded.h"

// Each picture is made on a thread of its own (they take most of the
// generator's time); the entries keep this order.
void GenPictures(EntryList& out) {
  using namespace gen;
  auto img = [](auto make) { return [make] { return EncodeImg(make()); }; };
  MakeEntries(out, {
      {"MG1.IMG", img(MakeMakersLogo)},
      {"MG.IMG", img(MakeLogoOverlay)},
      {"TARVE233.IMG", img(MakeTitle)},
      {"KZ04LOGO.IMG", img(MakeEventLogo)},
      {"FONDO3.IMG", img(MakeScene)},
      {"PARANOIA.IMG", img(MakeSpiralEye)},
      {"FLOOR24.IMG", img(MakeFloor)},
      {"X.IMG", img(MakeEmblem)},
      // The credit pictures after X and MG: three member cards and, named
      // after the second member, the closing credits (third in the credit
      // table).
      {std::string(Members[0].handle) + ".IMG", img([] { return MakeMemberCard(0); })},
      {std::string(Members[1].handle) + ".IMG", img(MakeClosingCredits)},
      {std::string(Members[2].handle) + ".IMG", img([] { return MakeMemberCard(2); })},
      {std::string(Members[3].handle) + ".IMG", img([] { return MakeMemberCard(3); })},
  });
}
