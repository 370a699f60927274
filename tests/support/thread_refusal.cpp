/*
 * Makes thread creation fail by setting a huge default stack size for the process, and puts the
 * saved default attributes back on destruction.
 */
#include "support/thread_refusal.h"

#include <cstddef>
#include <system_error>
#include <thread>

ThreadsRefused::ThreadsRefused() {
  if (pthread_getattr_default_np(&saved_) != 0) return;
  pthread_attr_t huge;
  pthread_attr_init(&huge);
  set_ = pthread_attr_setstacksize(&huge, std::size_t{1} << 47) == 0 && pthread_setattr_default_np(&huge) == 0;
  pthread_attr_destroy(&huge);
}

ThreadsRefused::~ThreadsRefused() {
  if (set_) pthread_setattr_default_np(&saved_);
  pthread_attr_destroy(&saved_);
}

bool ThreadsRefused::Refusing() {
  try {
    // Joined at once, because destroying a joinable std::thread ends the process.
    std::thread([] {}).join();
    return false;
  } catch (const std::system_error&) {
    return true;
  }
}
