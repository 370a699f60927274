// The thirteen parts in the order they run, with their lengths in timer
// ticks (15,350 in all). Rows whose part is not built yet run the
// placeholder, which shows black frames for the row's length.
#include "control/demo.h"
#include "control/placeholder_part.h"
#include "parts/parts.h"

PartEntry PartTable[PartCount] = {
    {PlaceholderPart, 300},   // title logos
    {PlaceholderPart, 1300},  // logo zoom and spinning disc
    {PlaceholderPart, 1450},  // refracted picture
    {PlaceholderPart, 750},   // radial texture tunnel
    {PlaceholderPart, 1800},  // pulsing texture and flashing words
    {PlaceholderPart, 2100},  // cave and rocks
    {PlaceholderPart, 900},   // bouncing balls
    {PlaceholderPart, 650},   // tunnel
    {PlaceholderPart, 1200},  // switching effects
    {PlaceholderPart, 2000},  // spikes over the floor and credit wall
    {PlaceholderPart, 1350},  // ring and rock with circling thumbnail
    {PlaceholderPart, 1050},  // donut swarm and thumbnail cross
    {PlaceholderPart, 500},   // greetings in the zoom trail
};
