// A worker thread that the system does not give (no address space left, the
// thread limit reached): the recorded frames are written on the calling
// thread, the video is refused with one message and nothing left behind,
// the sound device is not used without its watch, and a host without its
// clock ends the show as after a failed output. Nothing aborts.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/early_end.h"
#include "platform/outputs/png_queue.h"
#include "platform/outputs/png_writer.h"
#include "platform/outputs/video_pipe.h"
#include "platform/window/window_audio.h"
#include "platform/window/window_host.h"
#include "support/archive_fixture.h"
#include "support/child_process.h"
#include "support/thread_refusal.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Frame(int seed) {
  std::vector<uint8_t> pixels(64000);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + seed * 31 + i / 320);
  return pixels;
}

std::vector<uint8_t> Palette(int seed) {
  std::vector<uint8_t> palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>((i + seed) % 64);
  return palette;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A device that opens at once and counts its asks; it asks only once started.
class CountingDevice final : public AudioDevice {
 public:
  bool refuseThreadsOnOpen = false;
  bool Open(Ask) override {
    if (refuseThreadsOnOpen) refusal_ = std::make_unique<ThreadsRefused>();
    return true;
  }
  void Start() override { started = true; }
  void Close() override {
    refusal_.reset();
    closed = true;
  }
  bool started = false, closed = false;

 private:
  std::unique_ptr<ThreadsRefused> refusal_;
};

// Processes of this machine whose command line holds `part`.
int ProcessesRunning(const std::string& part) {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream f(e.path() / "cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (line.find(part) != std::string::npos) ++n;
  }
  return n;
}

void Silence(int16_t* stereo, int frames) { std::fill(stereo, stereo + 2 * frames, int16_t{0}); }

}  // namespace

// No worker at all: each frame is written by Add itself, the same file byte
// for byte, and the first failure is said once.
TEST(ThreadStarts, RecordedFramesAreWrittenOnTheCallingThread) {
  TempDir dir;
  std::unique_ptr<PngQueue> queue;
  {
    ThreadsRefused refused;
    ASSERT_TRUE(ThreadsRefused::Refusing());
    queue = std::make_unique<PngQueue>(4);
    EXPECT_EQ(queue->Workers(), 0);
    std::string error;
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(queue->Add(dir.path() + "/f" + std::to_string(i) + ".png", Frame(i).data(), Palette(i).data(), error))
          << error;
    ASSERT_TRUE(queue->Finish(error)) << error;
  }
  for (int i = 0; i < 3; ++i) {
    const std::string expected = dir.path() + "/expected" + std::to_string(i) + ".png";
    ASSERT_TRUE(WriteIndexedPng(expected, Frame(i).data(), 320, 200, Palette(i).data()));
    EXPECT_EQ(ReadFileBytes(dir.path() + "/f" + std::to_string(i) + ".png"), ReadFileBytes(expected)) << i;
  }
  std::string error;
  EXPECT_FALSE(queue->Add(dir.path() + "/no/such/folder.png", Frame(0).data(), Palette(0).data(), error));
  EXPECT_NE(error.find("folder.png"), std::string::npos) << error;
  EXPECT_FALSE(queue->Add(dir.path() + "/f9.png", Frame(0).data(), Palette(0).data(), error));
  std::string again;
  EXPECT_FALSE(queue->Finish(again));
  EXPECT_EQ(again, "") << "said once";
  EXPECT_FALSE(fs::exists(dir.path() + "/f9.png"));
}

// No thread for the video's planes: the video is refused before the show,
// the encoders already started end, and no file of it is left.
TEST(ThreadStarts, TheVideoIsRefusedWithoutLeavingFilesOrEncoders) {
  TempDir tools, out;
  // The fake encoder waits for its input's end.
  WriteFakeFfmpeg(tools.path(), "cat > /dev/null");
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (tools.path() + ":" + saved).c_str(), 1);
  VideoPipe video;
  std::string error;
  bool opened = true;
  {
    ThreadsRefused refused;
    opened = video.Open(out.path() + "/show.mp4", VideoSize::Native, error);
  }
  setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(opened);
  EXPECT_NE(error.find("cannot start a thread for the video's frames"), std::string::npos) << error;
  EXPECT_EQ(Names(out.path()), std::vector<std::string>{});
  // The message comes after both encoders started: neither runs now.
  EXPECT_EQ(ProcessesRunning(tools.path() + "/ffmpeg"), 0);
}

// The sound device is never played without the watch that keeps the show's
// clock when it stalls, and a device that cannot be opened on a thread of
// its own is not opened at all: each is said, and the show goes on without
// sound (the sound system then ticks by the host's clock).
TEST(ThreadStarts, TheSoundDeviceIsNotUsedWithoutItsThreads) {
  for (const bool refuseFromTheStart : {true, false}) {
    SCOPED_TRACE(refuseFromTheStart ? "no thread to open the device" : "no thread for the watch");
    auto device = std::make_shared<CountingDevice>();
    device->refuseThreadsOnOpen = !refuseFromTheStart;
    WindowAudio audio([device] { return device; }, AudioTiming{});
    testing::internal::CaptureStderr();
    bool opened = true;
    {
      std::unique_ptr<ThreadsRefused> refused;
      if (refuseFromTheStart) refused = std::make_unique<ThreadsRefused>();
      opened = audio.Open(Silence);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(device->started);
    EXPECT_NE(said.find(refuseFromTheStart ? "cannot start a thread to open the sound device"
                                           : "cannot start a thread to watch the sound device"),
              std::string::npos)
        << said;
    if (!refuseFromTheStart) {
      EXPECT_TRUE(device->closed);
    }
    EXPECT_FALSE(ThreadsRefused::Refusing());
  }
}

// The window host's tick source without audio: without its thread the show
// has no clock, so it ends as after a failed output (status 3), said once.
TEST(ThreadStarts, AHostWithoutItsClockEndsTheShow) {
  ResetEarlyEnd();
  std::unique_ptr<Host> host = MakeWindowHost(WindowSettings{});
  testing::internal::CaptureStderr();
  {
    ThreadsRefused refused;
    host->StartTicks([] {});
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(OutputFailed());
  EXPECT_TRUE(EndRequested());
  EXPECT_NE(said.find("cannot start a thread for the show's clock"), std::string::npos) << said;
  host->StopTicks();
  host.reset();
  ResetEarlyEnd();
}
