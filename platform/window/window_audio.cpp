// The window host's sound device and its clock (see window_audio.h).
#include "platform/window/window_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

namespace {

// The sound libraries under SDL report a missing device on standard error
// in many lines of their own; the sound system says it in one.
class QuietStderr {
 public:
  // Standard error is redirected only when the old descriptor could be saved, so it can be put
  // back. The redirection holds for the whole process: other threads' messages are lost too while
  // this object lives.
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  // A copy would restore and close the saved descriptor twice.
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override { Close(); }
  bool Open(Ask ask) override {
    // SDL counts these initialisations, so each success is paired with one SDL_QuitSubSystem, here
    // on failure or later in Close.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Stored before the device is opened, since Callback reads it from SDL's thread.
    ask_ = std::move(ask);
    SDL_AudioSpec want{};
    want.freq = AudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = this;
    // Allowing no changes makes SDL convert to the wanted format, so the callback can count on
    // stereo 16-bit frames. The device opens paused until Start.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    return true;
  }
  void Start() override {
    if (device_) SDL_PauseAudioDevice(device_, 0);
  }
  void Close() override {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  SDL_AudioDeviceID device_ = 0;
  Ask ask_;
  static void Callback(void* user, Uint8* stream, int len) {
    // A frame is two 16-bit samples, 4 bytes, so 4096 bytes are 1024 frames.
    static_cast<SdlAudioDevice*>(user)->ask_(reinterpret_cast<int16_t*>(stream), len / 4);
  }
};

}  // namespace

std::shared_ptr<AudioDevice> MakeSdlAudioDevice() { return std::make_shared<SdlAudioDevice>(); }

// One opening of a device on a thread of its own, so that the host waits
// only OpenWaitMs. Given up, the thread closes the device itself once its
// Open returns.
struct WindowAudio::Opening {
  // Guards the three flags below. The host and the opening thread share the struct by shared_ptr,
  // so it lasts until the later of them is done.
  std::mutex lock;
  std::condition_variable done;
  bool finished = false, opened = false, abandoned = false;
};

WindowAudio::WindowAudio(MakeDevice makeDevice, AudioTiming timing)
    : makeDevice_(makeDevice ? std::move(makeDevice) : MakeDevice(MakeSdlAudioDevice)), timing_(timing) {}

bool WindowAudio::OpeningPending() const {
  if (!pending_) return false;
  std::lock_guard<std::mutex> guard(pending_->lock);
  return !pending_->finished;
}

void WindowAudio::Render(int16_t* stereo, int frames) {
  // Held through the callback as well, so the callback must not call Lock: the mutex is not
  // recursive.
  std::lock_guard<std::mutex> guard(render_);
  // No callback is set before Open has finished its set-up or after Close, and the device then
  // gets silence.
  if (audio_ == nullptr) {
    std::memset(stereo, 0, sizeof(int16_t) * 2 * static_cast<std::size_t>(std::max(frames, 0)));
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!asked_) {
    // The music's clock starts with the first frames the device asks for.
    asked_ = true;
    start_ = now;
  }
  lastAsk_ = now;
  audio_(stereo, frames);
  rendered_ += static_cast<uint64_t>(frames);
}

WindowAudio::OpenResult WindowAudio::OpenInTime(const std::shared_ptr<AudioDevice>& device, AudioDevice::Ask ask) {
  auto opening = std::make_shared<Opening>();
  std::optional<QuietStderr> quiet;
  // Lives until this method returns, so callers can print again after it. The catch below resets
  // it early, or its own message would be lost.
  quiet.emplace();
  try {
    std::thread([device, opening, ask = std::move(ask)] {
      // Runs without the lock, so that the waiting host can time out while the device is still
      // blocked.
      const bool opened = device->Open(ask);
      std::lock_guard<std::mutex> guard(opening->lock);
      opening->finished = true;
      opening->opened = opened;
      // Given up: the host no longer waits for this device, nor starts it.
      if (opening->abandoned && opened) device->Close();
      opening->done.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    quiet.reset();
    std::fprintf(stderr, "tarve: cannot start a thread to open the sound device (%s)\n", e.code().message().c_str());
    return OpenResult::None;
  }
  std::unique_lock<std::mutex> guard(opening->lock);
  // The predicate covers an opening that finished before the wait began, and wake-ups without a
  // cause.
  opening->done.wait_for(guard, std::chrono::milliseconds(timing_.openWaitMs), [&] { return opening->finished; });
  if (opening->finished) return opening->opened ? OpenResult::Opened : OpenResult::None;
  // Set under the lock that guards finished, so exactly one side takes the device: the host sees
  // it finished, or the thread sees it abandoned and closes it.
  opening->abandoned = true;
  pending_ = opening;
  return OpenResult::TimedOut;
}

void WindowAudio::SayNoAnswer() const {
  std::fprintf(stderr, "tarve: the sound device did not answer within %g s\n", timing_.openWaitMs / 1000.0);
}

bool WindowAudio::DeviceFound() {
  if (device_) return true;
  if (OpeningPending()) return false;
  std::shared_ptr<AudioDevice> device = makeDevice_();
  switch (OpenInTime(device, [](int16_t* stereo, int frames) {
    std::memset(stereo, 0, sizeof(int16_t) * 2 * static_cast<std::size_t>(std::max(frames, 0)));
  })) {
    case OpenResult::Opened:
      device->Close();
      return true;
    case OpenResult::TimedOut:
      SayNoAnswer();
      return false;
    case OpenResult::None:
      break;
  }
  return false;
}

bool WindowAudio::Open(AudioCallback callback) {
  if (device_ || !callback || OpeningPending()) return false;
  std::shared_ptr<AudioDevice> device = makeDevice_();
  switch (OpenInTime(device, [this](int16_t* stereo, int frames) { Render(stereo, frames); })) {
    case OpenResult::Opened:
      break;
    case OpenResult::TimedOut:
      SayNoAnswer();
      return false;
    case OpenResult::None:
      return false;
  }
  {
    std::lock_guard<std::mutex> guard(render_);
    // The counters are reset before the watch starts, which reads them from its first round.
    audio_ = callback;
    rendered_ = 0;
    asked_ = false;
    opened_ = start_ = lastAsk_ = std::chrono::steady_clock::now();
  }
  fellBack_ = false;
  // The watch first: without it a stalled device would stop the show's clock.
  watching_ = true;
  try {
    watch_ = std::thread([this] { Watch(); });
  } catch (const std::system_error& e) {
    watching_ = false;
    std::fprintf(stderr, "tarve: cannot start a thread to watch the sound device (%s)\n", e.code().message().c_str());
    // The device is not yet in device_, so Close would do nothing; the opening is undone here by
    // hand.
    device->Close();
    std::lock_guard<std::mutex> guard(render_);
    audio_ = nullptr;
    return false;
  }
  device_ = device;
  device_->Start();
  return true;
}

void WindowAudio::Watch() {
  int16_t scratch[2 * 1024];
  // Released only inside wait_for, so Close cannot change watching_ in the middle of a round.
  std::unique_lock<std::mutex> wake(watchLock_);
  while (watching_) {
    watchWake_.wait_for(wake, std::chrono::milliseconds(10));
    if (!watching_) break;
    std::lock_guard<std::mutex> guard(render_);
    const auto now = std::chrono::steady_clock::now();
    const auto ms = [](std::chrono::steady_clock::duration d) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    if (!asked_) {
      // A sound server that starts slowly gets its start; one that never
      // asks is a stall from the moment it was started.
      if (ms(now - opened_) < timing_.startWaitMs) continue;
      // With the default timing, a device silent for 2000 ms is 250 ms allowed and 1750 ms short,
      // which the first round renders at once.
      start_ = opened_;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - start_);
    const uint64_t due = static_cast<uint64_t>(elapsed.count()) * AudioRate / 1000000;
    // Separates a slow device from a stopped one: a recent ask grants the larger slowLagMs,
    // otherwise only stallMs is allowed.
    const bool asking = asked_ && ms(now - lastAsk_) <= timing_.stallMs;
    const uint64_t allowed = static_cast<uint64_t>(asking ? timing_.slowLagMs : timing_.stallMs) * AudioRate / 1000;
    // Compared as a sum, because subtracting first could wrap the unsigned values when the sound
    // is ahead.
    if (due <= rendered_ + allowed) continue;
    uint64_t missing = due - allowed - rendered_;
    // The exchange lets one message through per opening; Open clears the flag again.
    if (!fellBack_.exchange(true)) {
      if (!asked_)
        std::fprintf(stderr,
                     "tarve: the sound device did not start asking for sound within %g s; the show keeps time by the "
                     "system clock\n",
                     timing_.startWaitMs / 1000.0);
      else if (asking)
        std::fprintf(stderr,
                     "tarve: the sound device asks for sound slower than real time (%.0f %% of it); the show keeps "
                     "time by the system clock\n",
                     100.0 * static_cast<double>(rendered_) / static_cast<double>(due));
      else
        std::fprintf(stderr,
                     "tarve: the sound device stopped asking for sound; the show keeps time by the system clock\n");
    }
    while (missing > 0) {
      // The scratch buffer holds 1024 frames. The lock on render_ is kept for the whole catch-up,
      // so an ask from the device waits until it is done.
      const int n = static_cast<int>(std::min<uint64_t>(missing, 1024));
      audio_(scratch, n);
      rendered_ += static_cast<uint64_t>(n);
      missing -= static_cast<uint64_t>(n);
    }
  }
}

void WindowAudio::Close() {
  if (!device_) return;
  {
    // Changing the flag under the lock keeps the notification from falling between the watch's
    // test and its wait. The lock must be released before the join, since the watch needs it to
    // leave its wait. The caller must not hold Lock either, or a watch waiting for render_ would
    // never end.
    std::lock_guard<std::mutex> guard(watchLock_);
    watching_ = false;
  }
  watchWake_.notify_all();
  if (watch_.joinable()) watch_.join();
  // No ask is running once this returns, so the callback can then be cleared.
  device_->Close();
  device_.reset();
  std::lock_guard<std::mutex> guard(render_);
  audio_ = nullptr;
}
