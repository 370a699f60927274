/*
 * Changes the display's 256 colours through a single pending request: a caller names a palette and
 * a range, and the next WaitRetrace copies that range into DisplayPalette. Fades and the all-white
 * and all-black settings make the request and wait for it in the same call. Tints, gradients and
 * range fills only compute into a palette the caller supplies. DimTable is filled either by
 * arithmetic on colour numbers or by searching a palette for darker matches.
 */
#include "video/palette.h"

#include <cmath>
#include <cstring>
#include <string>

#include "data/archive.h"
#include "video/screen.h"

Palette DisplayPalette;
uint8_t DimTable[256];

namespace {

// Holds a pointer, not a copy, so the source palette must stay alive until WaitRetrace has
// uploaded it. A second request before then replaces the first, range included.
struct PendingPalette {
  bool pending = false;
  int16_t first = 0, last = 0;
  const Palette* source = nullptr;
} g_pending;

// Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Scales each channel by its percentage and truncates: 63 at 30 percent gives 18. Range ends are
// pulled in to 0..255, entries outside the range keep their value in dest, and src and dest may be
// the same palette.
void Filter(int16_t first, int16_t last, const Palette& src, Palette& dest, int pr, int pg, int pb) {
  if (first < 0) first = 0;
  if (last > 255) last = 255;
  for (int j = first; j <= last; ++j) {
    dest[3 * j + 0] = static_cast<uint8_t>(src[3 * j + 0] * pr / 100);
    dest[3 * j + 1] = static_cast<uint8_t>(src[3 * j + 1] * pg / 100);
    dest[3 * j + 2] = static_cast<uint8_t>(src[3 * j + 2] * pb / 100);
  }
}

bool ValidRange(int16_t first, int16_t last) { return first >= 0 && last <= 255 && first <= last; }

}  // namespace

bool LoadPalette(Palette& dest, std::string_view name) {
  std::string full(name);
  if (full.find('.') == std::string::npos) full += ".RGB";
  ArchiveFile f;
  if (OpenEntry(f, full) != EntryOpened) return false;
  char magic[3] = {};
  ReadEntry(f, magic, 3);
  if (std::memcmp(magic, "PAL", 3) != 0) {
    CloseEntry(f);
    return false;
  }
  ReadEntry(f, dest.bytes, 768);
  CloseEntry(f);
  return true;
}

void SetPalettePending(int16_t first, int16_t last, const Palette& p) {
  g_pending.pending = true;
  g_pending.first = first;
  g_pending.last = last;
  g_pending.source = &p;
}

bool PalettePending() { return g_pending.pending; }

void UploadPendingPalette() {
  if (!g_pending.pending || g_pending.source == nullptr) return;
  // Cleared before the range check, so a request with a bad range is dropped instead of being
  // tried again at the next retrace.
  g_pending.pending = false;
  if (!ValidRange(g_pending.first, g_pending.last)) return;
  const int from = 3 * g_pending.first;
  const int count = 3 * (g_pending.last - g_pending.first + 1);
  std::memcpy(DisplayPalette.bytes + from, g_pending.source->bytes + from, count);
}

void ReadPalette(int16_t first, int16_t last, Palette& dest) {
  if (!ValidRange(first, last)) return;
  const int from = 3 * first;
  std::memcpy(dest.bytes + from, DisplayPalette.bytes + from, 3 * (last - first + 1));
}

void FadeToPalette(int16_t first, int16_t last, const Palette& target) {
  if (!ValidRange(first, last)) return;
  Palette start, out;
  ReadPalette(first, last, start);
  // Takes 65 steps of one retrace each; the last gives the target exactly. From 10 to 63, step 32
  // gives (320 + 2016) / 64 = 36.
  for (int i = 0; i <= FadeSteps; ++i) {
    for (int j = 3 * first; j < 3 * (last + 1); ++j)
      out[j] = static_cast<uint8_t>((start[j] * (FadeSteps - i) + target[j] * i) / FadeSteps);
    SetPalettePending(first, last, out);
    WaitRetrace();
  }
}

void FadeToColour(int16_t first, int16_t last, Colour c) {
  Palette target;
  FillPaletteRange(target, first, last, c);
  FadeToPalette(first, last, target);
}

static void PaletteAll(uint8_t value) {
  Palette p;
  std::memset(p.bytes, value, sizeof p.bytes);
  // p is local, so the wait below has to upload it before this function returns.
  SetPalettePending(0, 255, p);
  WaitRetrace();
}

void PaletteWhite() { PaletteAll(63); }
void PaletteBlack() { PaletteAll(0); }

void TintBlue(int16_t first, int16_t last, const Palette& src, Palette& dest) { Filter(first, last, src, dest, 30, 11, 59); }
void TintRed(int16_t first, int16_t last, const Palette& src, Palette& dest) { Filter(first, last, src, dest, 59, 11, 30); }
void TintYellow(int16_t first, int16_t last, const Palette& src, Palette& dest) { Filter(first, last, src, dest, 100, 100, 0); }

void FillPaletteRange(Palette& p, int16_t first, int16_t last, Colour c) {
  if (first < 0) first = 0;
  if (last > 255) last = 255;
  for (int j = first; j <= last; ++j) {
    p[3 * j + 0] = c.r;
    p[3 * j + 1] = c.g;
    p[3 * j + 2] = c.b;
  }
}

void PaletteGradient(int16_t first, Colour a, int16_t last, Colour b, Palette& p) {
  if (!ValidRange(first, last)) return;
  const uint8_t from[3] = {a.r, a.g, a.b};
  const uint8_t to[3] = {b.r, b.g, b.b};
  // A single entry takes colour a; the step below would divide by zero.
  if (last == first) {
    for (int k = 0; k < 3; ++k) p[3 * first + k] = from[k];
    return;
  }
  for (int k = 0; k < 3; ++k) {
    // Single precision, as the coprocessor is set up for.
    const float step = static_cast<float>(static_cast<int>(to[k]) - static_cast<int>(from[k])) /
                       static_cast<float>(last - first);
    // From 0 to 63 over entries 0..4 the step is 15.75, which gives 0, 16, 32, 47 and 63.
    for (int i = first; i <= last; ++i) {
      const float offset = static_cast<float>(i - first) * step;
      p[3 * i + k] = static_cast<uint8_t>(from[k] + RoundHalfEven(offset));
    }
    p[3 * last + k] = to[k];
  }
}

uint8_t NearestColour(Colour c, const Palette& p) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = std::abs(p[3 * i] - c.r), dg = std::abs(p[3 * i + 1] - c.g), db = std::abs(p[3 * i + 2] - c.b);
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index among equally near colours.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

void InitDimTable() {
  for (int i = 0; i < 128; ++i) {
    DimTable[i] = static_cast<uint8_t>(RoundHalfEven(i / 1.4));
    DimTable[128 + i] = static_cast<uint8_t>(128 + RoundHalfEven(i / 1.4));
  }
  // 1 / 1.4 rounds back to 1, so without this a repeatedly dimmed pixel would stop at 1. With it,
  // 5 runs through 4, 3, 2 and 1 to 0.
  DimTable[1] = 0;
  DimTable[129] = 0;
}

void BuildDimTable(double factor, const Palette& p) {
  for (int i = 0; i < 256; ++i) {
    int target[3];
    for (int k = 0; k < 3; ++k) {
      float t = static_cast<float>(p[3 * i + k] * factor);
      if (t > 63.0f) t = 63.0f;
      target[k] = RoundHalfEven(t);
    }
    long best = 655350;
    int bestIndex = 0;
    for (int j = 0; j < 256; ++j) {
      // An entry is never its own match, so dimming moves to another index even when the scaled
      // colour is still nearest to the original.
      if (j == i) continue;
      const long dr = std::abs(p[3 * j] - target[0]), dg = std::abs(p[3 * j + 1] - target[1]),
                 db = std::abs(p[3 * j + 2] - target[2]);
      const long d = RoundHalfEven(std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db)));
      if (d < best) {
        best = d;
        bestIndex = j;
      }
    }
    DimTable[i] = static_cast<uint8_t>(bestIndex);
  }
  DimTable[0] = 0;
}
