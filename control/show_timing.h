// When each part starts in a whole run of the show, and when the show ends:
// milliseconds of the part clock's time from the start of the music (the
// headless host's virtual clock, which the window host follows). The music
// is composed to these times, and a run started at a later part starts the
// music where the whole show would be then, so that the part hears its own
// section and sees its own cues. A test runs the whole show and holds the
// table to it.
#pragma once
#include <cstdint>

constexpr int ShowParts = 13;
constexpr uint32_t ShowPartStartMs[ShowParts] = {
    0,       // title logos
    3957,    // logo zoom and spinning disc
    17885,   // refracted picture
    32385,   // radial texture tunnel
    39900,   // pulsing texture and flashing words
    57914,   // cave and rocks
    78928,   // bouncing balls
    87928,   // tunnel
    94442,   // switching effects
    107371,  // spikes over the floor and credit wall
    129757,  // ring and rock with circling thumbnail
    143271,  // donut swarm and thumbnail cross
    154700,  // greetings in the zoom trail
};
constexpr uint32_t ShowEndMs = 159714;
