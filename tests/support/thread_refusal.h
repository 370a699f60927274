// While a ThreadsRefused lives, the system refuses every new thread of the
// process, as it does when the address space or the thread limit is used up
// (std::thread throws std::system_error): the default stack it asks for is
// larger than any address space.
#pragma once
#include <pthread.h>

class ThreadsRefused {
 public:
  ThreadsRefused();
  ~ThreadsRefused();
  ThreadsRefused(const ThreadsRefused&) = delete;
  ThreadsRefused& operator=(const ThreadsRefused&) = delete;
  // True when a thread started now is in fact refused.
  static bool Refusing();

 private:
  pthread_attr_t saved_{};
  bool set_ = false;
};
