// The thirteen parts in the order they run, with their lengths in timer
// ticks (15,350 in all).
#include "control/demo.h"
#include "parts/parts.h"

PartEntry PartTable[PartCount] = {
    {PartTitleLogos, 300},   // title logos
    {PartLogoZoom, 1300},  // logo zoom and spinning disc
    {PartRefractedPicture, 1450},  // refracted picture
    {PartRadialTunnel, 750},   // radial texture tunnel
    {PartPulsingTexture, 1800},  // pulsing texture and flashing words
    {PartCaveRocks, 2100},  // cave and rocks
    {PartBouncingBalls, 900},   // bouncing balls
    {PartTunnel, 650},   // tunnel
    {PartSwitchingEffects, 1200},  // switching effects
    {PartSpikes, 2000},  // spikes over the floor and credit wall
    {PartRingRock, 1350},  // ring and rock with circling thumbnail
    {PartDonutSwarm, 1050},  // donut swarm and thumbnail cross
    {PartGreetings, 500},   // greetings in the zoom trail
};
