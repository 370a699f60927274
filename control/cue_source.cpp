/*
 * Holds one replaceable function pointer atomically, so one thread can set it while another reads.
 */
#include "control/cue_source.h"

#include <atomic>

namespace {
std::atomic<CueSource> cueSource{nullptr};
}  // namespace

void SetCueSource(CueSource source) { cueSource.store(source, std::memory_order_release); }

CueSource CurrentCueSource() { return cueSource.load(std::memory_order_acquire); }
