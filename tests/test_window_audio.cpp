// The window host's sound clock, with fake devices: one that stops asking
// for sound mid-show (a stalled sound server), one that keeps asking, and
// one whose opening never answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/window/window_audio.h"
#include "platform/window/window_host.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<uint64_t> rendered{0};
void CountAudio(int16_t* stereo, int frames) {
  std::memset(stereo, 0, sizeof(int16_t) * 2 * static_cast<std::size_t>(frames));
  rendered += static_cast<uint64_t>(frames);
}

// Asks for 1024 frames at a time at the pace of a sound card (two buffers
// ahead), `asks` times (-1: until closed); its Open takes openMs first, or
// waits until Release when openMs < 0.
class FakeDevice final : public AudioDevice {
 public:
  FakeDevice(int asks, int openMs) : asks_(asks), openMs_(openMs) {}
  ~FakeDevice() override { Close(); }
  bool Open(Ask ask) override {
    std::unique_lock<std::mutex> guard(lock_);
    if (openMs_ < 0)
      wake_.wait(guard, [&] { return released_; });
    else
      wake_.wait_for(guard, std::chrono::milliseconds(openMs_), [&] { return released_; });
    ask_ = std::move(ask);
    return true;
  }
  void Start() override {
    running_ = true;
    thread_ = std::thread([this] {
      int16_t buffer[2 * 1024];
      const Clock::time_point start = Clock::now();
      for (int i = 0; running_ && (asks_ < 0 || i < asks_); ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t{i - 2} * 1024 * 1000000 / AudioRate));
        ask_(buffer, 1024);
        asked += 1024;
      }
    });
  }
  void Close() override {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    closed = true;
  }
  void Release() {
    std::lock_guard<std::mutex> guard(lock_);
    released_ = true;
    wake_.notify_all();
  }
  std::atomic<uint64_t> asked{0};
  std::atomic<bool> closed{false};

 private:
  int asks_, openMs_;
  Ask ask_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::mutex lock_;
  std::condition_variable wake_;
  bool released_ = false;
};

template <class F> bool Eventually(F f, int ms = 5000) {
  for (int waited = 0; waited < ms && !f(); waited += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return f();
}

std::unique_ptr<Host> HostWith(std::shared_ptr<FakeDevice> device, AudioTiming timing) {
  WindowSettings s;
  s.audioDevice = [device] { return device; };
  s.audioTiming = timing;
  return MakeWindowHost(s);
}

}  // namespace

// The device asks five times and no more: the sound (and with it the part
// clock, one tick per 441 frames) goes on by the system clock, said once,
// never running ahead of it.
TEST(WindowAudio, TheClockGoesOnWhenTheDeviceStopsAsking) {
  auto device = std::make_shared<FakeDevice>(5, 0);
  std::unique_ptr<Host> host = HostWith(device, AudioTiming{2000, 100});
  rendered = 0;
  testing::internal::CaptureStderr();
  const Clock::time_point opened = Clock::now();
  ASSERT_TRUE(host->OpenAudio(CountAudio));
  EXPECT_TRUE(Eventually([] { return rendered >= AudioRate; })) << rendered << " frames";
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - opened).count();
  EXPECT_EQ(device->asked, 5u * 1024);
  EXPECT_LE(rendered, static_cast<uint64_t>(elapsed) * AudioRate / 1000000 + 2 * 1024) << "ahead of the clock";
  host->CloseAudio();
  const uint64_t closed = rendered;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(rendered, closed) << "nothing is rendered after the close";
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("stopped asking for sound"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// A device that keeps asking is the clock: nothing is rendered in its place.
TEST(WindowAudio, ADeviceThatKeepsAskingIsTheClock) {
  auto device = std::make_shared<FakeDevice>(-1, 0);
  std::unique_ptr<Host> host = HostWith(device, AudioTiming{2000, 250});
  rendered = 0;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(host->OpenAudio(CountAudio));
  EXPECT_TRUE(Eventually([] { return rendered >= AudioRate / 2; }));
  host->LockAudio();
  const uint64_t held = rendered;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(rendered, held) << "nothing is rendered while locked";
  host->UnlockAudio();
  host->CloseAudio();
  EXPECT_EQ(rendered, device->asked);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A sound server that does not answer: the host waits openWaitMs, says so,
// and goes on without the device; the device, when its opening returns at
// last, is closed again and never asked to play.
TEST(WindowAudio, ADeviceThatDoesNotAnswerIsGivenUpSoon) {
  auto device = std::make_shared<FakeDevice>(-1, 3000);
  std::unique_ptr<Host> host = HostWith(device, AudioTiming{200, 250});
  rendered = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(host->OpenAudio(CountAudio));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("did not answer within 0.2 s"), std::string::npos) << said;
  EXPECT_FALSE(host->OpenAudio(CountAudio)) << "still opening";
  device->Release();
  EXPECT_TRUE(Eventually([&] { return device->closed.load(); }));
  EXPECT_EQ(device->asked, 0u);
  EXPECT_EQ(rendered, 0u);
  host.reset();
}

// The sound menu asks whether a device is there before the show: a device
// that opens is found and closed again, one that does not answer is given
// up within the same short wait, said once, and not tried again.
TEST(WindowAudio, TheMenusLookForADeviceWaitsNoLongerThanTheOpening) {
  {
    auto device = std::make_shared<FakeDevice>(-1, 0);
    std::unique_ptr<Host> host = HostWith(device, AudioTiming{200, 250});
    EXPECT_EQ(host->AudioDeviceFound(), 1);
    EXPECT_TRUE(device->closed.load());
    EXPECT_EQ(device->asked, 0u);
  }
  auto device = std::make_shared<FakeDevice>(-1, 3000);
  std::unique_ptr<Host> host = HostWith(device, AudioTiming{200, 250});
  testing::internal::CaptureStderr();
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(host->AudioDeviceFound(), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
  EXPECT_FALSE(host->OpenAudio(CountAudio)) << "the device that did not answer is not tried again";
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("did not answer"), said.rfind("did not answer")) << said;
  EXPECT_NE(said.find("did not answer within 0.2 s"), std::string::npos) << said;
  device->Release();
  EXPECT_TRUE(Eventually([&] { return device->closed.load(); }));
  host.reset();
}
