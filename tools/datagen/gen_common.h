// The data generator's kit, all of it: maths (gen_math.h), hashing and the
// random generator (gen_random.h), the tiling and solid noise of textures and
// objects (gen_noise.h), fields (gen_field.h) and palette ramps
// (gen_palette.h). The pictures' own noise is gen_plane_noise.h, the vectors
// gen_vector.h.
#pragma once

#include "gen_field.h"
#include "gen_math.h"
#include "gen_noise.h"
#include "gen_palette.h"
#include "gen_random.h"
