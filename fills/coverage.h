// Which pixels a triangle fill writes, found without writing them: the same
// rejection tests, x walks and row rules as the fills, and nothing else. The
// scene renderer uses it to leave out the faces that later faces hide whole.
//
// The cover of a triangle whose three corners share one row may differ from
// its fill (such a fill reads one edge table as an earlier triangle left it);
// the scene renderer never draws those.
#pragma once
#include <cstdint>

#include "fills/vertex.h"

// The fills whose writes a cover can stand for; each names the fill with
// that rule set (FillFlat, FillGouraud, FillTextured, FillTexturedShaded,
// FillTexturedGouraud, FillTexturedEnv).
enum class CoverRule : uint8_t { Flat, Gouraud, Textured, TexturedShaded, TexturedGouraud, TexturedEnv };

// A mask of the clip window, one bit a pixel: row y is words
// y * CoverRowWords .. y * CoverRowWords + 4, pixel x bit x % 64 of word x / 64.
constexpr int CoverRowWords = 5;
constexpr int CoverMaskWords = CoverRowWords * 200;

struct CoverResult {
  bool drawn;     // what the fill would answer
  bool revealed;  // some pixel it writes was not set in the mask before
};

// Sets in the mask every pixel the fill of that rule would write for this
// triangle. Leaves the fills' edge tables alone.
// Reads the corners' x and y alone.
CoverResult CoverTriangle(CoverRule rule, const FillVertex& a, const FillVertex& b, const FillVertex& c,
                          uint64_t* mask);
