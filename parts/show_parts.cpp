// The parts of the show, row by row (see parts.h for the order).
#include "parts/show_parts.h"

#include "control/demo.h"
#include "parts/parts.h"

void InstallShowParts() {
  static constexpr void (*Show[PartCount])() = {
      PartTitleLogos,       PartLogoZoom, PartRefractedPicture, PartRadialTunnel, PartPulsingTexture,
      PartCaveRocks,        PartBouncingBalls, PartTunnel,       PartSwitchingEffects, PartSpikes,
      PartRingRock,         PartDonutSwarm, PartGreetings,
  };
  for (int row = 0; row < PartCount; ++row) PartTable[row].procedure = Show[row];
}
