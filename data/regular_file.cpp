/*
 * Opens a path as a descriptor, checks what was opened, and only then wraps it in a stdio stream.
 * ReadRegularFile builds on that and sizes its buffer from the length found at the open. Failure
 * paths release whichever of the descriptor or stream is held at that point.
 */
#include "data/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::FILE* OpenRegularFile(const std::string& path, uint64_t& size, std::string& reason) {
  size = 0;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // errno is turned into text at once; in the later branches this comes before close, which may
    // change it.
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat st{};
  if (fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    close(fd);
    return nullptr;
  }
  // Clears just the flag that served the open and keeps the other status flags.
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    reason = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  size = static_cast<uint64_t>(st.st_size);
  return file;
}

bool ReadRegularFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out, std::string& reason) {
  out.clear();
  uint64_t size = 0;
  std::FILE* file = OpenRegularFile(path, size, reason);
  if (file == nullptr) return false;
  if (size > limit) {
    reason = "larger than " + std::to_string(limit) + " bytes";
    std::fclose(file);
    return false;
  }
  out.resize(static_cast<std::size_t>(size));
  const std::size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), file);
  // Only the bytes the size said: a file that grows while it is read is cut
  // there, and no end is waited for.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    reason = "read error";
    out.clear();
    return false;
  }
  // A file that shrank after its size was taken gives fewer bytes, which still counts as success.
  out.resize(got);
  return true;
}
