// The video maker (see video_pipe.h).
#include "platform/outputs/video_pipe.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/host.h"
#include "platform/outputs/leftovers.h"
#include "platform/outputs/video_frames.h"

extern char** environ;

namespace {

using video_frames::ScreenHeight;
using video_frames::ScreenWidth;
constexpr std::size_t WaitingRefreshes = 4;  // handed to the worker, not yet written
int stallLimitMs = 20000;
int finishLimitMs = 120000;

using Clock = std::chrono::steady_clock;

// A name ffmpeg takes as a file whatever its characters ('-' at the start,
// ':' anywhere).
std::string AsFile(const std::string& path) { return "file:" + path; }

// Starts ffmpeg with args in a process group of its own (a Ctrl-C at the
// terminal is ours to handle, not the encoder's), with the default signal
// actions. With inputPipe, its standard input is the read end of a new pipe
// whose write end, non-blocking, comes back there. Its standard error goes
// to errors (when >= 0), to be said in one line if it fails. 0 when it
// cannot start.
pid_t Spawn(const std::vector<std::string>& args, int* inputPipe, int errors) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  int fds[2] = {-1, -1};
  auto cleanUp = [&] {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  };
  if (inputPipe != nullptr) {
    if (pipe2(fds, O_CLOEXEC) != 0) {
      cleanUp();
      return 0;
    }
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (errors >= 0) posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  cleanUp();
  if (rc == 0) NoteEncoder(pid);
  if (inputPipe != nullptr) {
    close(fds[0]);
    if (rc != 0) {
      close(fds[1]);
      return 0;
    }
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    // Room for a few frames: fewer switches between the writer and ffmpeg
    // (a smaller pipe, where the system refuses, only costs time).
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    *inputPipe = fds[1];
  }
  return rc == 0 ? pid : 0;
}

// Waits at most limitMs for the program to end; true when it ended with
// status 0. One that is still running then is killed.
bool Finished(pid_t pid, int limitMs) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  for (;;) {
    // Seen ended but not yet reaped, so the number is forgotten among the
    // leftovers before the system may give it to another process.
    siginfo_t info{};
    const int r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (r == 0 && info.si_pid == pid) break;
    if (r < 0 && errno != EINTR) {
      ForgetEncoder(pid);
      return false;
    }
    if (Clock::now() >= end) {
      kill(pid, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ForgetEncoder(pid);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The last line ffmpeg wrote to its standard error, without control bytes
// and cut to a reasonable length; empty when it said nothing.
std::string LastLine(int errors) {
  if (errors < 0) return "";
  struct stat st{};
  if (fstat(errors, &st) != 0 || st.st_size <= 0) return "";
  const off_t from = std::max<off_t>(0, st.st_size - 4096);
  std::string text(static_cast<std::size_t>(st.st_size - from), '\0');
  const ssize_t n = pread(errors, text.data(), text.size(), from);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t start = text.find_last_of("\r\n");
  std::string line = start == std::string::npos ? text : text.substr(start + 1);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  if (line.size() > 200) line = line.substr(0, 200) + "...";
  return line;
}

enum class Written { Whole, Stalled, Closed, Stopped };

// Writes all bytes to the non-blocking pipe, waiting at most stallLimitMs
// for any progress; stop, when set, ends the wait early.
Written WriteAll(int fd, const uint8_t* data, std::size_t bytes, const std::atomic<bool>* stop) {
  std::size_t done = 0;
  Clock::time_point progress = Clock::now();
  while (done < bytes) {
    const ssize_t n = write(fd, data + done, bytes - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      progress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (stop != nullptr && stop->load()) return Written::Stopped;
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - progress).count();
      if (waited >= stallLimitMs) return Written::Stalled;
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(std::min<int64_t>(stallLimitMs - waited, 100)));
      continue;
    }
    return Written::Closed;
  }
  return Written::Whole;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Seconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
  return text;
}

}  // namespace

std::string VideoContainerFor(const std::string& path) {
  const std::string ending = Lower(std::filesystem::path(path).extension().string());
  if (ending == ".mp4" || ending == ".m4v" || ending == ".mov") return "mp4";
  if (ending == ".mkv") return "matroska";
  return "";
}

VideoPipe::~VideoPipe() {
  std::string ignored;
  Close(ignored);
  if (errors_ >= 0) close(errors_);
}

std::string VideoPipe::WithCause(const std::string& what) const {
  const std::string said = LastLine(errors_);
  return said.empty() ? what : what + " (ffmpeg: " + said + ")";
}

void VideoPipe::SetWaitLimits(int stallMs, int finishMs) {
  stallLimitMs = stallMs;
  finishLimitMs = finishMs;
}

bool VideoPipe::FfmpegInstalled() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    char program[4096];
    std::snprintf(program, sizeof program, "%.*s/ffmpeg", dir.empty() ? 1 : static_cast<int>(dir.size()),
                  dir.empty() ? "." : dir.data());
    if (access(program, X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

bool VideoPipe::Open(const std::string& path, VideoSize size, std::string& error) {
  std::string ignored;
  Close(ignored);
  error_.clear();
  container_ = VideoContainerFor(path);
  if (container_.empty()) {
    error = "--video " + path + ": the name must end in .mp4, .m4v or .mov (MP4) or .mkv (Matroska)";
    return false;
  }
  struct stat st{};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    error = "--video " + path + ": a video is made as a regular file, not into a device or a FIFO";
    return false;
  }
  if (!FfmpegInstalled()) {
    error = "--video needs ffmpeg, which is not installed (it is the Debian package ffmpeg)";
    return false;
  }
  path_ = path;
  size_ = size;
  // The output's own temporary file first: a folder that takes no file is
  // known before the show.
  auto discardAll = [&] {
    final_.Discard();
    picture_.Discard();
    sound_.Discard();
  };
  if (!final_.Open(path, error) || !final_.CloseStream() || !picture_.Open(path + ".picture.mkv", error) ||
      !picture_.CloseStream() || !sound_.Open(path + ".sound.mka", error) || !sound_.CloseStream()) {
    if (error.empty())
      error = final_.Failed() ? final_.FailureText() : picture_.Failed() ? picture_.FailureText() : sound_.FailureText();
    discardAll();
    return false;
  }
  // An encoder that goes away must not end the program: writes then fail.
  std::signal(SIGPIPE, SIG_IGN);
  // What the encoders say goes here, and only its last line into a
  // message, if the video fails.
  if (errors_ >= 0) close(errors_);
  errors_ = memfd_create("ffmpeg-errors", MFD_CLOEXEC);
  char frameSize[32], rate[16], audioRate[16];
  std::snprintf(rate, sizeof rate, "%d", RefreshRate);
  std::snprintf(audioRate, sizeof audioRate, "%d", AudioRate);
  std::vector<std::string> args = {"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-f", "rawvideo"};
  if (size == VideoSize::Native) {
    // Planes made by the worker, colour for colour.
    std::snprintf(frameSize, sizeof frameSize, "%dx%d", ScreenWidth, ScreenHeight);
    args.insert(args.end(), {"-pix_fmt", "yuv444p", "-s", frameSize, "-r", rate, "-i", "pipe:0", "-vf", "setsar=5/6",
                             "-c:v", "libx264", "-preset", "superfast", "-crf", "15", "-pix_fmt", "yuv444p"});
  } else {
    char scale[64];
    std::snprintf(frameSize, sizeof frameSize, "%dx%d", ScreenWidth, ScreenHeight);
    std::snprintf(scale, sizeof scale, "scale=%d:%d:flags=neighbor,setsar=1", SharpWidth, SharpHeight);
    args.insert(args.end(), {"-pix_fmt", "rgb24", "-s", frameSize, "-r", rate, "-i", "pipe:0", "-vf", scale, "-c:v",
                             "libx264", "-preset", "ultrafast", "-crf", "18", "-pix_fmt", "yuv420p"});
  }
  args.insert(args.end(), {"-colorspace", "smpte170m", "-color_primaries", "smpte170m",
                           "-color_trc", "smpte170m", "-color_range", "tv", "-f", "matroska",
                           AsFile(picture_.TempPath())});
  encoder_ = Spawn(args, &pipe_, errors_);
  if (encoder_ != 0) {
    soundEncoder_ = Spawn({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-f", "s16le", "-ar", audioRate, "-ac",
                           "2", "-i", "pipe:0", "-c:a", "aac", "-b:a", "192k", "-f", "matroska",
                           AsFile(sound_.TempPath())},
                          &soundPipe_, errors_);
  }
  if (encoder_ == 0 || soundEncoder_ == 0) {
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    if (encoder_ > 0) Finished(encoder_, 0);
    encoder_ = 0;
    discardAll();
    error = "cannot start ffmpeg";
    return false;
  }
  closing_ = false;
  stop_ = false;
  workerFailed_ = false;
  workerError_.clear();
  waiting_.clear();
  try {
    worker_ = std::thread([this] { Work(); });
  } catch (const std::system_error& e) {
    // No thread for the planes: the encoders end and their files go.
    error = std::string("--video: cannot start a thread for the video's frames (") + e.code().message() + ")";
    GiveUp(error);
    return false;
  }
  return true;
}

// The worker: each refresh handed over becomes the encoder's frame and goes
// down the pipe, in order. The first that cannot be written ends it.
void VideoPipe::Work() {
  std::vector<uint8_t> frame(size_ == VideoSize::Native ? video_frames::YuvBytes : video_frames::RgbBytes);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    Refresh r = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    if (size_ == VideoSize::Native)
      video_frames::ToYuv444(r.pixels.data(), r.palette.data(), frame.data());
    else
      video_frames::ToRgb(r.pixels.data(), r.palette.data(), frame.data());
    const Written w = WriteAll(pipe_, frame.data(), frame.size(), &stop_);
    lock.lock();
    spare_.push_back(std::move(r));
    if (w != Written::Whole) {
      workerFailed_ = true;
      if (w == Written::Stalled)
        workerError_ = "ffmpeg took no picture for " + Seconds(stallLimitMs) + "; the video " + path_ + " is not made";
      else
        workerError_ = WithCause("ffmpeg stopped before the show's end; the video " + path_ + " is not made");
      waiting_.clear();
      room_.notify_all();
      return;
    }
    room_.notify_one();
  }
}

bool VideoPipe::StopWorker() {
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    work_.notify_all();
    worker_.join();
  }
  return !workerFailed_;
}

// The encoder is stopped and every file of the video removed.
void VideoPipe::GiveUp(const std::string& why) {
  error_ = why;
  stop_ = true;
  StopWorker();
  for (int* fd : {&pipe_, &soundPipe_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  for (pid_t* pid : {&encoder_, &soundEncoder_}) {
    if (*pid > 0) Finished(*pid, 0);
    *pid = 0;
  }
  sound_.Discard();
  picture_.Discard();
  final_.Discard();
}

bool VideoPipe::Frame(const uint8_t* pixels, const uint8_t* palette) {
  if (!IsOpen()) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [this] { return workerFailed_ || waiting_.size() < WaitingRefreshes; });
  if (workerFailed_) {
    const std::string why = workerError_;
    lock.unlock();
    GiveUp(why);
    return false;
  }
  Refresh r;
  if (!spare_.empty()) {
    r = std::move(spare_.back());
    spare_.pop_back();
  }
  r.pixels.assign(pixels, pixels + ScreenWidth * ScreenHeight);
  r.palette.assign(palette, palette + 768);
  waiting_.push_back(std::move(r));
  lock.unlock();
  work_.notify_one();
  return true;
}

bool VideoPipe::Audio(const int16_t* stereo, int frames) {
  if (!IsOpen()) return false;
  if (frames <= 0) return true;
  const Written w = WriteAll(soundPipe_, reinterpret_cast<const uint8_t*>(stereo),
                             static_cast<std::size_t>(frames) * 2 * sizeof(int16_t), nullptr);
  if (w == Written::Whole) return true;
  GiveUp(w == Written::Stalled
             ? "ffmpeg took no sound for " + Seconds(stallLimitMs) + "; the video " + path_ + " is not made"
             : WithCause("ffmpeg stopped before the show's end; the video " + path_ + " is not made"));
  return false;
}

bool VideoPipe::Close(std::string& error) {
  if (!IsOpen()) {
    if (!error_.empty()) error = error_;
    return error_.empty();
  }
  const bool pictureWritten = StopWorker();
  close(pipe_);
  pipe_ = -1;
  close(soundPipe_);
  soundPipe_ = -1;
  const bool encoded = Finished(encoder_, finishLimitMs);
  encoder_ = 0;
  const bool soundEncoded = Finished(soundEncoder_, finishLimitMs);
  soundEncoder_ = 0;
  bool ok = false;
  if (!pictureWritten) {
    error = workerError_;
  } else if (!encoded || !soundEncoded) {
    error = WithCause("ffmpeg could not encode the video " + path_);
  } else {
    // Both streams are encoded already: they are only copied together.
    const pid_t mux = Spawn({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-i", AsFile(picture_.TempPath()),
                             "-i", AsFile(sound_.TempPath()), "-map", "0:v:0", "-map", "1:a:0", "-c", "copy",
                             "-shortest", "-f", container_, AsFile(final_.TempPath())},
                            nullptr, errors_);
    ok = mux != 0 && Finished(mux, finishLimitMs);
    if (!ok) error = WithCause("ffmpeg could not write the video " + path_);
    if (ok && !final_.Commit(error)) ok = false;
  }
  sound_.Discard();
  picture_.Discard();
  final_.Discard();
  if (!ok) error_ = error;
  return ok;
}
