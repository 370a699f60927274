// The thirteen rows of the show in the order they run, with their lengths in
// timer ticks (15,350 in all). The parts themselves sit a layer above and are
// put in by InstallShowParts (parts/show_parts.h).
#include "control/demo.h"

PartEntry PartTable[PartCount] = {
    {nullptr, 300},   // title logos
    {nullptr, 1300},  // logo zoom and spinning disc
    {nullptr, 1450},  // refracted picture
    {nullptr, 750},   // radial texture tunnel
    {nullptr, 1800},  // pulsing texture and flashing words
    {nullptr, 2100},  // cave and rocks
    {nullptr, 900},   // bouncing balls
    {nullptr, 650},   // tunnel
    {nullptr, 1200},  // switching effects
    {nullptr, 2000},  // spikes over the floor and credit wall
    {nullptr, 1350},  // ring and rock with circling thumbnail
    {nullptr, 1050},  // donut swarm and thumbnail cross
    {nullptr, 500},   // greetings in the zoom trail
};
