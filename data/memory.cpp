#include "data/memory.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

uint32_t g_budget = DefaultMemoryBudget;
uint32_t g_bytesInUse = 0;
uint32_t g_peak = 0;
struct BlockRecord {
  uint32_t size;
  uint64_t serial;  // BlockRequests() when it was granted
};
std::unordered_map<void*, BlockRecord> g_blocks;
uint64_t g_requests = 0;
uint32_t g_randSeed = 0;

}  // namespace

void SetMemoryBudget(uint32_t freeBytes) {
  g_budget = freeBytes + g_bytesInUse;
}

uint32_t FreeMemory() { return g_budget > g_bytesInUse ? g_budget - g_bytesInUse : 0; }
uint32_t BlocksInUse() { return static_cast<uint32_t>(g_blocks.size()); }
uint32_t BytesInUse() { return g_bytesInUse; }
uint32_t PeakBytesInUse() { return g_peak; }

uint64_t BlockRequests() { return g_requests; }

bool GetBlock(void*& p, uint32_t size) {
  ++g_requests;
  if (FreeMemory() < size) return false;
  // One spare byte past the block, as the original allocator gave.
  void* block = std::calloc(static_cast<std::size_t>(size) + 1, 1);
  if (block == nullptr) return false;
  g_blocks[block] = BlockRecord{size, g_requests};
  g_bytesInUse += size;
  if (g_bytesInUse > g_peak) g_peak = g_bytesInUse;
  p = block;
  return true;
}

void FreeBlock(void*& p, uint32_t size) {
  if (p == nullptr) return;
  auto it = g_blocks.find(p);
  if (it == g_blocks.end()) return;  // not ours, or already released
  (void)size;                        // the recorded size is the one that counts
  g_bytesInUse -= it->second.size;
  g_blocks.erase(it);
  std::free(p);
  p = nullptr;
}

void ReleaseBlocksSince(uint64_t mark) {
  for (auto it = g_blocks.begin(); it != g_blocks.end();) {
    if (it->second.serial > mark) {
      g_bytesInUse -= it->second.size;
      std::free(it->first);
      it = g_blocks.erase(it);
    } else {
      ++it;
    }
  }
}

// Copies from the start upwards in 32-bit units, then the last one to three
// bytes, so an overlapping move towards higher addresses repeats the source
// pattern exactly as the original did.
void MoveBytes(const void* src, void* dest, uint32_t count) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dest);
  uint32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    uint8_t unit[4];
    std::memcpy(unit, s + i, 4);
    std::memcpy(d + i, unit, 4);
  }
  for (; i < count; ++i) d[i] = s[i];
}

void FillBytes(void* dest, uint32_t count, uint8_t value) {
  if (count == 0) return;
  std::memset(dest, value, count);
}

void SeedRandom(uint32_t seed) { g_randSeed = seed; }

static uint32_t NextRandom() {
  g_randSeed = g_randSeed * 134775813u + 1u;
  return g_randSeed;
}

uint16_t Random(uint16_t n) {
  uint32_t r = NextRandom();
  return static_cast<uint16_t>((static_cast<uint64_t>(r) * n) >> 32);
}

int16_t RandomBetween(int16_t a, int16_t b) {
  uint16_t span = static_cast<uint16_t>(b - a);
  return static_cast<int16_t>(a + static_cast<int16_t>(Random(span)));
}

int16_t Percent(int32_t a, int16_t b) {
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(static_cast<int32_t>(b)));
  return static_cast<int16_t>(product / 100);
}
