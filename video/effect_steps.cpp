#include "video/effect_steps.h"

#include <cstring>

#include "video/effects.h"
#include "video/palette.h"
#include "video/screen.h"

namespace {

constexpr int W = ScreenWidth;
constexpr uint32_t FirstInner = W;           // offset 320
constexpr uint32_t EndInner = 64960;         // one past offset 64959

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

void ToggleInterlace() { InterlaceParity ^= 1; }

// The smoothing of one run of pixels [begin, end), in place, left to right.
// The left neighbour is carried in a register: it is the value just written.
inline void SmoothRun(uint8_t* t, uint32_t begin, uint32_t end) {
  unsigned left = t[begin - 1];
  for (uint32_t p = begin; p < end; ++p) {
    unsigned s = (left + t[p + 1] + t[p + W] + t[p - W]) >> 2;
    left = s > 0 ? s - 1 : 0;
    t[p] = static_cast<uint8_t>(left);
  }
}

}  // namespace

void Smooth(uint8_t* t) { SmoothRun(t, FirstInner, EndInner); }

void SmoothInterlaced(uint8_t* t) {
  for (int y = InterlaceParity + 1; y <= InterlaceParity + 197; y += 2)
    SmoothRun(t, static_cast<uint32_t>(y) * W, static_cast<uint32_t>(y + 1) * W);
  ToggleInterlace();
}

void DimScreen(uint8_t* t) {
  for (uint32_t p = 0; p < FullBufferSize; ++p) t[p] = DimTable[t[p]];
}

void DimInterlaced(uint8_t* t) {
  for (int y = InterlaceParity; y <= InterlaceParity + 198; y += 2) {
    uint8_t* row = t + y * W;
    for (int x = 0; x < W; ++x) row[x] = DimTable[row[x]];
  }
  ToggleInterlace();
}

void SmoothDim(uint8_t* t) {
  // DimTable over the neighbour sum (0..1020) itself, so that the chain from
  // one pixel to the next is an add and a load.
  uint8_t bySum[1024];
  for (int v = 0; v < 1024; ++v) bySum[v] = DimTable[v >> 2];
  unsigned left = t[FirstInner - 1];
  for (uint32_t p = FirstInner; p < EndInner; ++p) {
    left = bySum[left + t[p + 1] + t[p + W] + t[p - W]];
    t[p] = static_cast<uint8_t>(left);
  }
}

void SmoothOver(const uint8_t* src, uint8_t* dest) {
  for (uint32_t p = FirstInner; p < EndInner; ++p) {
    unsigned s = (src[p - 1] + src[p + 1] + src[p + W] + src[p - W]) >> 2;
    // Written as a blend so the loop stays branch-free; a 0 keeps dest.
    dest[p] = s != 0 ? static_cast<uint8_t>(s) : dest[p];
  }
}

void InterlacedCopy(const uint8_t* src, uint8_t* dest) {
  for (int y = InterlaceParity; y <= InterlaceParity + 198; y += 2)
    std::memmove(dest + y * W, src + y * W, W);
  ToggleInterlace();
}

void InterlacedShowRestore(uint8_t* t, const uint8_t* restore, uint8_t* dest) {
  for (int y = InterlaceParity; y <= InterlaceParity + 198; y += 2) {
    std::memmove(dest + y * W, t + y * W, W);
    std::memmove(t + y * W, restore + y * W, W);
  }
  ToggleInterlace();
}

void InterlacedShowClear(uint8_t* t, uint8_t fill, uint8_t* dest) {
  for (int y = InterlaceParity; y <= InterlaceParity + 198; y += 2) {
    std::memmove(dest + y * W, t + y * W, W);
    std::memset(t + y * W, fill, W);
  }
  ToggleInterlace();
}

void ShowAndClear(uint8_t* t, uint8_t fill, uint8_t* dest) {
  std::memmove(dest, t, FullBufferSize);
  std::memset(t, fill, FullBufferSize);
}

void OverlayNonZero(const uint8_t* src, uint8_t* dest) {
  for (uint32_t p = 0; p < VisibleBytes; ++p) dest[p] = src[p] != 0 ? src[p] : dest[p];
}

void Jitter(const uint8_t* src, uint8_t* dest) {
  // The table read as source offsets once per frame; values above 8 (a table
  // written by hand) are folded back into range.
  int16_t offsets[RandomTableSize];
  for (int i = 0; i < RandomTableSize; ++i) {
    const uint8_t j = RandomTable[i];
    offsets[i] = JitterOffsets[j < 9 ? j : j % 9];
  }
  uint32_t k = JitterSeeds[0] & (RandomTableSize - 1);
  int source = 0;
  for (int y = 1; y <= 197; ++y) {
    const int rowStart = y * W;
    for (int x = 1; x <= 318; ++x) {
      const int p = rowStart + x;
      source = p + offsets[k];
      dest[p] = src[source];
      k = (k + 1) & (RandomTableSize - 1);
    }
  }
  // The seeds of the next frame, from the last pixel written (v), the last
  // table value used (j), that pixel's source offset (q) and k as left.
  const uint16_t v = src[source];
  const uint16_t j = RandomTable[(k - 1) & (RandomTableSize - 1)];
  const uint16_t q = static_cast<uint16_t>(source);
  uint16_t a = static_cast<uint16_t>((v * 256 + 2 * j) ^ k);
  uint16_t s2 = static_cast<uint16_t>(JitterSeeds[1] + v);
  a = static_cast<uint16_t>(a ^ s2);
  s2 = static_cast<uint16_t>(s2 ^ q);
  JitterSeeds[0] = a;
  JitterSeeds[1] = s2;
}

void Pixelate(const uint8_t* src, uint8_t* dest) {
  if (PixelColumns == 0 || PixelRows == 0) return;
  const int bw = W / PixelColumns;
  const int bh = ScreenHeight / PixelRows;
  if (bw == 0 || bh == 0) return;
  const int rows = PixelRows;
  const int span = PixelColumns * bw;  // the right remainder is not written
  // The sampled column of every covered column, x - x mod bw.
  uint16_t sample[W];
  for (int x = 0; x < span; ++x) sample[x] = static_cast<uint16_t>(x - x % bw);
  for (int br = 0; br < rows; ++br) {
    const int top = br * bh * W;
    // The block row's first line, then the same line repeated.
    uint8_t* first = dest + top;
    const uint8_t* samples = src + top;
    for (int x = 0; x < span; ++x) first[x] = samples[sample[x]];
    for (int line = 1; line < bh; ++line) std::memcpy(first + line * W, first, static_cast<std::size_t>(span));
  }
}

void Diamonds(uint8_t* src, uint8_t* dest, bool clear, uint8_t fill) {
  for (int cy = 0; cy < 40; ++cy) {
    for (int cx = 0; cx < 64; ++cx) {
      const int o = cy * 5 * W + cx * 5;
      const uint8_t c = src[o];
      if (clear) src[o] = fill;
      uint8_t* d = dest + o;
      d[2] = c;
      d[W + 1] = c;
      d[W + 2] = c;
      d[W + 3] = c;
      d[2 * W + 0] = c;
      d[2 * W + 1] = c;
      d[2 * W + 2] = c;
      d[2 * W + 3] = c;
      d[2 * W + 4] = c;
      d[3 * W + 1] = c;
      d[3 * W + 2] = c;
      d[3 * W + 3] = c;
      d[4 * W + 2] = c;
    }
  }
}

namespace {

template <CheckerKind Kind>
void CheckerSpans(uint8_t* t, const uint8_t* restore, uint32_t fill4, uint32_t pattern, uint8_t* dest) {
  for (int y = 0; y < ScreenHeight; ++y) {
    CheckerRowParity ^= 1;
    // Even rows (parity 1 after the toggle) start one byte into the row, so
    // their span ends with the next row's first pixel, which the odd row
    // below then reads as it was left.
    const uint32_t start = static_cast<uint32_t>(y) * W + CheckerRowParity;
    for (uint32_t o = start; o < start + W; o += 4) {
      const uint32_t unit = Load32(t + o);
      if constexpr (Kind == CheckerKind::Mask) {
        Store32(dest + o, unit & pattern);
      } else if constexpr (Kind == CheckerKind::Clear) {
        Store32(dest + o, unit & pattern);
        Store32(t + o, fill4);
      } else {
        Store32(dest + o, unit);
        Store32(t + o, Load32(restore + o) & pattern);
      }
    }
  }
}

}  // namespace

void CheckerCopy(CheckerKind kind, uint8_t* t, const uint8_t* restore, uint8_t fill,
                 uint32_t pattern, uint8_t* dest) {
  const uint32_t fill4 = 0x01010101u * fill;
  switch (kind) {
    case CheckerKind::Mask:
      CheckerSpans<CheckerKind::Mask>(t, restore, fill4, pattern, dest);
      break;
    case CheckerKind::Clear:
      CheckerSpans<CheckerKind::Clear>(t, restore, fill4, pattern, dest);
      break;
    case CheckerKind::Restore:
      CheckerSpans<CheckerKind::Restore>(t, restore, fill4, pattern, dest);
      break;
  }
}

void ZoomFrame(const uint8_t* src, uint8_t* dest) {
  for (int y = 0; y < ScreenHeight; ++y) {
    const uint8_t* row = src + (ZoomRows[y] & 0xFFFFu);
    uint8_t* out = dest + y * W;
    for (int x = 0; x < W; x += 2) {
      out[x] = row[ZoomColumns[x + 1]];
      out[x + 1] = row[ZoomColumns[x]];
    }
  }
}

void MixFrame(uint8_t* screen, uint8_t* back, const uint8_t* mix, uint8_t* dest) {
  for (uint32_t p = 0; p < VisibleBytes; ++p) {
    const unsigned s = screen[p];
    const unsigned b = back[p];
    screen[p] = mix[b];
    const uint8_t n = mix[s * 256 + b];
    back[p] = n;
    dest[p] = n;
  }
}
