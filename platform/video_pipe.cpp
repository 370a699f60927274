// The video maker (see video_pipe.h).
#include "platform/video_pipe.h"

#include <fcntl.h>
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
#include <string_view>
#include <thread>

#include "platform/host.h"

extern char** environ;

namespace {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
// Both limits belong to the process, not to one VideoPipe: SetWaitLimits changes them for every
// pipe, one already open included.
int stallLimitMs = 20000;
int finishLimitMs = 120000;

using Clock = std::chrono::steady_clock;

// A name ffmpeg takes as a file whatever its characters ('-' at the start,
// ':' anywhere).
std::string AsFile(const std::string& path) { return "file:" + path; }

// Starts ffmpeg with args in a process group of its own (a Ctrl-C at the
// terminal is ours to handle, not the encoder's), with the default signal
// actions. With inputPipe, its standard input is the read end of a new pipe
// whose write end, non-blocking, comes back there. 0 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, int* inputPipe) {
  std::vector<char*> argv;
  // The pointers borrow the strings of args, which must stay alive and unchanged until
  // posix_spawnp returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, and Open ignores SIGPIPE here; without this reset
  // ffmpeg would inherit that.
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
    // Close-on-exec keeps the write end out of ffmpeg, which would otherwise hold its own input
    // open and never see it end. The copy made by dup2 onto standard input loses the flag and so
    // survives.
    if (pipe2(fds, O_CLOEXEC) != 0) {
      cleanUp();
      return 0;
    }
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  cleanUp();
  if (inputPipe != nullptr) {
    // Our copy of the read end goes, so that a write after the encoder's death fails with EPIPE
    // instead of filling a pipe nobody reads.
    close(fds[0]);
    if (rc != 0) {
      close(fds[1]);
      return 0;
    }
    // Only the write end becomes non-blocking: Frame can then time a stall, while ffmpeg still
    // reads in the ordinary blocking way.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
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
    // The child is looked at once before the clock is, so a limit of 0, as GiveUp passes, still
    // collects one that has already ended and kills any other without delay.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r < 0 && errno != EINTR) return false;
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  // SIGKILL cannot be caught, so this wait needs no limit; it collects the child, which would
  // otherwise stay a zombie.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

// The %g form drops trailing zeros: 20000 gives "20 s" and 1500 gives "1.5 s".
std::string Seconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
  return text;
}

}  // namespace

VideoPipe::~VideoPipe() {
  // A video still open is finished here, not dropped, so destruction can wait up to the finish
  // limit twice, for the encoder and then for the muxing. A failure goes unreported.
  std::string ignored;
  Close(ignored);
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
    // Without a colon the count is npos and dir is the whole rest. An empty entry means the
    // current directory, so "/a::/b" tries /a/ffmpeg, ./ffmpeg and /b/ffmpeg.
    const std::string_view dir = dirs.substr(0, colon);
    char program[4096];
    std::snprintf(program, sizeof program, "%.*s/ffmpeg", dir.empty() ? 1 : static_cast<int>(dir.size()),
                  dir.empty() ? "." : dir.data());
    if (access(program, X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

bool VideoPipe::Open(const std::string& path, std::string& error) {
  std::string ignored;
  Close(ignored);
  error_.clear();
  if (!FfmpegInstalled()) {
    error = "--video needs ffmpeg, which is not installed (it is the Debian package ffmpeg)";
    return false;
  }
  path_ = path;
  // The output's own temporary file first: a folder that takes no file is
  // known before the show.
  if (!final_.Open(path, error) || !final_.CloseStream() || !picture_.Open(path + ".picture.mkv", error) ||
      !picture_.CloseStream() || !sound_.Open(path + ".sound.wav", AudioRate, 2, error)) {
    // CloseStream takes no message, so when it is the step that failed the text comes from the
    // file itself.
    if (error.empty()) error = final_.Failed() ? final_.FailureText() : picture_.FailureText();
    final_.Discard();
    picture_.Discard();
    return false;
  }
  // An encoder that goes away must not end the program: writes then fail.
  std::signal(SIGPIPE, SIG_IGN);
  char size[32], scale[64], rate[16];
  std::snprintf(size, sizeof size, "%dx%d", ScreenWidth, ScreenHeight);
  std::snprintf(scale, sizeof scale, "scale=%d:%d:flags=neighbor,setsar=1", Width, Height);
  std::snprintf(rate, sizeof rate, "%d", RefreshRate);
  encoder_ = Spawn({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                    size, "-r", rate, "-i", "pipe:0", "-vf", scale, "-c:v", "libx264", "-preset", "veryfast", "-crf",
                    "18", "-pix_fmt", "yuv420p", "-f", "matroska", AsFile(picture_.TempPath())},
                   &pipe_);
  if (encoder_ == 0) {
    sound_.Discard();
    final_.Discard();
    picture_.Discard();
    error = "cannot start ffmpeg";
    return false;
  }
  // 320 x 200 x 3 = 192000 bytes, allocated once here and overwritten by each Frame.
  rgb_.assign(static_cast<std::size_t>(ScreenWidth) * ScreenHeight * 3, 0);
  return true;
}

// The encoder is stopped and every file of the video removed.
void VideoPipe::GiveUp(const std::string& why) {
  // The message is kept for Error and for a later Close. With encoder_ back at 0 IsOpen is false,
  // so further Frame and Audio calls return false without touching the files, which are discarded
  // only once the encoder has ended.
  error_ = why;
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (encoder_ > 0) Finished(encoder_, 0);
  encoder_ = 0;
  sound_.Discard();
  picture_.Discard();
  final_.Discard();
}

bool VideoPipe::Frame(const uint8_t* pixels, const uint8_t* palette) {
  if (!IsOpen()) return false;
  // 6-bit components to 8 bits the way the DAC spreads them: 63 becomes 255.
  uint8_t* out = rgb_.data();
  for (int i = 0; i < ScreenWidth * ScreenHeight; i++) {
    const uint8_t* c = palette + 3 * pixels[i];
    for (int k = 0; k < 3; k++) {
      // The mask keeps the shifts within a byte; a component of 32 becomes 128 | 2 = 130.
      const uint8_t v = c[k] & 63;
      *out++ = static_cast<uint8_t>((v << 2) | (v >> 4));
    }
  }
  std::size_t done = 0;
  // Restarted whenever the pipe takes bytes, so the limit bounds a stall and not the whole frame:
  // a slow encoder that keeps reading is not given up.
  Clock::time_point progress = Clock::now();
  while (done < rgb_.size()) {
    const ssize_t n = write(pipe_, rgb_.data() + done, rgb_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      progress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - progress).count();
      if (waited >= stallLimitMs) {
        GiveUp("ffmpeg took no picture for " + Seconds(stallLimitMs) + "; the video " + path_ + " is not made");
        return false;
      }
      pollfd p{pipe_, POLLOUT, 0};
      // Sleeps until there is room, for at most 100 ms or what is left of the limit: at 19950 of
      // 20000 ms it waits 50. The result is not needed, since the next write shows how things
      // stand.
      poll(&p, 1, static_cast<int>(std::min<int64_t>(stallLimitMs - waited, 100)));
      continue;
    }
    GiveUp("ffmpeg stopped before the show's end; the video " + path_ + " is not made");
    return false;
  }
  return true;
}

bool VideoPipe::Audio(const int16_t* stereo, int frames) {
  if (!IsOpen()) return false;
  // A count of zero or less writes nothing and is a success.
  if (frames <= 0 || sound_.Write(stereo, static_cast<uint32_t>(frames))) return true;
  GiveUp(sound_.FailureText() + "; the video " + path_ + " is not made");
  return false;
}

bool VideoPipe::Close(std::string& error) {
  // After GiveUp or a failed Close the stored message is given again; with none stored, closing a
  // pipe that is not open succeeds.
  if (!IsOpen()) {
    if (!error_.empty()) error = error_;
    return error_.empty();
  }
  // The end of its input is what tells the encoder to finish, so the pipe must be closed before
  // the wait, which would otherwise run to its limit.
  close(pipe_);
  pipe_ = -1;
  const bool encoded = Finished(encoder_, finishLimitMs);
  encoder_ = 0;
  const bool soundDone = sound_.Finish();
  bool ok = false;
  if (!encoded) {
    error = "ffmpeg could not encode the video " + path_;
  } else if (!soundDone) {
    error = sound_.FailureText();
  } else {
    // Runs only when the encoder has ended well and the sound file is finished, as it reads both.
    // The picture is copied without a second encoding, the sound becomes AAC, and the shorter of
    // the two sets the length.
    const pid_t mux = Spawn({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-i", AsFile(picture_.TempPath()),
                             "-i", AsFile(sound_.TempPath()), "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy",
                             "-c:a", "aac", "-b:a", "192k", "-shortest", AsFile(final_.TempPath())},
                            nullptr);
    ok = mux != 0 && Finished(mux, finishLimitMs);
    if (!ok) error = "ffmpeg could not write the video " + path_;
    // The output gets its name only after ffmpeg has ended with status 0, so a partial file never
    // takes it.
    if (ok && !final_.Commit(error)) ok = false;
  }
  sound_.Discard();
  picture_.Discard();
  final_.Discard();
  if (!ok) error_ = error;
  return ok;
}
