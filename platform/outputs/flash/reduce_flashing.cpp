/*
 * Holds one process-wide switch, atomic so that threads may share it.
 */
#include "platform/outputs/flash/reduce_flashing.h"

#include <atomic>

namespace {
std::atomic<bool> reduceFlashing{false};
}

void SetReduceFlashing(bool on) { reduceFlashing = on; }
bool ReduceFlashing() { return reduceFlashing; }
