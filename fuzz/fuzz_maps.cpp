// The tunnel maps as the parts read them: "TUNEL.BIN" as two 16000-byte
// blocks, "RAIZ.BIN" as one read of 65535 bytes into a 65536-byte block;
// every byte then picks a texel of a 256 x 256 texture.
#include <cstring>

#include "data/archive.h"
#include "harness.h"

namespace {
constexpr uint16_t MapBytes = 16000;
constexpr uint16_t DistanceBytes = 65535;

uint32_t Sample(const uint8_t* rows, const uint8_t* columns, uint32_t n, const uint8_t* texture) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum += texture[rows[i] * 256 + (columns ? columns[i] : i & 0xFF)];
  return sum;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartOnce({});
  static uint8_t texture[65536];
  const bool packed = LoaderImageHasPacked(data, size);
  static volatile uint32_t sink = 0;
  RunInput([&] {
    std::vector<ImageEntry> entries;
    if (packed) entries.push_back({"TUNEL.BIN", data, size, true});
    entries.push_back({"RAIZ.BIN", data, size, false});
    FUZZ_CHECK(OpenImage(ArchiveImage(entries)));
    uint8_t* rowMap = nullptr;
    uint8_t* columnMap = nullptr;
    uint8_t* distance = nullptr;
    FUZZ_CHECK(GetBlock(rowMap, MapBytes) && GetBlock(columnMap, MapBytes) && GetBlock(distance, 65536));
    ArchiveFile f;
    if (packed) {
      FUZZ_CHECK(OpenEntry(f, "TUNEL.BIN") == EntryOpened);
      ReadEntry(f, rowMap, MapBytes);
      ReadEntry(f, columnMap, MapBytes);
      CloseEntry(f);
      sink = sink + Sample(rowMap, columnMap, MapBytes, texture);
    }
    FUZZ_CHECK(OpenEntry(f, "RAIZ.BIN") == EntryOpened);
    ReadEntry(f, distance, DistanceBytes);  // a short entry ends at the end of the file
    CloseEntry(f);
    FUZZ_CHECK(size >= DistanceBytes && std::memcmp(distance, data, DistanceBytes) == 0);
    sink = sink + Sample(distance, nullptr, DistanceBytes, texture);
  });
  return 0;
}
