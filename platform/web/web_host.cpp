// The web host (see web_host.h).
#include "platform/web/web_host.h"

#include <algorithm>
#include <cstring>

#include "platform/outputs/flash/reduce_flashing.h"
#include "platform/outputs/png_writer.h"
#include "platform/refresh_account.h"
#include "platform/report.h"
#include "platform/web/web_clock.h"
#include "platform/web/web_page.h"

namespace {

// Everything here runs on the one thread that calls the host, so key, tick, quit and sound
// callbacks are run from inside its own calls: WaitRefresh, SleepMs and Present go through
// PumpEvents, which also pumps the sound. A caller that does none of these for long gets no keys
// or ticks, and the worklet's queue is not refilled.
class WebHost final : public Host {
 public:
  explicit WebHost(const WebSettings& settings)
      : settings_(settings), capture_(settings.capture), start_(web_page::NowMs()) {}
  ~WebHost() override {
    CloseAudio();
    capture_.Finish();
  }

  bool OpenDisplay() override {
    web_page::ShowScreen(true);
    displayOpen_ = true;
    return true;
  }
  void CloseDisplay() override {
    if (!displayOpen_) return;
    displayOpen_ = false;
    web_page::ShowScreen(false);
  }
  void WaitRefresh() override;
  // True before the first Present, when there is no earlier refresh to compare with.
  bool RefreshSincePresent() override { return !presented_ || RefreshIndex() > lastPresentIndex_; }
  void Present(const uint8_t* pixels, const uint8_t* palette) override;
  KeyCallback SetKeyHandler(KeyCallback handler) override {
    KeyCallback previous = keys_;
    keys_ = handler;
    return previous;
  }
  void PumpEvents() override;
  QuitCallback SetQuitHandler(QuitCallback handler) override {
    QuitCallback previous = quit_;
    quit_ = handler;
    return previous;
  }
  // A negative time is raised to zero first, since converting a negative double to an unsigned
  // type is undefined.
  uint64_t ClockMicros() override { return static_cast<uint64_t>(std::max(0.0, SinceStart()) * 1000.0); }
  void SleepMs(uint32_t ms) override;
  uint32_t ClockSeed() override { return settings_.seedGiven ? settings_.seed : web_page::WallClockSeed(); }
  bool OpenAudio(AudioCallback callback) override;
  void CloseAudio() override;
  // Empty because the mixing happens inside PumpSound on the caller's own thread, so no device
  // thread has to be kept out.
  void LockAudio() override {}
  void UnlockAudio() override {}
  void StartTicks(TickCallback tick) override {
    tick_ = tick;
    ticks_.Start(web_page::NowMs());
  }
  void StopTicks() override { tick_ = nullptr; }
  int AudioDeviceFound() override { return web_page::AudioAvailable() ? 1 : 0; }
  void WriteText(const std::string& text) override { web_page::WriteText(text); }
  const FrameCapture* Capture() const override { return &capture_; }

 private:
  WebSettings settings_;
  FrameCapture capture_;
  double start_;
  bool displayOpen_ = false;
  bool presented_ = false;
  int64_t lastPresentIndex_ = 0;
  RefreshAccount refreshes_;
  PresentGuard guard_;  // --reduce-flashing: what the page shows
  KeyCallback keys_ = nullptr;
  QuitCallback quit_ = nullptr;
  bool quitRequested_ = false;
  bool quitDelivered_ = false;
  TickCallback tick_ = nullptr;
  WebTickClock ticks_;
  AudioCallback audio_ = nullptr;
  bool soundBegun_ = false;  // the worklet plays (from the first wait after OpenAudio)
  WebAudioClock audioClock_{WebAudioLeadFrames, WebAudioStallMs};
  int16_t audioBuffer_[2 * 1024] = {};
  uint8_t rgba_[64000 * 4] = {};

  double SinceStart() const { return web_page::NowMs() - start_; }
  int64_t RefreshIndex() const { return RefreshIndexAt(SinceStart()); }
  void SleepUntil(double sinceStartMs);
  void BeginSound();
  void PumpSound();
  void Render(uint32_t frames, bool post);
};

// Until the time, handing the thread to the page at least once.
void WebHost::SleepUntil(double sinceStartMs) {
  // The page is given the thread before the time is tested, so even a time already past yields
  // once. The test repeats the sleep if it ended early.
  for (;;) {
    web_page::SleepUntil(start_ + sinceStartMs);
    PumpSound();
    if (SinceStart() >= sinceStartMs) break;
  }
}

void WebHost::WaitRefresh() {
  BeginSound();
  PumpEvents();
  // Read after PumpEvents, whose callbacks take time of their own. A wait begun anywhere in
  // refresh 4 ends at the start of refresh 5.
  const int64_t now = RefreshIndex();
  refreshes_.WaitBegins(now);
  SleepUntil(RefreshStartMs(now + 1));
  PumpEvents();
}

void WebHost::SleepMs(uint32_t ms) {
  BeginSound();
  const double end = SinceStart() + ms;
  for (;;) {
    // Comes before the test for the end, so SleepMs(0) still serves keys and ticks once, though it
    // does not hand the thread to the page.
    PumpEvents();
    const double now = SinceStart();
    if (now >= end) break;
    // Slices of at most 10 ms keep events served during a long sleep: 25 ms goes as about 10, 10
    // and 5.
    SleepUntil(std::min(end, now + 10));
  }
  refreshes_.SleepEnds(RefreshIndex());
}

void WebHost::Present(const uint8_t* ownPixels, const uint8_t* ownPalette) {
  const flash::ShownFrame shown = guard_.Shown(RefreshIndex(), ownPixels, ownPalette);
  const uint8_t* pixels = shown.pixels;
  const uint8_t* palette = shown.palette;
  uint8_t colours[256][4];
  // The palette is converted once per frame, so the pixel loop only copies four finished bytes for
  // each of the 320x200 pixels.
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) colours[i][c] = Expand6(palette[i * 3 + c]);
    colours[i][3] = 255;
  }
  for (int i = 0; i < 64000; ++i) std::memcpy(rgba_ + i * 4, colours[pixels[i]], 4);
  web_page::ShowFrame(rgba_);
  presented_ = true;
  // Read again after the conversion and ShowFrame, so that RefreshSincePresent counts from the
  // refresh in which the frame was handed over.
  lastPresentIndex_ = RefreshIndex();
  capture_.OnPresent(ClockMicros(), pixels, palette, ownPixels, ownPalette);
  const RefreshAccount::Presented p = refreshes_.PresentEnds(RefreshIndex());
  ReportPresentTiming(p.refreshes, p.missed);
  PumpEvents();
}

void WebHost::PumpEvents() {
  // Drains the queue until the page answers -1. Code 1, Escape pressed, asks to quit and still
  // reaches the key handler; its release, 129, does not ask.
  for (int code; (code = web_page::TakeKey()) >= 0;) {
    if (code == 1) quitRequested_ = true;
    if (keys_) keys_(static_cast<uint8_t>(code));
  }
  PumpSound();
  if (tick_) {
    // Due is called once and counts its ticks as run. The handler is tested before each call
    // because a tick may itself call StopTicks.
    for (int64_t n = ticks_.Due(web_page::NowMs()); n > 0 && tick_; --n) tick_();
  }
  if (capture_.EscapeDue(ClockMicros())) {
    quitRequested_ = true;
    if (keys_) keys_(1);
  }
  // A request made before a quit handler is set stays pending for a later pump. The delivered flag
  // is set before the call, so a handler that pumps events does not enter itself again.
  if (quitRequested_ && !quitDelivered_ && quit_) {
    quitDelivered_ = true;
    quit_();
  }
}

bool WebHost::OpenAudio(AudioCallback callback) {
  if (audio_ || !callback || !web_page::AudioAvailable()) return false;
  audio_ = callback;
  soundBegun_ = false;
  return true;
}

// The page's thread mixes the sound, so the worklet starts playing at the
// demo's first wait after the sound opened: the work before it (a part's
// start-up) would otherwise leave the worklet without sound for as long.
void WebHost::BeginSound() {
  if (!audio_ || soundBegun_) return;
  // Must be set before PumpSound, which returns at once while it is false. That first pump queues
  // the lead frames before the worklet is told to start.
  soundBegun_ = true;
  audioClock_.Start(web_page::NowMs());
  PumpSound();
  web_page::AudioStart();
}

void WebHost::CloseAudio() {
  if (!audio_) return;
  audio_ = nullptr;
  web_page::AudioStop();
}

void WebHost::Render(uint32_t frames, bool post) {
  // The buffer's 2048 samples hold 1024 stereo frames, so a full lead of 3072 goes out in three
  // rounds.
  constexpr uint32_t chunk = sizeof audioBuffer_ / sizeof audioBuffer_[0] / 2;
  // The callback is tested each round because it may close the sound while it runs.
  while (frames > 0 && audio_) {
    const uint32_t n = std::min(frames, chunk);
    audio_(audioBuffer_, static_cast<int>(n));
    if (post) web_page::AudioPost(audioBuffer_, static_cast<int>(n));
    frames -= n;
  }
}

void WebHost::PumpSound() {
  if (!audio_ || !soundBegun_) return;
  const WebAudioClock::Plan plan = audioClock_.Next(web_page::NowMs(), web_page::AudioPlayed());
  // The unheard frames come first: the callback produces the sound in order, so the posted frames
  // continue after the stretch that was skipped.
  Render(plan.discard, false);
  Render(plan.post, true);
  audioClock_.Rendered(plan);
}

}  // namespace

std::unique_ptr<Host> MakeWebHost(const WebSettings& settings) { return std::make_unique<WebHost>(settings); }
