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
// waits until Release when openMs < 0. A device may begin asking firstAskMs
// after its start (a sound server that starts slowly; -1: never) and ask at
// `percent` of real time (a device slower than its rate).
class FakeDevice final : public AudioDevice {
 public:
  FakeDevice(int asks, int openMs, int firstAskMs = 0, int percent = 100)
      : asks_(asks), openMs_(openMs), firstAskMs_(firstAskMs), percent_(percent) {}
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
      const Clock::time_point begin = Clock::now();
      while (running_ && (firstAskMs_ < 0 || Clock::now() - begin < std::chrono::milliseconds(firstAskMs_)))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const Clock::time_point start = Clock::now();
      for (int i = 0; running_ && (asks_ < 0 || i < asks_); ++i) {
        std::this_thread::sleep_until(
            start + std::chrono::microseconds(int64_t{i - 2} * 1024 * 1000000 * 100 / percent_ / AudioRate));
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
  int asks_, openMs_, firstAskMs_, percent_;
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

// A device's own start and pace, against the watch's wording: a sound server
// whose first ask comes 0.7 s after the start (PulseAudio's took 0.7-1.3 s)
// is the clock from that ask, and nothing of the music is rendered unheard;
// a device that keeps asking a little slower than real time (SDL's dummy
// driver) is followed; one far too slow, one that never starts and one that
// stops are each said for what was measured, once, and the clock goes on.
TEST(WindowAudio, TheWatchGivesTheDeviceItsStartAndFollowsASlowOne) {
  const struct {
    const char* what;
    int asks, firstAskMs, percent;
    AudioTiming timing;  // openWaitMs, stallMs, startWaitMs, slowLagMs
    int runMs;
    const char* said;  // empty: nothing said and nothing rendered in the device's place
  } cases[] = {
      {"a server that starts slowly", -1, 700, 100, {2000, 100, 2000, 2000}, 1200, ""},
      {"a device a fifth slower than real time", -1, 0, 80, {2000, 100, 2000, 2000}, 1500, ""},
      {"a device at half of real time", -1, 0, 50, {2000, 100, 2000, 300}, 1500,
       "the sound device asks for sound slower than real time"},
      {"a device that never starts", -1, -1, 100, {2000, 100, 300, 2000}, 800,
       "the sound device did not start asking for sound within 0.3 s"},
      {"a device that stops", 5, 0, 100, {2000, 100, 2000, 2000}, 800, "the sound device stopped asking for sound"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto device = std::make_shared<FakeDevice>(c.asks, 0, c.firstAskMs, c.percent);
    std::unique_ptr<Host> host = HostWith(device, c.timing);
    rendered = 0;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(host->OpenAudio(CountAudio));
    std::this_thread::sleep_for(std::chrono::milliseconds(c.runMs));
    host->CloseAudio();
    const std::string said = testing::internal::GetCapturedStderr();
    if (*c.said == 0) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(rendered, device->asked) << "frames rendered unheard";
      EXPECT_GT(device->asked, 0u);
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
      EXPECT_GT(rendered, device->asked) << "the clock went on without the device";
    }
  }
}
