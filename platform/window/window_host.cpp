#include "platform/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>

#include "platform/early_end.h"
#include "platform/frame_chooser.h"
#include "platform/outputs/flash/reduce_flashing.h"
#include "platform/outputs/png_writer.h"
#include "platform/refresh_account.h"
#include "platform/report.h"
#include "platform/window/scan_codes.h"
#include "platform/outputs/screenshot.h"
#include "platform/tick_thread.h"
#include "platform/window/window_audio.h"
#include "platform/window/window_renderer_check.h"
#include "platform/window/window_scaler.h"
#include "platform/window/x11_loss.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every SDL video and render call is made on one thread, the display
// thread: the window, the renderer and their events (SDL's renderer follows
// window events as they are pumped), the drawing and the presents. The
// demo's thread hands it frames and takes the events SDL has queued (the
// queue is SDL's own, safe from any thread); window changes it asks for
// (full screen) wait until done. With vsync the display thread keeps the
// timing too: at each pick of the chooser it presents the newest frame, the
// present waiting for the display's refresh. Where the system gives no
// thread, the same work runs on the demo's thread, frames drawn as shown.
class WindowHost final : public Host {
 public:
  explicit WindowHost(const WindowSettings& s)
      : settings_(s), capture_(s.capture), start_(Clock::now()), audio_(s.audioDevice, s.audioTiming) {}
  ~WindowHost() override {
    StopTicks();
    CloseAudio();
    CloseDisplay();
    // A device that never finished opening may still be inside SDL (its
    // audio and events), and a lost X display may not be touched again:
    // SDL is then left to the end of the process.
    if (!audio_.OpeningPending() && !X11ConnectionLost()) SDL_Quit();
  }

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void WaitRefresh() override;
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
  uint64_t ClockMicros() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count());
  }
  void SleepMs(uint32_t ms) override;
  uint32_t ClockSeed() override {
    if (settings_.seedGiven) return settings_.seed;
    return static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
  }
  bool OpenAudio(AudioCallback callback) override { return audio_.Open(callback); }
  void CloseAudio() override { audio_.Close(); }
  void LockAudio() override { audio_.Lock(); }
  void UnlockAudio() override { audio_.Unlock(); }
  void StartTicks(TickCallback tick) override;
  void StopTicks() override;
  int AudioDeviceFound() override;
  void WriteText(const std::string& text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  const FrameCapture* Capture() const override { return &capture_; }

 private:
  WindowSettings settings_;
  FrameCapture capture_;
  Clock::time_point start_;

  // The demo's thread.
  bool displayOpen_ = false;
  bool presented_ = false;
  int64_t lastPresentIndex_ = 0;
  bool closeRequested_ = false;
  bool quitRequested_ = false;  // Escape, closing the window, --escape-at, a lost display
  bool quitDelivered_ = false;
  bool lossSaid_ = false;
  QuitCallback quit_ = nullptr;
  KeyCallback keys_ = nullptr;
  uint8_t lastPixels_[64000] = {};
  uint8_t lastPalette_[768] = {};
  WindowAudio audio_;
  TickThread ticks_;  // without audio
  RefreshAccount refreshes_;
  PresentGuard guard_;  // --reduce-flashing: what the window, shots and F12 show

  // Between the two threads, under mutex_.
  std::thread display_;
  bool threaded_ = false;  // the display thread runs (else its work runs on the demo's thread)
  std::mutex mutex_;
  std::condition_variable wake_;  // the display thread's
  std::condition_variable done_;  // a task's end
  std::deque<std::function<void()>> tasks_;
  uint64_t tasksDone_ = 0;
  uint64_t tasksGiven_ = 0;
  bool stop_ = false;
  uint64_t frameSeq_ = 0;  // frames handed over
  bool redraw_ = false;    // the window wants drawing again (exposed, resized)
  uint8_t sharedPixels_[64000] = {};
  uint8_t sharedPalette_[768] = {};

  // The display thread's (or, without it, the demo's).
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;   // 320x200, the palette applied
  SDL_Texture* scaled_ = nullptr;  // whole multiple of the frame, then smoothed to the window
  int scaledFactor_ = 0;
  bool onSurface_ = false;            // frames go to the window surface, not a renderer
  WindowScaler scaler_;
  SDL_Surface* converted_ = nullptr;  // for a window surface of another pixel format
  bool vsyncPresenting_ = false;      // presents wait for the display's refresh, at the chooser's picks
  int refreshHz_ = 60;
  uint64_t shownSeq_ = 0;
  uint8_t drawnPixels_[64000] = {};
  uint8_t drawnPalette_[768] = {};

  void DisplayLoop();
  bool RunOnDisplay(const std::function<void()>& task);
  void StopDisplayThread();
  bool OpenOnDisplay();
  void CloseOnDisplay();
  // Takes the newest frame (or a redraw) when there is one; true then.
  bool TakeFrame(std::unique_lock<std::mutex>& lock);
  void DeliverQuit();

  int64_t RefreshIndexAt(Clock::time_point t) const {
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - start_).count();
    return ns * RefreshRate / 1000000000;
  }
  int64_t RefreshIndex() const { return RefreshIndexAt(Clock::now()); }
  Clock::time_point RefreshTime(int64_t index) const {
    return start_ + std::chrono::nanoseconds(index * 1000000000 / RefreshRate);
  }
  SDL_Window* CreateWindow(int scale);
  void Draw();
  void DrawWithRenderer(const uint8_t* pixels, const uint32_t* colours, bool present = true);
  void DrawOnSurface(const uint32_t* colours);
  void ToggleFullscreen();
  void SaveScreenshot();
};

bool WindowHost::OpenDisplay() {
  if (displayOpen_) return true;
  if (X11ConnectionBroken()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
  }
  try {
    display_ = std::thread(&WindowHost::DisplayLoop, this);
    threaded_ = true;
  } catch (const std::system_error&) {
    threaded_ = false;
  }
  bool opened = false;
  if (!RunOnDisplay([&] { opened = OpenOnDisplay(); }) || !opened) {
    StopDisplayThread();
    return false;
  }
  displayOpen_ = true;
  return true;
}

bool WindowHost::OpenOnDisplay() {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // Only drivers that show something: SDL would otherwise settle for its
  // invisible offscreen one. SDL_VIDEODRIVER in the environment still wins.
  if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland,kmsdrm");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "tarve: cannot open a window (%s); --headless runs without one\n", SDL_GetError());
    return false;
  }
  // Never larger than the desktop: without a size, nine tenths of it.
  int scale = settings_.scale;
  SDL_Rect usable{0, 0, 1280, 960};
  const bool desktopKnown = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  const int fits = std::max(1, std::min(usable.w / 320, usable.h / 240));
  if (scale <= 0) {
    scale = std::max(1, std::min(usable.w * 9 / 10 / 320, usable.h * 9 / 10 / 240));
  } else if (desktopKnown && scale > fits) {
    std::fprintf(stderr, "tarve: warning: --scale %d is larger than the desktop (%dx%d); using --scale %d\n", scale,
                 usable.w, usable.h, fits);
    scale = fits;
  }
  window_ = CreateWindow(scale);
  const WindowOutput output = settings_.output;
  if (window_ && output != WindowOutput::Surface) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ && output == WindowOutput::Choose && DrawsInSoftware(renderer_)) {
      // The surface of the same window: the window is made once, so the
      // window the user sees (and may close) is the one the demo keeps.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (window_ && !renderer_ && output != WindowOutput::Renderer) {
    // The window's own pixels in shared memory with the X server, not an
    // OpenGL texture that software would draw again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    onSurface_ = SDL_GetWindowSurface(window_) != nullptr;
  }
  if (window_ && !renderer_ && !onSurface_) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_) {
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    if (frame_) SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  }
  if (!frame_ && !onSurface_) {
    std::fprintf(stderr, "tarve: cannot open a window (%s); --headless runs without one\n", SDL_GetError());
    CloseOnDisplay();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  SDL_ShowCursor(SDL_DISABLE);
  // The X window as it is now (an OpenGL renderer makes the window anew).
  WatchX11Connection(window_, threaded_);
  // Presents that wait for the refresh only on a thread of their own, where
  // the display grants vsync through OpenGL.
  vsyncPresenting_ = false;
  SDL_RendererInfo info{};
  if (threaded_ && renderer_ && settings_.vsync && SDL_GetRendererInfo(renderer_, &info) == 0 &&
      std::strncmp(info.name, "opengl", 6) == 0) {
    vsyncPresenting_ = SDL_RenderSetVSync(renderer_, 1) == 0 && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                       (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (!vsyncPresenting_) SDL_RenderSetVSync(renderer_, 0);
    SDL_DisplayMode mode{};
    refreshHz_ = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  redraw_ = true;
  return true;
}

// Runs the task on the display thread and waits for its end (on the calling
// thread without one). False when it cannot run: the display thread is gone
// with a broken X connection.
bool WindowHost::RunOnDisplay(const std::function<void()>& task) {
  if (!threaded_) {
    task();
    return true;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  tasks_.push_back(task);
  const uint64_t mine = ++tasksGiven_;
  wake_.notify_all();
  while (tasksDone_ < mine) {
    done_.wait_for(lock, std::chrono::milliseconds(20));
    if (tasksDone_ < mine && X11ConnectionBroken()) return false;
  }
  return true;
}

void WindowHost::StopDisplayThread() {
  if (!display_.joinable()) {
    threaded_ = false;
    return;
  }
  if (X11ConnectionBroken()) {
    // Waiting for the end of the process inside Xlib: never joined.
    display_.detach();
  } else {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    display_.join();
  }
  threaded_ = false;
}

bool WindowHost::TakeFrame(std::unique_lock<std::mutex>&) {
  if (frameSeq_ == shownSeq_ && !redraw_) return false;
  std::memcpy(drawnPixels_, sharedPixels_, sizeof drawnPixels_);
  std::memcpy(drawnPalette_, sharedPalette_, sizeof drawnPalette_);
  shownSeq_ = frameSeq_;
  redraw_ = false;
  return true;
}

// The display thread: tasks first, then SDL's events pumped, then the
// newest frame drawn; with vsync only at the chooser's picks, and the
// present waiting for the refresh (and glFinish for the swap).
void WindowHost::DisplayLoop() {
  pthread_setname_np(pthread_self(), "tarve-display");
  using Finish = void (*)();
  Finish finish = nullptr;
  bool finishLooked = false;
  std::unique_ptr<FrameChooser> chooser;
  auto nowNs = [this] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  };
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!tasks_.empty()) {
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
      ++tasksDone_;
      done_.notify_all();
    }
    if (stop_) break;
    if (!window_) {
      wake_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
      continue;
    }
    if (vsyncPresenting_ && !chooser) chooser = std::make_unique<FrameChooser>(1000000000 / refreshHz_);
    if (!vsyncPresenting_) chooser.reset();
    if (chooser) {
      const int64_t pick = chooser->NextPick(nowNs());
      wake_.wait_until(lock, start_ + std::chrono::nanoseconds(pick), [this] { return stop_ || !tasks_.empty(); });
      if (stop_ || !tasks_.empty()) continue;
    } else {
      wake_.wait_for(lock, std::chrono::milliseconds(4),
                     [this] { return stop_ || !tasks_.empty() || frameSeq_ != shownSeq_ || redraw_; });
      if (stop_ || !tasks_.empty()) continue;
    }
    lock.unlock();
    SDL_PumpEvents();
    lock.lock();
    if (!TakeFrame(lock)) continue;
    lock.unlock();
    if (chooser) {
      if (!finishLooked) {
        finish = reinterpret_cast<Finish>(SDL_GL_GetProcAddress("glFinish"));
        finishLooked = true;
      }
      uint32_t colours[256];
      for (int i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | uint32_t{Expand6(drawnPalette_[3 * i])} << 16 |
                     uint32_t{Expand6(drawnPalette_[3 * i + 1])} << 8 | Expand6(drawnPalette_[3 * i + 2]);
      DrawWithRenderer(drawnPixels_, colours, false);
      const int64_t begun = nowNs();
      SDL_RenderPresent(renderer_);
      if (finish) finish();
      chooser->Presented(begun, nowNs());
    } else {
      Draw();
    }
    lock.lock();
  }
}

SDL_Window* WindowHost::CreateWindow(int scale) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  return SDL_CreateWindow("TARVE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, flags);
}

void WindowHost::CloseDisplay() {
  if (display_.joinable() || displayOpen_) {
    if (!X11ConnectionBroken()) RunOnDisplay([this] { CloseOnDisplay(); });
    StopDisplayThread();
  }
  displayOpen_ = false;
}

void WindowHost::CloseOnDisplay() {
  if (X11ConnectionLost()) {
    // A window destroyed from outside (or a server gone) is not destroyed
    // again: SDL's own end would restore Xlib's handler, whose answer to the
    // errors that follow is to end the process. SDL is left to that end.
    converted_ = nullptr;
    scaled_ = frame_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    onSurface_ = vsyncPresenting_ = false;
    return;
  }
  if (converted_) SDL_FreeSurface(converted_);
  converted_ = nullptr;
  onSurface_ = false;
  vsyncPresenting_ = false;
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  const bool wasOpen = window_ != nullptr || renderer_ != nullptr;
  scaled_ = nullptr;
  frame_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  scaledFactor_ = 0;
  if (wasOpen || SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Puts the frame taken into the window, through the palette, in the 4:3
// picture of WindowScaler: on the window surface by the scaler, or through
// the renderer (on the display thread).
void WindowHost::Draw() {
  if (!renderer_ && !onSurface_) return;
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = 0xFF000000u | uint32_t{Expand6(drawnPalette_[3 * i])} << 16 |
                 uint32_t{Expand6(drawnPalette_[3 * i + 1])} << 8 | Expand6(drawnPalette_[3 * i + 2]);
  if (onSurface_)
    DrawOnSurface(colours);
  else
    DrawWithRenderer(drawnPixels_, colours);
}

void WindowHost::DrawOnSurface(const uint32_t* colours) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (!surface) return;
  scaler_.SetOutput(surface->w, surface->h);
  const Uint32 format = surface->format->format;
  if (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) {
    if (SDL_LockSurface(surface) != 0) return;
    scaler_.Draw(drawnPixels_, colours, static_cast<uint32_t*>(surface->pixels), surface->pitch / 4);
    SDL_UnlockSurface(surface);
  } else {
    if (converted_ && (converted_->w != surface->w || converted_->h != surface->h)) {
      SDL_FreeSurface(converted_);
      converted_ = nullptr;
    }
    if (!converted_) converted_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!converted_) return;
    scaler_.Draw(drawnPixels_, colours, static_cast<uint32_t*>(converted_->pixels), converted_->pitch / 4);
    SDL_BlitSurface(converted_, nullptr, surface, nullptr);
  }
  SDL_UpdateWindowSurface(window_);
}

// The palette applied into the 320x200 texture, that enlarged by the whole
// factor without smoothing, and the result scaled smoothly into the picture.
void WindowHost::DrawWithRenderer(const uint8_t* pixels, const uint32_t* colours, bool present) {
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(frame_, nullptr, &texels, &pitch) == 0) {
    for (int y = 0; y < 200; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch);
      const uint8_t* src = pixels + y * 320;
      for (int x = 0; x < 320; ++x) row[x] = colours[src[x]];
    }
    SDL_UnlockTexture(frame_);
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const PictureRect picture = FitPicture(w, h);
  const SDL_Rect dest{picture.x, picture.y, picture.w, picture.h};
  const int factor = SharpFactor(picture);
  if (factor != scaledFactor_ && SDL_RenderTargetSupported(renderer_)) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 320 * factor, 200 * factor);
    if (scaled_) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    scaledFactor_ = factor;
  }
  SDL_Texture* shown = frame_;
  if (scaled_ && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = scaled_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, shown, nullptr, &dest);
  if (present) SDL_RenderPresent(renderer_);
}

void WindowHost::Present(const uint8_t* ownPixels, const uint8_t* ownPalette) {
  const flash::ShownFrame shown = guard_.Shown(RefreshIndex(), ownPixels, ownPalette);
  const uint8_t* pixels = shown.pixels;
  const uint8_t* palette = shown.palette;
  std::memcpy(lastPixels_, pixels, sizeof lastPixels_);
  std::memcpy(lastPalette_, palette, sizeof lastPalette_);
  if (displayOpen_) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::memcpy(sharedPixels_, pixels, sizeof sharedPixels_);
    std::memcpy(sharedPalette_, palette, sizeof sharedPalette_);
    ++frameSeq_;
    if (threaded_) {
      wake_.notify_all();
    } else if (TakeFrame(lock)) {
      lock.unlock();
      Draw();
    }
  }
  presented_ = true;
  lastPresentIndex_ = RefreshIndex();
  capture_.OnPresent(ClockMicros(), pixels, palette, ownPixels, ownPalette);
  const RefreshAccount::Presented p = refreshes_.PresentEnds(RefreshIndex());
  ReportPresentTiming(p.refreshes, p.missed);
  PumpEvents();
}

void WindowHost::WaitRefresh() {
  PumpEvents();
  const int64_t now = RefreshIndex();
  refreshes_.WaitBegins(now);
  std::this_thread::sleep_until(RefreshTime(now + 1));
  PumpEvents();
}

void WindowHost::SleepMs(uint32_t ms) {
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    PumpEvents();
    const Clock::time_point now = Clock::now();
    if (now >= end) break;
    std::this_thread::sleep_until(std::min(end, now + std::chrono::milliseconds(10)));
  }
  refreshes_.SleepEnds(RefreshIndex());
}

void WindowHost::ToggleFullscreen() {
  if (!displayOpen_ || X11ConnectionLost()) return;
  RunOnDisplay([this] {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    std::lock_guard<std::mutex> lock(mutex_);
    redraw_ = true;
  });
}

void WindowHost::SaveScreenshot() { ::SaveScreenshot(settings_.screenshotDir, lastPixels_, lastPalette_); }

// The events the display thread pumped, taken from SDL's queue (safe from
// any thread, and no video call); without the display thread they are
// pumped here first.
void WindowHost::PumpEvents() {
  if (displayOpen_) {
    if (!threaded_ && !X11ConnectionBroken()) SDL_PumpEvents();
    SDL_Event e;
    bool redraw = false;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      switch (e.type) {
        case SDL_QUIT:
          closeRequested_ = quitRequested_ = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = quitRequested_ = true;
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            redraw = true;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          const SDL_Scancode sc = e.key.keysym.scancode;
          const bool down = e.type == SDL_KEYDOWN;
          const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
          if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12 || (sc == SDL_SCANCODE_RETURN && alt)) {
            if (down && !e.key.repeat) {
              if (sc == SDL_SCANCODE_F12)
                SaveScreenshot();
              else
                ToggleFullscreen();
            }
            break;
          }
          if (e.key.repeat) break;
          if (sc == SDL_SCANCODE_ESCAPE && down) quitRequested_ = true;
          const uint8_t code = PcScanCode(sc);
          if (code && keys_) keys_(static_cast<uint8_t>(down ? code : code + 128));
          break;
        }
        default:
          break;
      }
    }
    if (redraw) {
      std::unique_lock<std::mutex> lock(mutex_);
      redraw_ = true;
      if (threaded_) {
        wake_.notify_all();
      } else if (!X11ConnectionLost() && TakeFrame(lock)) {
        lock.unlock();
        Draw();
      }
    }
    // A display that is lost (its X server gone, the window destroyed from
    // outside) ends the show as closing the window does.
    std::string why;
    if (X11ConnectionLost(&why)) {
      if (!lossSaid_) std::fprintf(stderr, "tarve: the window's display is lost (%s); the show ends\n", why.c_str());
      lossSaid_ = true;
      closeRequested_ = quitRequested_ = true;
    }
  }
  // A signal that ends the program is a quit request too.
  const bool escapeDue = capture_.EscapeDue(ClockMicros()) || EndRequested();
  if (escapeDue) quitRequested_ = true;
  if (keys_ && (closeRequested_ || escapeDue)) keys_(1);
  DeliverQuit();
}

// Once, after the events: the handler may end the program from here.
void WindowHost::DeliverQuit() {
  if (!quitRequested_ || quitDelivered_ || !quit_) return;
  quitDelivered_ = true;
  quit_();
}

int WindowHost::AudioDeviceFound() { return audio_.DeviceFound() ? 1 : 0; }

// The tick source without audio: a thread that calls the tick at every 10 ms
// boundary of the host clock (catching up a few ticks after a stall).
void WindowHost::StartTicks(TickCallback tick) {
  // Without its clock the show cannot go on: it ends as after a failed output.
  std::string why;
  if (!ticks_.Start(tick, &why)) ReportOutputFailure("cannot start a thread for the show's clock (" + why + ")");
}

void WindowHost::StopTicks() { ticks_.Stop(); }

}  // namespace

std::unique_ptr<Host> MakeWindowHost(const WindowSettings& settings) {
  return std::make_unique<WindowHost>(settings);
}
