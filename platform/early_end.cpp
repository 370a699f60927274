// Signals and failed outputs that end the show (see early_end.h).
#include "platform/early_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <set>

#include "data/printable.h"

#include "platform/outputs/leftovers.h"

namespace {

// Read by every thread (the hosts' waits, the exports' workers): an atomic
// that is lock-free, so the handler may set it too.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);
int wakePipe[2] = {-1, -1};
std::atomic<bool> outputFailed{false};

constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnEndSignal(int signal) {
  if (caught != 0) {
    // The user asks again while the program ends: no more waiting, but
    // nothing half-made is left behind and no encoder goes on writing.
    RemoveLeftovers();
    std::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  caught = signal;
  if (wakePipe[1] >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakePipe[1], &byte, 1);
    errno = saved;
  }
}

std::set<std::string>& Said() {
  static std::set<std::string> said;
  return said;
}

}  // namespace

void CatchEndSignals() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  struct sigaction action{};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Calls under way go on; the waits that must end early (the sound menu's
  // poll) watch EndSignalFd.
  action.sa_flags = SA_RESTART;
  for (int s : EndSignals) {
    // A signal ignored at start stays ignored (nohup, a background job).
    struct sigaction before{};
    if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
  // Past a file-size limit a write fails ("File too large") like any other.
  std::signal(SIGXFSZ, SIG_IGN);
}

int EndSignal() { return caught; }

int EndSignalFd() { return wakePipe[0]; }

void TakeEndSignal() {
  const int s = caught;
  if (s == 0) return;
  std::fflush(nullptr);
  std::signal(s, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, s);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(s);
}

void ReportOutputFailure(const std::string& message) {
  outputFailed = true;
  if (!Said().insert(message).second) return;
  std::fprintf(stderr, "tarve: %s\n", Printable(message).c_str());
  std::fflush(stderr);
}

bool OutputFailed() { return outputFailed; }

bool EndRequested() { return caught != 0 || outputFailed; }

void ResetEarlyEnd() {
  caught = 0;
  outputFailed = false;
  Said().clear();
  if (wakePipe[0] >= 0) {
    char buf[64];
    while (read(wakePipe[0], buf, sizeof buf) > 0) {
    }
  }
}
