// What the outputs call that the page's C library lacks. A page starts no
// programs (the video output's ffmpeg is the native program's): posix_spawnp
// says so (ENOSYS), and --video fails before the show as it does where ffmpeg
// is not installed (nor does it keep ffmpeg's messages in a memory file:
// memfd_create says ENOSYS). The page's module runs on one processor: the
// recorded frames' queue is told so.
#include <sched.h>
#include <spawn.h>
#include <sys/types.h>

#include <cerrno>

extern "C" {

int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const[],
                 char* const[]) {
  return ENOSYS;
}

int memfd_create(const char*, unsigned) {
  errno = ENOSYS;
  return -1;
}

int sched_getaffinity(pid_t, size_t, cpu_set_t*) {
  errno = ENOSYS;
  return -1;
}

int __sched_cpucount(size_t, const cpu_set_t*) { return 1; }

}  // extern "C"
