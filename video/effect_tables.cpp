/*
 * Keeps the state the effect steps share between frames. InitEffects fills the jitter table and
 * seeds, which are zero until then, and resets the rest; the setters later change the block grid
 * and mix table.
 */
#include <cmath>

#include "data/memory.h"
#include "video/effects.h"
#include "video/draw_probe.h"

uint8_t InterlaceParity = 0;
uint8_t CheckerRowParity = 0;
uint32_t CheckerPatterns[3] = {CheckerStartPattern, CheckerStartPattern, CheckerStartPattern};
const int16_t JitterOffsets[9] = {-321, -320, -321, -1, 0, 1, 319, 320, 321};
uint8_t RandomTable[RandomTableSize];
uint16_t JitterSeeds[2];
uint16_t PixelColumns = 320;
uint16_t PixelRows = 200;

namespace {

struct IdentityMix {
  uint8_t entries[65536];
  constexpr IdentityMix() : entries() {
    // Entry s * 256 + b is b, so MixFrame leaves the back pixel unchanged.
    for (int i = 0; i < 65536; ++i) entries[i] = static_cast<uint8_t>(i & 0xFF);
  }
};
constexpr IdentityMix g_identity{};

const uint8_t* g_mixTable = g_identity.entries;

}  // namespace

const uint8_t* const IdentityMixTable = g_identity.entries;

void InitEffects() {
  for (int i = 0; i < RandomTableSize; ++i) RandomTable[i] = static_cast<uint8_t>(Random(9));
  JitterSeeds[0] = Random(1024);
  JitterSeeds[1] = Random(1024);
  BuildZoomTables(15);
  PixelColumns = 320;
  PixelRows = 200;
  InterlaceParity = 0;
  CheckerRowParity = 0;
  for (uint32_t& p : CheckerPatterns) p = CheckerStartPattern;
  g_mixTable = g_identity.entries;
}

void SetPixelation(uint16_t columns) {
  Probe2D(Draw2D::Pixelation, columns);
  switch (columns) {
    case 5: case 10: case 20: case 40: case 80: case 160: case 320:
      PixelColumns = columns;
      // Ties go to even in the default rounding mode: 20 columns give 12.5, so 12 rows.
      PixelRows = static_cast<uint16_t>(std::nearbyint(columns * 0.625));
      break;
    default:
      break;
  }
}

// Keeps only the pointer, so the table must outlive its use; null selects the identity table.
void SetEffectMixTable(const uint8_t* table) {
  g_mixTable = table != nullptr ? table : g_identity.entries;
}

const uint8_t* EffectMixTable() { return g_mixTable; }
