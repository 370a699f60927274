// The temporaries and encoders a dying program removes (see leftovers.h).
// Fixed tables of atomics: a signal handler reads them while any thread
// may be changing them, and takes no lock.
#include "platform/outputs/leftovers.h"

#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

constexpr int TemporarySlots = 64;
constexpr int EncoderSlots = 8;

enum SlotState : int { Free, Filling, Held };

struct Temporary {
  std::atomic<int> state{Free};
  char path[PATH_MAX];
};
Temporary temporaries[TemporarySlots];
std::atomic<pid_t> encoders[EncoderSlots];

}  // namespace

int NoteTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < TemporarySlots; ++i) {
    int expected = Free;
    if (!temporaries[i].state.compare_exchange_strong(expected, Filling)) continue;
    std::memcpy(temporaries[i].path, path.c_str(), path.size() + 1);
    temporaries[i].state.store(Held);
    return i;
  }
  return -1;
}

void ForgetTemporary(int slot) {
  if (slot >= 0 && slot < TemporarySlots) temporaries[slot].state.store(Free);
}

void NoteEncoder(pid_t pid) {
  for (std::atomic<pid_t>& e : encoders) {
    pid_t expected = 0;
    if (e.compare_exchange_strong(expected, pid)) return;
  }
}

void ForgetEncoder(pid_t pid) {
  for (std::atomic<pid_t>& e : encoders) {
    pid_t expected = pid;
    if (e.compare_exchange_strong(expected, 0)) return;
  }
}

void RemoveLeftovers() {
  for (std::atomic<pid_t>& e : encoders) {
    const pid_t pid = e.load();
    if (pid > 0) kill(pid, SIGKILL);
  }
  // A killed encoder still inside a call could make its file again after
  // the unlink: each is waited for (a second at most).
  for (std::atomic<pid_t>& e : encoders) {
    const pid_t pid = e.exchange(0);
    if (pid <= 0) continue;
    for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
      const timespec pause{0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  for (Temporary& t : temporaries)
    if (t.state.load() == Held) unlink(t.path);
}
