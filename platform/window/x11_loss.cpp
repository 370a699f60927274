// The X connection's watch (see x11_loss.h).
#include "platform/window/x11_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::atomic<bool> lost{false};
std::atomic<bool> broken{false};
std::atomic<unsigned long> ourWindow{0};
std::mutex whyLock;
std::string lostWhy;
thread_local bool waitsHere = false;

void MarkLost(const std::string& why) {
  {
    std::lock_guard<std::mutex> guard(whyLock);
    if (lostWhy.empty()) lostWhy = why;
  }
  lost = true;
}

int OnIoError(Display* display) {
  const char* name = display ? DisplayString(display) : nullptr;
  MarkLost(std::string("X connection to ") + (name ? name : "the display") + " broken");
  broken = true;
  // Returning would end the process inside Xlib: the display's thread waits
  // for the end instead, while the show ends through its normal end.
  // Any thread but the demo's own (whose waits would stop the show) waits.
  if (!waitsHere && gettid() == getpid()) return 0;
  for (;;) pause();
}

int OnError(Display*, XErrorEvent* e) {
  // An error on the demo's window: it was destroyed from outside. Other
  // errors are let pass (Xlib's default would end the process).
  if (ourWindow != 0 && e->resourceid == ourWindow) MarkLost("the window was destroyed from outside");
  return 0;
}

// At the process's end, after the normal end has run: the X libraries'
// own finalizers would wait for the lock the waiting thread holds, so with a
// broken connection the process ends here, before them, with its status.
void EndBeforeTheXLibraries(int status, void*) {
  if (!broken) return;
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace

void WatchX11Connection(SDL_Window* sdlWindow, bool waitHere) {
  waitsHere = waitHere;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
  const unsigned long window = info.info.x11.window;
  if (!broken) {
    std::lock_guard<std::mutex> guard(whyLock);
    lostWhy.clear();
    lost = false;
  }
  ourWindow = window;
  static const bool endHooked = on_exit(EndBeforeTheXLibraries, nullptr) == 0;
  (void)endHooked;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using SetIo = XIOErrorHandler (*)(XIOErrorHandler);
  using SetError = XErrorHandler (*)(XErrorHandler);
  auto setIo = reinterpret_cast<SetIo>(dlsym(x11, "XSetIOErrorHandler"));
  auto setError = reinterpret_cast<SetError>(dlsym(x11, "XSetErrorHandler"));
  if (setIo) setIo(OnIoError);
  if (setError) setError(OnError);
  dlclose(x11);  // SDL keeps it loaded
}

bool X11ConnectionLost(std::string* why) {
  if (!lost) return false;
  if (why) {
    std::lock_guard<std::mutex> guard(whyLock);
    *why = lostWhy;
  }
  return true;
}

bool X11ConnectionBroken() { return broken; }
