// Shade tables and the mixing table, built by index arithmetic on the ramp
// layout of the palettes they are used with.
#pragma once
#include <cstdint>
#include <vector>

#include "matter_palettes.h"

namespace gen {

// 65536 bytes, [colour][level]: level 128 keeps the colour, lower levels move
// it down its ramp towards the ramp's black, higher levels up towards the
// ramp's top (near white). A ramp's black stays black at every level.
// floor (0..128, in 128ths) is the part of the colour that level 0 keeps:
// with a floor the faces turned away from the light stay readable; levels
// 0..128 then run evenly from that part up to the colour itself.
std::vector<uint8_t> ShadeTable(const RampLayout& layout, int floor = 0);
// The floor of the sets whose objects the light leaves in the dark (MIX2, MIX).
constexpr int LitFloor = 48;

// 65536 bytes, [screen colour][shade]: the colour m such that
// shade[m][shade] comes closest to a see-through glass over the screen
// colour (the screen shows through, the lit parts add light). Row 0 is the
// identity, as the loader makes it. For single-ramp palettes.
std::vector<uint8_t> GlassTable(const std::vector<uint8_t>& shade);

}  // namespace gen
