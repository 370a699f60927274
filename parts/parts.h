// The thirteen visual parts, in the order the part table runs them.
#pragma once

void PartTitleLogos();        // row 0
void PartLogoZoom();          // row 1
void PartRefractedPicture();  // row 2
void PartRadialTunnel();      // row 3
void PartPulsingTexture();    // row 4
void PartCaveRocks();         // row 5
void PartBouncingBalls();     // row 6
void PartTunnel();            // row 7
void PartSwitchingEffects();  // row 8
void PartSpikes();            // row 9
void PartRingRock();          // row 10
void PartDonutSwarm();        // row 11
void PartGreetings();         // row 12
