// The texture generators: each answers 65536 texels (row-major, 256 x 256)
// drawn for the palette the texture is shown with (matter_palettes.h).
#pragma once
#include <cstdint>
#include <vector>

#include "gen_common.h"

namespace gen {

using Texels = std::vector<uint8_t>;

// Metals.
Texels MakeOro();       // gold light map: reflections of a chrome ball, bright spot upper left
Texels MakeAltaqua();   // brushed aqua metal panels with bevels and rivets
Texels MakeTunel1();    // pressed steel grating, square holes (0)
Texels MakeTunel2();    // brass honeycomb mesh, hexagonal holes (0)
Texels MakeHueco();     // satin steel plate with a grid of round holes (0, black)
Texels MakePlateox2();  // riveted steel plates with rust
// Stone.
Texels MakeTunel4();    // cracked rock, cracks are holes (0)
Texels MakeGraniros();  // polished pink granite
Texels MakeBurgn812();  // burgundy marble (ramp 128..255)
Texels MakeBeige031();  // beige-gold mirror tiles under a round glow (ramp 0..127)
Texels MakeTiled3();    // glazed ceramic tiles with grout
Texels MakeAzul351();   // blue ornamental tiles (ramp 0..127)
// Patterns.
Texels MakeParanoia();  // hypnotic glossy swirl bands
Texels MakeTunel3();    // woven lattice of bands with rosettes, openings are holes (0)
Texels Make1kz04();     // rosette emblem, 0 transparent, else 128..255
Texels Make4kz04();     // Truchet maze of glossy tubes
Texels Make7kz04();     // overlapping scales
Texels Make8kz04();     // plasma
Texels MakePatrn575();  // basket weave (ramp 128..255)

// Shared helpers of the generators.
inline int Tex(int x, int y) { return (y << 8) | x; }
// Local coordinate within a period (0 <= result < period).
inline double Local(double v, double period) { return v - period * std::floor(v / period); }
// Brightness v (0..1) to an index of the ramp first..last, with a soft
// shoulder above 0.85 so highlights do not clip hard.
int Tone(double v, int first, int last);
// Rounded-box signed distance (negative inside) of a point from a box of
// half sizes hx, hy with corner radius r, centred at the origin.
double BoxDistance(double px, double py, double hx, double hy, double r);

}  // namespace gen
