// The tick source of a host without its own: a thread that calls the tick at
// every 10 ms boundary of the steady clock from its start, catching up at
// most ten ticks after a stall.
#pragma once
#include <atomic>
#include <string>
#include <thread>

#include "platform/host.h"

class TickThread {
 public:
  TickThread() = default;
  ~TickThread() { Stop(); }
  TickThread(const TickThread&) = delete;
  TickThread& operator=(const TickThread&) = delete;

  // Stops a running thread first; a null tick starts none. False (with the
  // system's reason) when no thread can be made.
  bool Start(TickCallback tick, std::string* why = nullptr);
  // Returns once the thread has ended; no tick comes after.
  void Stop();

 private:
  std::thread thread_;
  std::atomic<bool> ticking_{false};
};
