// Run-length decoding of packed archive entries.
#include <cstring>

#include "data/archive.h"

void DecodeRuns(const uint8_t* src, uint32_t srcLength, uint8_t* dest, uint32_t plainLength) {
  if (plainLength > DecodeBlockSize) plainLength = DecodeBlockSize;
  uint32_t in = 0, out = 0;
  while (out < plainLength && in < srcLength) {
    uint8_t b = src[in++];
    if (b <= 0xC0) {
      dest[out++] = b;
      continue;
    }
    if (in >= srcLength) break;  // a run marker without its value
    uint8_t v = src[in++];
    uint32_t n = b - 0xC0u;
    if (n > plainLength - out) n = plainLength - out;
    std::memset(dest + out, v, n);
    out += n;
  }
}
