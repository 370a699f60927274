// The video maker (see video_pipe.h).
#include "platform/video_pipe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/host.h"

extern char** environ;

namespace {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;

// Starts ffmpeg with args; with inputPipe, its standard input is the read
// end of a new pipe whose write end comes back there. 0 when it cannot start.
pid_t Spawn(const std::vector<std::string>& args, int* inputPipe) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2] = {-1, -1};
  if (inputPipe != nullptr) {
    if (pipe2(fds, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return 0;
    }
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (inputPipe != nullptr) {
    close(fds[0]);
    if (rc != 0) {
      close(fds[1]);
      return 0;
    }
    *inputPipe = fds[1];
  }
  return rc == 0 ? pid : 0;
}

bool Finished(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

VideoPipe::~VideoPipe() {
  std::string ignored;
  Close(ignored);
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

bool VideoPipe::Open(const std::string& path, std::string& error) {
  std::string ignored;
  Close(ignored);
  if (!FfmpegInstalled()) {
    error = "--video needs ffmpeg, which is not installed (it is the Debian package ffmpeg)";
    return false;
  }
  path_ = path;
  videoPart_ = path + ".picture.mkv";
  audioPart_ = path + ".sound.wav";
  if (!sound_.Open(audioPart_, AudioRate, 2)) {
    error = "cannot write " + audioPart_;
    return false;
  }
  // A reader that goes away must not end the demo: writes then just fail.
  std::signal(SIGPIPE, SIG_IGN);
  char size[32], scale[64], rate[16];
  std::snprintf(size, sizeof size, "%dx%d", ScreenWidth, ScreenHeight);
  std::snprintf(scale, sizeof scale, "scale=%d:%d:flags=neighbor,setsar=1", Width, Height);
  std::snprintf(rate, sizeof rate, "%d", RefreshRate);
  encoder_ = Spawn({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt",
                    "rgb24", "-s", size, "-r", rate, "-i", "pipe:0", "-vf",
                    scale, "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt",
                    "yuv420p", videoPart_},
                   &pipe_);
  if (encoder_ == 0) {
    sound_.Close();
    std::remove(audioPart_.c_str());
    error = "cannot start ffmpeg";
    return false;
  }
  failed_ = false;
  rgb_.assign(static_cast<std::size_t>(ScreenWidth) * ScreenHeight * 3, 0);
  return true;
}

void VideoPipe::Frame(const uint8_t* pixels, const uint8_t* palette) {
  if (!IsOpen() || failed_) return;
  // 6-bit components to 8 bits the way the DAC spreads them: 63 becomes 255.
  uint8_t* out = rgb_.data();
  for (int i = 0; i < ScreenWidth * ScreenHeight; i++) {
    const uint8_t* c = palette + 3 * pixels[i];
    for (int k = 0; k < 3; k++) {
      const uint8_t v = c[k] & 63;
      *out++ = static_cast<uint8_t>((v << 2) | (v >> 4));
    }
  }
  std::size_t done = 0;
  while (done < rgb_.size()) {
    const ssize_t n = write(pipe_, rgb_.data() + done, rgb_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

void VideoPipe::Audio(const int16_t* stereo, int frames) {
  if (IsOpen() && frames > 0) sound_.Write(stereo, static_cast<uint32_t>(frames));
}

bool VideoPipe::Close(std::string& error) {
  if (!IsOpen()) return true;
  close(pipe_);
  pipe_ = -1;
  const bool encoded = Finished(encoder_) && !failed_;
  encoder_ = 0;
  const bool soundDone = sound_.Close();
  bool ok = false;
  if (!encoded) {
    error = "ffmpeg could not encode the video " + path_;
  } else if (!soundDone) {
    error = "cannot write " + audioPart_;
  } else {
    const pid_t mux = Spawn({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-i", videoPart_, "-i",
                             audioPart_, "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy", "-c:a",
                             "aac", "-b:a", "192k", "-shortest", path_},
                            nullptr);
    ok = mux != 0 && Finished(mux);
    if (!ok) error = "ffmpeg could not write the video " + path_;
  }
  std::remove(videoPart_.c_str());
  std::remove(audioPart_.c_str());
  return ok;
}
