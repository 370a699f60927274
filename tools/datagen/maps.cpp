// The lookup maps: RAIZ.BIN, the distance table of the radial tunnel, and
// TUNEL.BIN, the row and column maps of the tunnel.
#include <cmath>

#include "datagen.h"
#include "gen_common.h"

namespace {

// Byte i is the texture column for the squared distance i from the screen
// centre: the distance itself, sqrt(i) rounded (the part reads indices up to
// 35401, so up to 188; the rest of the 65535 bytes stays within 255).
std::vector<uint8_t> MakeRaiz() {
  std::vector<uint8_t> t(65535);
  for (uint32_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(gen::ISqrtRound(i) > 255 ? 255 : gen::ISqrtRound(i));
  return t;
}

// Two maps of 100 lines x 160 bytes for 2 x 2 pixel blocks. The part shows
// map line j, column i at block row 99 - j, block column 159 - i, so the
// block centre on screen lies at (319 - 2i, 199 - 2j) and, from the
// projection centre (160, 100), at (159 - 2i, 99 - 2j). Row map: depth, a
// constant over the distance, wrapping every 256 rows. Column map: the
// angle around the centre, 0..255 for one full turn (it wraps exactly once).
std::vector<uint8_t> MakeTunnel() {
  const double depth = 4096.0;
  std::vector<uint8_t> out(32000);
  for (int j = 0; j < 100; ++j) {
    for (int i = 0; i < 160; ++i) {
      double dx = 159.0 - 2.0 * i, dy = 99.0 - 2.0 * j;
      double rho = std::sqrt(dx * dx + dy * dy);
      int row = static_cast<int>(std::floor(depth / rho));
      double turn = gen::Atan2(dy, dx) / gen::TwoPi;  // -0.5 .. 0.5
      if (turn < 0) turn += 1.0;
      int col = static_cast<int>(std::floor(turn * 256.0));
      out[j * 160 + i] = static_cast<uint8_t>(row & 255);
      out[16000 + j * 160 + i] = static_cast<uint8_t>(col & 255);
    }
  }
  return out;
}

}  // namespace

void GenMaps(EntryList& out) {
  out.push_back({"RAIZ.BIN", MakeRaiz()});
  out.push_back({"TUNEL.BIN", MakeTunnel()});
}
