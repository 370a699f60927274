// Counts the program's operator new calls, for the run report's allocations
// made while the parts' frames run.
#pragma once
#include <cstdint>

// Calls of the global operator new so far, on any thread.
uint64_t OperatorNewCalls();
// False in the sanitizer builds, whose own operator new is kept (the count
// then stays 0).
bool OperatorNewCounted();
