// The tick thread (see tick_thread.h).
#include "platform/tick_thread.h"

#include <chrono>
#include <cstdint>
#include <system_error>

bool TickThread::Start(TickCallback tick, std::string* why) {
  Stop();
  if (!tick) return true;
  // Set before the thread exists: its loop tests the flag first and would end at once on false.
  ticking_ = true;
  try {
    thread_ = std::thread([this, tick] {
      using Clock = std::chrono::steady_clock;
      const Clock::time_point origin = Clock::now();
      int64_t done = 0;
      while (ticking_) {
        std::this_thread::sleep_until(origin + std::chrono::milliseconds(10 * (done + 1)));
        const int64_t due = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - origin).count() / 10;
        // After a stall only the last ten ticks are made up: with done at 20 and due at 50, done
        // jumps to 40 and ten calls follow; the other twenty are dropped.
        if (due - done > 10) done = due - 10;
        while (done < due && ticking_) {
          tick();
          ++done;
        }
      }
    });
  } catch (const std::system_error& e) {
    ticking_ = false;
    if (why) *why = e.code().message();
    return false;
  }
  return true;
}

void TickThread::Stop() {
  ticking_ = false;
  if (thread_.joinable()) thread_.join();
}
