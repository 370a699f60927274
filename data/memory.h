// Memory blocks against a budget that stands for the PC's free memory, the
// byte helpers and the random generator shared by the whole demo.
#pragma once
#include <cstdint>

// Free memory the demo starts with (a default that fits every part widely).
constexpr uint32_t DefaultMemoryBudget = 16u * 1024u * 1024u;

void SetMemoryBudget(uint32_t freeBytes);  // resets the accounting
uint32_t FreeMemory();                     // budget minus the bytes in use
uint32_t BlocksInUse();
uint32_t BytesInUse();
uint32_t PeakBytesInUse();
// Every GetBlock call so far, granted or not (the allocation count of the
// run report; also a mark for ReleaseBlocksSince).
uint64_t BlockRequests();
// Gives back every block still in use that was granted after the mark, as
// the system takes back what an ended run left open (tests, fuzz inputs).
void ReleaseBlocksSince(uint64_t mark);

// False (pointer untouched) when less memory is free than size; otherwise a
// zeroed block of size + 1 bytes.
bool GetBlock(void*& p, uint32_t size);
void FreeBlock(void*& p, uint32_t size);
template <class T> bool GetBlock(T*& p, uint32_t size) {
  void* v = p;
  bool ok = GetBlock(v, size);
  p = static_cast<T*>(v);
  return ok;
}
template <class T> void FreeBlock(T*& p, uint32_t size) {
  void* v = p;
  FreeBlock(v, size);
  p = static_cast<T*>(v);
}

void MoveBytes(const void* src, void* dest, uint32_t count);
void FillBytes(void* dest, uint32_t count, uint8_t value);

// The random generator: a 32-bit linear congruential generator.
void SeedRandom(uint32_t seed);
uint16_t Random(uint16_t n);  // 0 .. n-1 (0 when n is 0)
int16_t RandomBetween(int16_t a, int16_t b);  // a + Random(b - a)
int16_t Percent(int32_t a, int16_t b);        // a * b / 100, truncated, as 16 bits
