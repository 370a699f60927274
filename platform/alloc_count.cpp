// The counting global operator new (see alloc_count.h). The other forms of
// new and every delete of the standard library go through operator new and
// std::free, so replacing this one form keeps them matched.
#include "platform/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVE_KEEP_SANITIZER_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TARVE_KEEP_SANITIZER_NEW 1
#endif
#endif

namespace {
std::atomic<uint64_t> newCalls{0};
}  // namespace

uint64_t OperatorNewCalls() { return newCalls.load(std::memory_order_relaxed); }

#ifdef TARVE_KEEP_SANITIZER_NEW
bool OperatorNewCounted() { return false; }
#else
bool OperatorNewCounted() { return true; }

void* operator new(std::size_t size) {
  newCalls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
