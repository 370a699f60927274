/*
 * Maps texture names to 256-colour palettes and to the index ranges of their ramps, and builds
 * three further palettes. Colours come from key tables that BuildRamp spreads over one ramp of 256
 * entries or two of 128, or, in PalettePrueba, from Hsv. TexturePalette and TextureLayout each
 * test the name on their own, so a texture that gets two ramps in one must get them in the other
 * too. The key tables are built at program start, so no other file's static initialiser may call
 * in here.
 */
#include "matter_palettes.h"

#include "gen_common.h"

namespace gen {


// Finds the last ramp that starts at or below c, which relies on first being in ascending order.
// With starts {0, 128}, 127 gives ramp 0 and 128 gives ramp 1; a c below every start gives 0.
int RampLayout::RampOf(int c) const {
  int k = 0;
  for (std::size_t i = 0; i < first.size(); ++i)
    if (c >= first[i]) k = static_cast<int>(i);
  return k;
}

namespace {

Pal Single(const std::vector<Key>& keys) {
  Pal p{};
  BuildRamp(p.data(), 0, 255, keys);
  return p;
}

Pal Double(const std::vector<Key>& low, const std::vector<Key>& high) {
  // Each half is a full ramp from dark to bright, so the brightness falls back at index 128, and
  // an index must not be blended or dithered across that border.
  Pal p{};
  BuildRamp(p.data(), 0, 127, low);
  BuildRamp(p.data(), 128, 255, high);
  return p;
}

// The key tables run from black to a pale tone with components of 0..63, in the order BuildRamp
// needs. A key's place in the ramp follows from its brightness, not its position in the list: {26,
// 12, 1} here has a luma of about 14.9 out of 62.7 and so lands near index 61, where even spacing
// would put it near 73. Changing one key's brightness thus moves the colours around it as well.
const std::vector<Key> kGold = {{0, 0, 0},    {10, 4, 0},   {26, 12, 1},  {44, 26, 4},
                                {56, 40, 10}, {62, 53, 24}, {63, 61, 46}, {63, 63, 60}};
const std::vector<Key> kAqua = {{0, 0, 0},    {0, 6, 10},   {2, 18, 24},  {8, 34, 38},
                                {22, 48, 50}, {42, 58, 58}, {61, 63, 63}};
const std::vector<Key> kMagenta = {{0, 0, 0},    {8, 0, 14},   {22, 2, 30},  {40, 8, 40},
                                   {54, 22, 46}, {62, 42, 54}, {63, 61, 62}};
const std::vector<Key> kSteel = {{0, 0, 0},    {4, 6, 9},    {14, 17, 22}, {28, 32, 38},
                                 {42, 46, 52}, {54, 57, 61}, {63, 63, 63}};
const std::vector<Key> kFire = {{0, 0, 0},    {14, 1, 0},   {32, 6, 0},   {48, 16, 2},
                                {60, 32, 8},  {63, 50, 26}, {63, 62, 54}};
const std::vector<Key> kLime = {{0, 0, 0},    {2, 8, 0},    {8, 22, 2},   {20, 36, 4},
                                {36, 48, 10}, {52, 58, 30}, {62, 63, 56}};
const std::vector<Key> kViolet = {{0, 0, 0},    {3, 2, 16},   {10, 8, 34},  {20, 20, 50},
                                  {32, 38, 60}, {48, 54, 63}, {62, 62, 63}};
const std::vector<Key> kBlueSteel = {{0, 0, 0},    {2, 4, 12},   {6, 14, 28},
                                     {14, 28, 44}, {30, 44, 56}, {50, 58, 62}, {63, 63, 63}};
const std::vector<Key> kMoss = {{0, 0, 0},    {4, 8, 0},    {12, 20, 2},  {24, 34, 6},
                                {40, 46, 14}, {56, 58, 34}, {63, 63, 56}};
const std::vector<Key> kRuby = {{0, 0, 0},    {12, 0, 6},   {28, 2, 14},  {44, 10, 22},
                                {56, 26, 34}, {62, 46, 50}, {63, 62, 62}};
const std::vector<Key> kRust = {{0, 0, 0},    {8, 4, 2},    {20, 10, 4},  {34, 18, 8},
                                {46, 30, 16}, {54, 42, 28}, {60, 54, 44}, {63, 62, 58}};
const std::vector<Key> kGranite = {{0, 0, 0},    {8, 5, 5},    {20, 13, 13}, {34, 24, 23},
                                   {46, 35, 33}, {55, 46, 44}, {61, 56, 54}, {63, 62, 61}};
const std::vector<Key> kJade = {{0, 0, 0},    {0, 8, 6},    {4, 20, 16},  {12, 34, 28},
                                {26, 46, 38}, {44, 56, 50}, {62, 63, 61}};
const std::vector<Key> kAmber = {{0, 0, 0},    {16, 4, 0},   {36, 12, 0},  {52, 26, 2},
                                 {62, 42, 10}, {63, 56, 32}, {63, 63, 58}};
const std::vector<Key> kAzure = {{0, 0, 0},    {1, 3, 14},   {4, 10, 32},  {12, 22, 50},
                                 {28, 38, 60}, {48, 54, 63}, {62, 63, 63}};
const std::vector<Key> kBurgundy = {{0, 0, 0},    {12, 1, 4},   {26, 3, 9},   {40, 8, 16},
                                    {52, 20, 26}, {60, 38, 42}, {63, 58, 58}};
const std::vector<Key> kBeige = {{0, 0, 0},    {10, 8, 5},   {24, 19, 12}, {38, 32, 22},
                                 {50, 44, 32}, {58, 54, 44}, {63, 62, 58}};
const std::vector<Key> kTeal = {{0, 0, 0},    {0, 8, 10},   {2, 20, 24},  {8, 34, 38},
                                {20, 48, 50}, {40, 58, 58}, {60, 63, 63}};

// HSV (hue in turns) to 6-bit RGB.
void Hsv(double h, double s, double v, uint8_t* out) {
  // Hue wraps, so 1.5 turns counts as 0.5. The whole part of the sixfold hue is the sector, the
  // rest the position in it: 0.5 gives sector 3 with f = 0, which at full s and v is (0, 63, 63).
  h = Fract(h) * 6.0;
  int i = static_cast<int>(h);
  double f = h - i;
  // Within a sector one channel holds v, one holds the floor p, and the third rises as t or falls
  // as q. At f = 0, t equals p and q equals v, so neighbouring sectors meet without a jump.
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r, g, b;
  switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    // Sector 5; being the default, it also leaves r, g and b set whatever i is.
    default: r = v, g = p, b = q; break;
  }
  out[0] = static_cast<uint8_t>(Clamp(RoundInt(r * 63), 0, 63));
  out[1] = static_cast<uint8_t>(Clamp(RoundInt(g * 63), 0, 63));
  out[2] = static_cast<uint8_t>(Clamp(RoundInt(b * 63), 0, 63));
}

}  // namespace

Pal TexturePalette(const std::string& n) {
  // Names are compared exactly, including case.
  if (n == "ORO") return Single(kGold);
  if (n == "ALTAQUA") return Single(kAqua);
  if (n == "PARANOIA") return Single(kMagenta);
  if (n == "HUECO") return Single(kSteel);
  if (n == "4KZ04") return Single(kFire);
  if (n == "7KZ04") return Single(kLime);
  if (n == "8KZ04") return Single(kViolet);
  if (n == "TUNEL1") return Single(kBlueSteel);
  if (n == "TUNEL2") return Single(kMoss);
  if (n == "TUNEL3") return Single(kRuby);
  if (n == "TUNEL4" || n == "PLATEOX2") return Single(kRust);
  if (n == "GRANIROS") return Single(kGranite);
  if (n == "TILED3") return Single(kJade);
  // Both halves hold the same ramp, so c and c + 128 show the same colour, but the layout still
  // has to treat them as two.
  if (n == "1KZ04") return Double(kAmber, kAmber);
  if (n == "AZUL351" || n == "BURGN812") return Double(kAzure, kBurgundy);
  if (n == "BEIGE031" || n == "PATRN575") return Double(kBeige, kTeal);
  // An unknown name gets the steel ramp instead of an error, and TextureLayout likewise answers
  // with a single ramp.
  return Single(kSteel);
}

RampLayout TextureLayout(const std::string& n) {
  // These are the names that get Double above. If one were missing here, its indices would be
  // treated as a single ramp although the brightness drops at 128.
  if (n == "1KZ04" || n == "AZUL351" || n == "BURGN812" || n == "BEIGE031" || n == "PATRN575")
    return RampLayout{{0, 128}, {127, 255}};
  return RampLayout{{0}, {255}};
}

Pal PaletteColores() {
  return Single({{0, 0, 0}, {4, 0, 16}, {20, 0, 30}, {40, 4, 20}, {56, 16, 4}, {62, 36, 0},
                 {63, 54, 16}, {63, 63, 60}});
}

Pal PaletteMore() {
  Pal p{};
  // Entry 0 stays black from the zero fill. The ramp ends in full white at entry 100, so it runs
  // into the white entries after it without a step.
  BuildRamp(p.data(), 1, 100, {{2, 2, 14}, {4, 12, 34}, {10, 30, 52}, {30, 50, 62}, {56, 62, 63},
                                    {63, 63, 63}});
  for (int i = 101; i < 256; ++i) p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = 63;
  return p;
}

Pal PalettePrueba() {
  Pal p{};
  for (int i = 1; i < 256; ++i) {
    // Entry 0 stays black; t runs from 0 at entry 1 to 1 at entry 255.
    double t = (i - 1) / 254.0;
    double v = 0.55 + 0.45 * t;
    // Saturation holds at 0.85 up to entry 199 and then fades to 0, while v reaches 1, so entry
    // 255 is pure white.
    double s = 0.85 * (1.0 - Smoothstep(0.78, 1.0, t));
    // The hue goes round twice: entry 128 has t = 0.5, a hue of 1.0, and is back at the red of
    // entry 1, only brighter.
    Hsv(t * 2.0, s, v, &p[3 * i]);
  }
  return p;
}

}  // namespace gen
