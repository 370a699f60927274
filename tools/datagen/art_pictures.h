// The demo's pictures, each drawn by code (see pictures.cpp for the entries).
#pragma once
#include <string>

#include "art_image.h"

namespace gen {

// The makers and their members.
struct Member {
  const char* handle;  // also the picture's entry name
  const char* role;
};
constexpr const char* GroupName = "MOSSY GATE";
constexpr Member Members[4] = {
    {"LICHEN", "CODE"},
    {"QUILLON", "3D AND DESIGN"},
    {"FERNBY", "GRAPHICS"},
    {"SORREL", "MUSIC"},
};

Picture MakeMakersLogo();   // MG1
Picture MakeLogoOverlay();  // MG
Picture MakeTitle();        // TARVE233
Picture MakeEventLogo();    // KZ04LOGO
Picture MakeScene();        // FONDO3 (stored turned by half a turn)
Picture MakeSpiralEye();    // PARANOIA (entries 0..127)
Picture MakeFloor();        // FLOOR24
Picture MakeEmblem();       // X
Picture MakeMemberCard(int member);  // the solo pictures
Picture MakeClosingCredits();        // all members

}  // namespace gen
