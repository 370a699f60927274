// Folders held by this run (see folder_claim.h).
#include "platform/outputs/folder_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool ClaimFolder(const std::string& dir, std::string& error) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? "another run records into the folder" : std::strerror(errno);
    close(fd);
    return false;
  }
  // Held open, and so locked, until the program ends.
  return true;
}
