// Whole files only (see output_file.h).
#include "platform/outputs/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include "platform/outputs/leftovers.h"

namespace {

std::mutex tagsLock;
std::vector<std::string> nextTags;

// Six characters a name may hold anywhere, from a generator seeded once per
// process by the system and a counter, so two writers never pick one name.
std::string RandomTag() {
  {
    std::lock_guard<std::mutex> guard(tagsLock);
    if (!nextTags.empty()) {
      std::string tag = nextTags.front();
      nextTags.erase(nextTags.begin());
      return tag;
    }
  }
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed = [] {
    std::random_device device;
    return (uint64_t{device()} << 32) ^ device() ^ static_cast<uint64_t>(getpid());
  }();
  uint64_t x = seed + 0x9E3779B97F4A7C15u * ++counter;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9u;
  x ^= x >> 29;
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += alphabet[x % 36];
    x /= 36;
  }
  return tag;
}

}  // namespace

void SetNextTemporaryTags(std::vector<std::string> tags) {
  std::lock_guard<std::mutex> guard(tagsLock);
  nextTags = std::move(tags);
}

std::string TemporaryNameFor(const std::string& path, const std::string& tag) {
  const std::filesystem::path p(path);
  // The final name stays at the end, so a program that goes by the name's
  // extension (ffmpeg) sees the same one; a long one loses its start.
  const std::string prefix = ".tarve-" + tag + "-";
  std::string name = p.filename().string();
  const std::size_t room = NAME_MAX > prefix.size() ? NAME_MAX - prefix.size() : 0;
  if (name.size() > room) name.erase(0, name.size() - room);
  return (p.parent_path() / (prefix + name)).string();
}

namespace {

// The standard output or error when path is a link that leads to it
// (/dev/stdout, /proc/self/fd/2), else -1.
int StandardStreamAt(const std::string& path, const struct stat& st) {
  struct stat link{};
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return -1;
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream{};
    if (fstat(fd, &stream) == 0 && stream.st_dev == st.st_dev && stream.st_ino == st.st_ino) return fd;
  }
  return -1;
}

}  // namespace

bool OutputFile::OpenDirect(const std::string& path, const struct stat& st, int stream, std::string& error) {
  int fd = -1;
  if (stream >= 0) {
    fd = fcntl(stream, F_DUPFD_CLOEXEC, 3);
  } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    // Not blocking: a FIFO that no program reads is refused now, not waited on.
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO && S_ISFIFO(st.st_mode)) {
      error = "cannot write " + path + ": no program reads the FIFO";
      return false;
    }
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  } else {
    error = "cannot write " + path + ": not a regular file, a character device or a FIFO";
    return false;
  }
  if (fd < 0 || (file_ = fdopen(fd, "wb")) == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  direct_ = true;
  return true;
}

bool OutputFile::Open(const std::string& path, std::string& error) {
  Discard();
  path_ = path;
  failed_ = false;
  error_ = 0;
  struct stat st{};
  if (stat(path.c_str(), &st) == 0) {
    // A folder under the name would refuse the rename only at the end.
    if (S_ISDIR(st.st_mode)) {
      error = "cannot write " + path + ": " + std::strerror(EISDIR);
      return false;
    }
    const int stream = StandardStreamAt(path, st);
    if (stream >= 0 || !S_ISREG(st.st_mode)) return OpenDirect(path, st, stream, error);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = TemporaryNameFor(path, RandomTag());
    // O_EXCL with O_CREAT fails on any existing name, a link included.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    temp_ = temp;
    noted_ = NoteTemporary(temp_);
    return true;
  }
  error = "cannot write " + path + ": no free temporary name beside it";
  return false;
}

void OutputFile::MarkFailed() {
  if (!failed_) error_ = errno != 0 ? errno : EIO;
  failed_ = true;
}

bool OutputFile::Write(const void* data, std::size_t bytes) {
  if (file_ == nullptr || failed_) return false;
  if (bytes == 0) return true;
  errno = 0;
  if (std::fwrite(data, 1, bytes, file_) != bytes) {
    MarkFailed();
    return false;
  }
  return true;
}

bool OutputFile::WriteAt(uint64_t offset, const void* data, std::size_t bytes) {
  if (file_ == nullptr || failed_ || direct_) return false;
  errno = 0;
  if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fwrite(data, 1, bytes, file_) != bytes || std::fflush(file_) != 0 ||
      std::fseek(file_, 0, SEEK_END) != 0) {
    MarkFailed();
    return false;
  }
  return true;
}

bool OutputFile::CloseStream() {
  if (file_ == nullptr) return !failed_;
  errno = 0;
  if (std::fflush(file_) != 0) MarkFailed();
  if (std::fclose(file_) != 0) MarkFailed();
  file_ = nullptr;
  return !failed_;
}

bool OutputFile::Commit(std::string& error) {
  if (!IsOpen()) {
    error = "cannot write " + path_ + ": not open";
    return false;
  }
  CloseStream();
  if (!failed_ && !direct_ && std::rename(temp_.c_str(), path_.c_str()) != 0) MarkFailed();
  if (failed_) {
    error = FailureText();
    Discard();
    return false;
  }
  ForgetTemporary(noted_);
  noted_ = -1;
  temp_.clear();
  direct_ = false;
  return true;
}

void OutputFile::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) unlink(temp_.c_str());
  ForgetTemporary(noted_);
  noted_ = -1;
  temp_.clear();
  direct_ = false;
}

std::string OutputFile::FailureText() const {
  return "cannot write " + path_ + ": " + std::strerror(error_ != 0 ? error_ : EIO);
}
