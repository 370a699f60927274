// The window host on a virtual X display of its own (Xvfb): the frame lands
// in the window at the 4:3 shape through the palette, keys arrive as PC scan
// codes, closing the window holds Escape and F12 saves the frame.
#include <gtest/gtest.h>
#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <sstream>
#include <vector>

#include "platform/frame_chooser.h"
#include "platform/outputs/png_writer.h"
#include "platform/refresh_account.h"
#include "platform/window/window_host.h"
#include "platform/window/window_scaler.h"
#include "support/archive_fixture.h"
#include "support/child_process.h"
#include "support/thread_refusal.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <pthread.h>

namespace fs = std::filesystem;

#ifdef __SANITIZE_ADDRESS__
// The X libraries SDL loads keep a few allocations to the end of the process.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

// An Xvfb server on a free display, its screen kept as an XWD file in a folder.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-fbdir",
             dir_.path().c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return !display_.empty(); }
  const std::string& name() const { return display_; }
  // The X server killed, as a crash would end it.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // The screen's pixel at (x, y) as 0xRRGGBB, read from the XWD file.
  uint32_t Pixel(int x, int y) const { return Region(x, y, 1, 1)[0]; }
  // The w x h pixels from (x, y), row by row.
  std::vector<uint32_t> Region(int x, int y, int w, int h) const {
    std::vector<uint32_t> out(static_cast<std::size_t>(w) * h, 0xFFFFFFFF);
    std::ifstream f(dir_.path() + "/Xvfb_screen0", std::ios::binary);
    std::vector<uint8_t> head(100);
    f.read(reinterpret_cast<char*>(head.data()), 100);
    auto field = [&](int i) {
      return uint32_t{head[4 * i]} << 24 | uint32_t{head[4 * i + 1]} << 16 | uint32_t{head[4 * i + 2]} << 8 |
             head[4 * i + 3];
    };
    const uint32_t headerSize = field(0), bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    if (bitsPerPixel != 32) return out;
    std::vector<uint8_t> row(4u * w);
    for (int j = 0; j < h; ++j) {
      f.seekg(headerSize + colours * 12 + uint64_t{bytesPerLine} * (y + j) + 4u * x);
      f.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()));
      for (int i = 0; i < w; ++i)  // little-endian BGRX
        out[static_cast<std::size_t>(j) * w + i] =
            uint32_t{row[4 * i + 2]} << 16 | uint32_t{row[4 * i + 1]} << 8 | row[4 * i];
    }
    return out;
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  std::string display_;
};

// SDL's X11 driver, started again in the same process after SDL_Quit,
// now and then finds the display unavailable at the first try.
bool OpenAgainAndAgain(Host& host) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (host.OpenDisplay()) return true;
    SDL_Delay(50);
  }
  return false;
}

std::vector<uint8_t> keys;
void RecordKey(uint8_t code) { keys.push_back(code); }

uint32_t Rgb(uint8_t r6, uint8_t g6, uint8_t b6) {
  return uint32_t{Expand6(r6)} << 16 | uint32_t{Expand6(g6)} << 8 | Expand6(b6);
}

void PushKey(SDL_Scancode sc, bool down, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

TEST(WindowHost, ShowsTheFrameAndTakesKeys) {
  if (system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (./test installs it)";
  VirtualDisplay display(800, 600);
  ASSERT_TRUE(display.ok());
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  TempDir shots;
  WindowSettings s;
  s.scale = 2;  // 640 x 480, centred on the 800 x 600 screen
  s.screenshotDir = shots.path();
  std::unique_ptr<Host> host = MakeWindowHost(s);
  ASSERT_TRUE(host->OpenDisplay());

  // Left half colour 1, right half colour 2, the top row colour 3.
  std::vector<uint8_t> pixels(64000), palette(768, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = y == 0 ? 3 : (x < 160 ? 1 : 2);
  const uint8_t colours[4][3] = {{0, 0, 0}, {63, 0, 0}, {0, 20, 63}, {63, 63, 63}};
  for (int i = 0; i < 4; ++i) std::memcpy(&palette[3 * i], colours[i], 3);
  host->Present(pixels.data(), palette.data());
  host->WaitRefresh();
  EXPECT_TRUE(host->RefreshSincePresent());
  host->Present(pixels.data(), palette.data());
  SDL_Delay(100);  // let the X server draw
  host->PumpEvents();

  // The window's 640 x 480 show the 320 x 200 frame, each row 2.4 screen rows high.
  const int left = 80, top = 60;
  EXPECT_EQ(display.Pixel(left + 100, top + 240), Rgb(63, 0, 0));
  EXPECT_EQ(display.Pixel(left + 540, top + 240), Rgb(0, 20, 63));
  EXPECT_EQ(display.Pixel(left + 320, top + 0), Rgb(63, 63, 63));      // the top row, 2.4 high
  EXPECT_NE(display.Pixel(left + 320, top + 4), Rgb(63, 63, 63));
  EXPECT_EQ(display.Pixel(left + 100, top + 478), Rgb(63, 0, 0));      // the frame reaches the bottom
  EXPECT_EQ(display.Pixel(left - 10, top + 240), Rgb(0, 0, 0));        // outside the window

  keys.clear();
  EXPECT_EQ(host->SetKeyHandler(RecordKey), nullptr);
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_A, false);
  PushKey(SDL_SCANCODE_F12, true);  // a screenshot, not a key of the demo
  PushKey(SDL_SCANCODE_F12, false);
  host->PumpEvents();
  EXPECT_EQ(keys, (std::vector<uint8_t>{30, 30 + 128}));
  EXPECT_TRUE(fs::exists(shots.path() + "/tarve-0001.png"));

  // F11 and Alt+Enter toggle full screen and reach the demo as no key.
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  auto full = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  EXPECT_FALSE(full());
  PushKey(SDL_SCANCODE_F11, true);
  PushKey(SDL_SCANCODE_F11, false);
  host->PumpEvents();
  EXPECT_TRUE(full());
  PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  PushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  host->PumpEvents();
  EXPECT_FALSE(full());
  EXPECT_EQ(keys, (std::vector<uint8_t>{30, 30 + 128}));

  keys.clear();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  host->PumpEvents();
  host->PumpEvents();
  EXPECT_EQ(keys, (std::vector<uint8_t>{1, 1}));  // Escape held from then on

  host->CloseDisplay();
  EXPECT_EQ(host->SetKeyHandler(nullptr), RecordKey);
  host.reset();
  unsetenv("DISPLAY");
}

int quits = 0;
struct Ended {};
void EndRun() {
  ++quits;
  throw Ended{};
}

// Escape (tapped or held) and closing the window end the program from
// inside the next host call, once, wherever the demo is; the key still
// reaches the demo's key handler. Other keys do not.
TEST(WindowHost, EscapeAndClosingAreQuitRequests) {
  if (system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (./test installs it)";
  VirtualDisplay display(640, 480);
  ASSERT_TRUE(display.ok());
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  enum class Call { WaitRefresh, Present, SleepMs };
  const struct Case {
    const char* what;
    std::vector<std::pair<SDL_Scancode, bool>> keys;
    bool close;
    Call call;
    bool quit;
  } cases[] = {
      {"Escape held, then a wait for the refresh", {{SDL_SCANCODE_ESCAPE, true}}, false, Call::WaitRefresh, true},
      {"Escape tapped, then a frame shown", {{SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_ESCAPE, false}}, false,
       Call::Present, true},
      {"Escape tapped, then a millisecond wait", {{SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_ESCAPE, false}}, false,
       Call::SleepMs, true},
      {"the window closed", {}, true, Call::WaitRefresh, true},
      {"another key", {{SDL_SCANCODE_A, true}, {SDL_SCANCODE_A, false}}, false, Call::WaitRefresh, false},
  };
  std::vector<uint8_t> pixels(64000, 1), palette(768, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Host> host = MakeWindowHost(WindowSettings{});
    ASSERT_TRUE(OpenAgainAndAgain(*host));
    keys.clear();
    quits = 0;
    host->SetKeyHandler(RecordKey);
    EXPECT_EQ(host->SetQuitHandler(EndRun), nullptr);
    for (const auto& [key, down] : c.keys) PushKey(key, down);
    if (c.close) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    auto call = [&] {
      switch (c.call) {
        case Call::WaitRefresh: host->WaitRefresh(); break;
        case Call::Present: host->Present(pixels.data(), palette.data()); break;
        case Call::SleepMs: host->SleepMs(30); break;
      }
    };
    bool ended = false;
    try {
      call();
    } catch (const Ended&) {
      ended = true;
    }
    EXPECT_EQ(ended, c.quit);
    // Once: the shutdown that follows may wait and show frames.
    EXPECT_NO_THROW(call());
    EXPECT_NO_THROW(host->PumpEvents());
    EXPECT_EQ(quits, c.quit ? 1 : 0);
    if (!c.keys.empty()) {
      ASSERT_FALSE(keys.empty());
      EXPECT_EQ(keys[0], c.keys[0].first == SDL_SCANCODE_ESCAPE ? 1 : 30);
    }
    EXPECT_EQ(host->SetQuitHandler(nullptr), EndRun);
    host.reset();
  }
  unsetenv("DISPLAY");
}

// A --scale larger than the desktop opens the largest window that fits.
TEST(WindowHost, NeverOpensLargerThanTheDesktop) {
  if (system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (./test installs it)";
  VirtualDisplay display(800, 700);
  ASSERT_TRUE(display.ok());
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  for (const auto& [scale, w, h] : {std::tuple{8, 640, 480}, std::tuple{2, 640, 480}, std::tuple{1, 320, 240}}) {
    WindowSettings s;
    s.scale = scale;
    std::unique_ptr<Host> host = MakeWindowHost(s);
    ASSERT_TRUE(OpenAgainAndAgain(*host));
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    int gotW = 0, gotH = 0;
    SDL_GetWindowSize(window, &gotW, &gotH);
    EXPECT_EQ(gotW, w) << "scale " << scale;
    EXPECT_EQ(gotH, h) << "scale " << scale;
    host.reset();
  }
  unsetenv("DISPLAY");
}

// The presenting thread's choice of frame against a made-up display: its
// refreshes come every `period` from `phase`; a present with vsync returns
// at the first refresh after its drawing is done, one without returns at
// once (its frame is latched at that refresh all the same). The demo makes
// frame n at n/70 s plus half a millisecond.
struct DisplayRun {
  std::map<int64_t, int64_t> shown;  // refresh index -> the last frame presented for it
  int presents = 0;
};
DisplayRun RunDisplay(double hz, int64_t phase, bool blocks, double seconds) {
  const int64_t period = static_cast<int64_t>(1e9 / hz);
  constexpr int64_t DemoPeriod = 1000000000 / 70, Made = 500000, Draw = 1000000;
  auto newest = [&](int64_t t) { return t < Made ? -1 : (t - Made) / DemoPeriod; };
  auto refreshAtOrAfter = [&](int64_t t) {
    const int64_t k = t <= phase ? -((phase - t) / period) : (t - phase + period - 1) / period;
    return k;
  };
  FrameChooser chooser(period);
  DisplayRun run;
  int64_t now = 0;
  while (now < static_cast<int64_t>(seconds * 1e9)) {
    const int64_t pick = chooser.NextPick(now);
    EXPECT_GT(pick, now);
    now = pick;
    const int64_t frame = newest(now);
    const int64_t drawn = now + Draw;
    const int64_t refresh = refreshAtOrAfter(drawn);
    const int64_t end = blocks ? phase + refresh * period : drawn;
    chooser.Presented(drawn, end);
    run.shown[refresh] = frame;
    ++run.presents;
    now = end;
  }
  return run;
}

TEST(FrameChooser, EachDisplayRefreshShowsTheNewestFrame) {
  constexpr int64_t DemoPeriod = 1000000000 / 70, Made = 500000;
  const struct Case {
    double hz;
    int64_t phase;
    int most;  // the most demo frames from one refresh to the next
  } cases[] = {{60, 5300000, 2}, {59.94, 12000000, 2}, {75, 1000, 1}, {144, 3000000, 1}, {240, 2000000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz");
    const DisplayRun run = RunDisplay(c.hz, c.phase, true, 2.0);
    const int64_t period = static_cast<int64_t>(1e9 / c.hz);
    const int64_t lead = FrameChooser(period).Lead();
    const int64_t first = run.shown.begin()->first + 2, last = run.shown.rbegin()->first;
    std::map<int64_t, int> repeats;
    int64_t before = -1;
    for (int64_t r = first; r <= last; ++r) {
      ASSERT_TRUE(run.shown.count(r)) << "refresh " << r << " was given no frame";
      const int64_t frame = run.shown.at(r);
      // The newest frame made by the time it had to be taken for this refresh.
      const int64_t at = c.phase + r * period - lead;
      EXPECT_EQ(frame, (at - Made) / DemoPeriod) << "refresh " << r;
      EXPECT_GE(frame, before);
      if (before >= 0) {
        EXPECT_LE(frame - before, c.most) << "refresh " << r;
      }
      before = frame;
      ++repeats[frame];
    }
    // Each frame stays up for as many refreshes as its share of time gives.
    const double share = c.hz / 70;
    for (auto it = std::next(repeats.begin()); it != std::prev(repeats.end()); ++it)
      EXPECT_LE(std::abs(it->second - share), 1.0) << "frame " << it->first << " shown " << it->second << " times";
  }
  // A present that never waits: still one a refresh, never more.
  for (double hz : {60.0, 144.0}) {
    const DisplayRun run = RunDisplay(hz, 7000000, false, 2.0);
    EXPECT_NEAR(run.presents, 2 * hz, 2) << hz << " Hz";
    EXPECT_EQ(static_cast<int>(run.shown.size()), run.presents) << hz << " Hz: one present for each refresh";
  }
}

// The window is made once, whatever way its frames take (under Xvfb's
// software OpenGL the window's own surface): the window the user sees is the
// demo's, and closing it holds Escape.
TEST(WindowHost, OpensOneWindowAndItsCloseReachesTheDemo) {
  if (system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (./test installs it)";
  VirtualDisplay display(800, 600);
  ASSERT_TRUE(display.ok());
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  WindowSettings s;
  s.scale = 2;
  std::unique_ptr<Host> host = MakeWindowHost(s);
  ASSERT_TRUE(OpenAgainAndAgain(*host));
  std::vector<SDL_Window*> windows;
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) windows.push_back(w);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(SDL_GetWindowID(windows[0]), 1u) << "the first window made is the one kept";

  std::vector<uint8_t> pixels(64000, 1), palette(768, 0);
  palette[3] = 63;
  host->Present(pixels.data(), palette.data());
  SDL_Delay(100);  // let the X server draw
  host->PumpEvents();
  EXPECT_EQ(display.Pixel(400, 300), Rgb(63, 0, 0));

  keys.clear();
  host->SetKeyHandler(RecordKey);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(windows[0]);
  SDL_PushEvent(&close);
  host->PumpEvents();
  EXPECT_EQ(keys, std::vector<uint8_t>{1});
  host->SetKeyHandler(nullptr);
  host.reset();
  unsetenv("DISPLAY");
}

// The missed-refresh arithmetic on made-up refresh indices. A script is a
// list of events: P<n> a Present ends in refresh n, W<n> a wait for the next
// refresh begins in refresh n, S<n> a millisecond wait ends in refresh n. The
// figures are those of the script's last Present.
TEST(RefreshAccount, CountsTheRefreshesEachFrameMissed) {
  struct Case {
    const char* what;
    const char* script;
    uint32_t refreshes, missed;
  } cases[] = {
      {"the first Present", "P9", 0, 0},
      {"wait, then shown in the refresh it landed on", "P5 W5 P6", 1, 0},
      {"wait, then output late by 1", "P5 W5 P7", 2, 1},
      {"wait, then output late by 3", "P5 W5 P9", 4, 3},
      {"present to present on time", "P5 P6", 1, 0},
      {"present to present late by 2", "P5 P8", 3, 2},
      {"a frame spread over three refreshes by its waits", "P5 W5 W6 W7 P8", 3, 0},
      {"drawing overran its refresh before the wait", "P5 W6 P7", 2, 1},
      {"work between two waits overran", "P5 W5 W7 P8", 3, 1},
      {"drawing and output both late", "P5 W7 P10", 5, 4},
      {"a millisecond wait, then shown in the next refresh", "P5 S40 P41", 36, 0},
      {"a millisecond wait, then shown a refresh late", "P5 S40 P42", 37, 1},
      {"a millisecond wait, then a wait begun in the next refresh", "P5 S40 W41 P42", 37, 0},
      {"a millisecond wait, then drawing overran", "P5 S40 W42 P43", 38, 1},
      {"misses are counted once, at their Present", "P5 W5 P8 W8 P9", 1, 0},
      {"a wait before any Present starts the count", "W3 P4", 0, 0},
  };
  for (const Case& c : cases) {
    RefreshAccount account;
    RefreshAccount::Presented last;
    std::istringstream events(c.script);
    std::string e;
    while (events >> e) {
      const int64_t at = std::stoll(e.substr(1));
      if (e[0] == 'P') last = account.PresentEnds(at);
      if (e[0] == 'W') account.WaitBegins(at);
      if (e[0] == 'S') account.SleepEnds(at);
    }
    EXPECT_EQ(last.refreshes, c.refreshes) << c.what;
    EXPECT_EQ(last.missed, c.missed) << c.what;
  }
}

// The processor's scaler at window shapes wider, taller and exactly 4:3: a
// black border outside the 4:3 picture, a one-colour frame fills the picture
// to its edges, and the edge between a frame's two halves stays sharp (at
// most one blended pixel, at the picture's middle) in every row.
TEST(WindowScaler, FillsThe43PictureAndKeepsEdgesSharp) {
  struct Case {
    int w, h;
  } cases[] = {{640, 480}, {1000, 600}, {500, 700}, {333, 250}, {1921, 1080}};
  const uint32_t Black = 0xFF000000u, A = 0xFFFF2000u, B = 0xFF0040FFu;
  const uint32_t colours[3] = {Black, A, B};
  std::vector<uint8_t> solid(64000, 1), halves(64000);
  for (int i = 0; i < 64000; ++i) halves[i] = i % 320 < 160 ? 1 : 2;
  for (const Case& c : cases) {
    WindowScaler scaler;
    scaler.SetOutput(c.w, c.h);
    const PictureRect p = scaler.Picture();
    EXPECT_TRUE(p.w * 3 <= p.h * 4 + 3 && p.h * 4 <= p.w * 3 + 4) << c.w << "x" << c.h;
    EXPECT_TRUE(p.w == c.w || p.h == c.h) << c.w << "x" << c.h;
    const int right = c.w - p.x - p.w, bottom = c.h - p.y - p.h;  // centred
    EXPECT_TRUE((right == p.x || right == p.x + 1) && (bottom == p.y || bottom == p.y + 1)) << c.w << "x" << c.h;
    const int pitch = c.w + 7;  // rows wider than the window
    std::vector<uint32_t> out(static_cast<std::size_t>(pitch) * c.h, 0x12345678u);
    scaler.Draw(solid.data(), colours, out.data(), pitch);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < pitch; ++x) {
        const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
        const uint32_t want = x >= c.w ? 0x12345678u : inside ? A : Black;
        wrong += out[static_cast<std::size_t>(y) * pitch + x] != want;
      }
    EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;

    scaler.Draw(halves.data(), colours, out.data(), pitch);
    for (int y = p.y; y < p.y + p.h; ++y) {
      const uint32_t* row = out.data() + static_cast<std::size_t>(y) * pitch;
      int lastA = -1, firstB = c.w;
      for (int x = p.x; x < p.x + p.w; ++x) {
        if (row[x] == A) lastA = x;
        if (row[x] == B && firstB == c.w) firstB = x;
      }
      ASSERT_EQ(row[p.x], A) << c.w << "x" << c.h << " row " << y;
      ASSERT_EQ(row[p.x + p.w - 1], B) << c.w << "x" << c.h << " row " << y;
      ASSERT_LE(firstB - lastA, 2) << c.w << "x" << c.h << " row " << y;
      ASSERT_LE(std::abs((lastA + firstB + 1) / 2 - (p.x + p.w / 2)), 1) << c.w << "x" << c.h << " row " << y;
    }
  }
}

// The frame drawn by the graphics card's path (OpenGL, here in software)
// and by the processor's scaler gives the same picture: same sharp pixels,
// same blended edges, same black border, at sizes that enlarge the frame by
// whole and by uneven factors.
TEST(WindowHost, RendererAndSurfaceShowTheSamePicture) {
  if (system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (./test installs it)";
  constexpr int ScreenW = 1000, ScreenH = 800;
  VirtualDisplay display(ScreenW, ScreenH);
  ASSERT_TRUE(display.ok());
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  // Stripes 1 to 7 pixels wide and high in four colours.
  std::vector<uint8_t> pixels(64000), palette(768, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = static_cast<uint8_t>((x * x / 40 + y * y / 25) % 4);
  const uint8_t colours[4][3] = {{0, 0, 0}, {63, 10, 0}, {5, 20, 63}, {63, 63, 63}};
  for (int i = 0; i < 4; ++i) std::memcpy(&palette[3 * i], colours[i], 3);

  const uint32_t last = Rgb(colours[pixels[63999]][0], colours[pixels[63999]][1], colours[pixels[63999]][2]);
  for (int scale : {2, 3}) {
    // The window centred on the screen: its top-left and bottom-right pixels.
    const int left = (ScreenW - 320 * scale) / 2, top = (ScreenH - 240 * scale) / 2;
    const int right = left + 320 * scale - 1, bottom = top + 240 * scale - 1;
    std::vector<uint32_t> shown[2];
    const WindowOutput outputs[2] = {WindowOutput::Renderer, WindowOutput::Surface};
    for (int k = 0; k < 2; ++k) {
      WindowSettings s;
      s.scale = scale;
      s.output = outputs[k];
      std::unique_ptr<Host> host = MakeWindowHost(s);
      ASSERT_TRUE(OpenAgainAndAgain(*host)) << "scale " << scale << " output " << k;
      host->Present(pixels.data(), palette.data());
      // Let the X server draw (the renderer's picture may come from the
      // presenting thread, later on a loaded machine): until the window's
      // last pixel shows the frame's and two reads agree, five seconds at most.
      for (int wait = 0; wait < 100; ++wait) {
        SDL_Delay(50);
        host->PumpEvents();
        std::vector<uint32_t> now = display.Region(0, 0, ScreenW, ScreenH);
        const bool settled = now == shown[k] && now[static_cast<std::size_t>(bottom) * ScreenW + right] == last;
        shown[k] = std::move(now);
        if (settled) break;
      }
      host.reset();
    }
    int differing = 0, worst = 0;
    for (std::size_t i = 0; i < shown[0].size(); ++i) {
      int most = 0;
      for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int(shown[0][i] >> shift & 0xFF) - int(shown[1][i] >> shift & 0xFF)));
      differing += most > 0;
      worst = std::max(worst, most);
    }
    EXPECT_LE(worst, 2) << "scale " << scale;
    EXPECT_LT(differing, 320 * scale * 240 * scale / 100) << "scale " << scale;
    // The window shows the frame's corner pixels.
    EXPECT_EQ(shown[1][static_cast<std::size_t>(top) * ScreenW + left], Rgb(0, 0, 0));
    EXPECT_EQ(shown[1][static_cast<std::size_t>(bottom) * ScreenW + right], last);
  }
  unsetenv("DISPLAY");
}

std::atomic<int> audioFrames{0};
void CountAudio(int16_t* stereo, int frames) {
  std::memset(stereo, 0, sizeof(int16_t) * 2 * static_cast<std::size_t>(frames));
  audioFrames += frames;
}
std::atomic<int> ticks{0};
void CountTick() { ++ticks; }

// Waits until the condition holds, for at most two seconds of wall time.
template <class F> bool Eventually(F f) {
  for (int i = 0; i < 200 && !f(); ++i) SDL_Delay(10);
  return f();
}

TEST(WindowHost, AudioAndTicksRunOnTheirOwnThreadsUntilStopped) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::unique_ptr<Host> host = MakeWindowHost(WindowSettings{});
  ASSERT_TRUE(host->OpenAudio(CountAudio));
  EXPECT_FALSE(host->OpenAudio(CountAudio));  // one device at a time
  EXPECT_TRUE(Eventually([] { return audioFrames > 0; }));
  host->LockAudio();
  const int held = audioFrames;
  SDL_Delay(50);
  EXPECT_EQ(audioFrames, held);  // nothing is rendered while locked
  host->UnlockAudio();
  host->CloseAudio();
  const int closed = audioFrames;
  SDL_Delay(50);
  EXPECT_EQ(audioFrames, closed);

  host->StartTicks(CountTick);
  EXPECT_TRUE(Eventually([] { return ticks >= 3; }));
  host->StopTicks();
  const int stopped = ticks;
  SDL_Delay(50);
  EXPECT_EQ(ticks, stopped);
  host.reset();
  unsetenv("SDL_AUDIODRIVER");
}

// An outside X client: a window manager's resizes, a window destroyed from
// outside.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class XClient {
 public:
  // Windows may come and go while it looks (SDL's, on its way): their errors
  // are let pass.
  explicit XClient(const std::string& display) : x_(XOpenDisplay(display.c_str())) { XSetErrorHandler(IgnoreXError); }
  ~XClient() {
    if (x_) XCloseDisplay(x_);
  }
  bool ok() const { return x_ != nullptr; }
  // The top-level window named TARVE, waited for at most timeoutMs; 0 if none.
  Window FindTarve(int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
      if (Window w = Find(DefaultRootWindow(x_))) return w;
      SDL_Delay(20);
    }
    return 0;
  }
  void Resize(Window w, int width, int height) {
    XResizeWindow(x_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(x_);
  }
  void Destroy(Window w) {
    XDestroyWindow(x_, w);
    XSync(x_, False);
  }

 private:
  Display* x_;
  Window Find(Window under) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x_, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(x_, children[i], &name) && name) {
        if (std::strcmp(name, "TARVE") == 0) found = children[i];
        XFree(name);
      }
      if (!found) found = Find(children[i]);
    }
    if (children) XFree(children);
    return found;
  }
};

std::mutex eventThreadsLock;
std::set<std::string> eventThreads;  // the threads SDL's window events came from
int RecordEventThread(void*, SDL_Event* e) {
  if (e->type == SDL_WINDOWEVENT) {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::lock_guard<std::mutex> guard(eventThreadsLock);
    eventThreads.insert(name);
  }
  return 1;
}

// A storm of resizes from outside while frames are shown through the
// renderer: SDL's window events, which change the renderer's state as they
// are pumped, come on the one thread that draws (the display thread, never
// the demo's), and after the storm the frame fills the window's new size.
TEST(WindowHost, AResizeStormIsHandledOnTheDisplayThread) {
  if (system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (./test installs it)";
  VirtualDisplay display(1000, 800);
  ASSERT_TRUE(display.ok());
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  XClient outside(display.name());
  ASSERT_TRUE(outside.ok());
  WindowSettings s;
  s.scale = 2;
  s.output = WindowOutput::Renderer;
  std::unique_ptr<Host> host = MakeWindowHost(s);
  ASSERT_TRUE(OpenAgainAndAgain(*host));
  const Window window = outside.FindTarve(2000);
  ASSERT_NE(window, 0u);
  {
    std::lock_guard<std::mutex> guard(eventThreadsLock);
    eventThreads.clear();
  }
  SDL_AddEventWatch(RecordEventThread, nullptr);
  std::vector<uint8_t> pixels(64000, 1), palette(768, 0);
  palette[3] = 63;  // colour 1 red
  for (int i = 0; i < 200; ++i) {
    outside.Resize(window, 400 + (i * 37) % 500, 300 + (i * 53) % 400);
    host->Present(pixels.data(), palette.data());
    host->WaitRefresh();
  }
  outside.Resize(window, 640, 480);
  // The last size drawn: the middle of the window is the frame's.
  bool shown = false;
  for (int wait = 0; wait < 40 && !shown; ++wait) {
    host->Present(pixels.data(), palette.data());
    SDL_Delay(50);
    host->PumpEvents();
    shown = display.Pixel(320, 240) == Rgb(63, 0, 0) && display.Pixel(630, 470) == Rgb(63, 0, 0);
  }
  SDL_DelEventWatch(RecordEventThread, nullptr);
  EXPECT_TRUE(shown) << "the frame does not fill the 640 x 480 window";
  {
    std::lock_guard<std::mutex> guard(eventThreadsLock);
    EXPECT_EQ(eventThreads, std::set<std::string>{"tarve-display"});
  }
  host.reset();
  unsetenv("DISPLAY");
}

// The demo in a window whose display is lost (the X server killed, or the
// window destroyed by another client) ends through its normal end: the
// closing line, status 0 as after closing the window, the report written,
// no temporary left, and one line saying what happened.
TEST(WindowHost, ALostDisplayEndsTheShowThroughItsNormalEnd) {
  if (system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (./test installs it)";
  const std::string data = GeneratedDataDir();
  if (data.empty()) GTEST_SKIP() << "needs the generated data";
  for (const bool killServer : {true, false}) {
    SCOPED_TRACE(killServer ? "the X server killed" : "the window destroyed from outside");
    VirtualDisplay display(1000, 800);
    ASSERT_TRUE(display.ok());
    TempDir out, io;
    const std::string report = out.path() + "/r.json";
    const ChildRun run = StartChild("/usr/bin/env",
                                    {"-u", "WAYLAND_DISPLAY", "DISPLAY=" + display.name(), TarveProgram(), "--sound",
                                     "none", "--scale", "2", "--data", data, "--report", report},
                                    out.path(), io.path());
    Window window = 0;
    {
      XClient outside(display.name());
      ASSERT_TRUE(outside.ok());
      window = outside.FindTarve(10000);
      ASSERT_NE(window, 0u) << ReadFileText(run.err);
      SDL_Delay(500);  // the show under way
      if (!killServer) outside.Destroy(window);
    }
    if (killServer) display.Kill();
    const int status = WaitChild(run.pid, 20000);
    const std::string said = ReadFileText(run.err);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_EQ(ReadFileText(run.out), "TARVE by Mossy Gate\r\n\r\nMIDAS by Sahara Surfers\n");
    EXPECT_NE(said.find("the window's display is lost"), std::string::npos) << said;
    EXPECT_NE(ReadFileText(report).find("\"exit_status\": 0"), std::string::npos) << ReadFileText(report);
    EXPECT_EQ(LeftoverTemporaries(out.path()), std::vector<std::string>{});
  }
}

// Where the system gives no thread for the display, the window does its
// work on the demo's thread: it opens, shows the frame and takes keys.
TEST(WindowHost, WithoutADisplayThreadTheWindowWorksOnTheDemosThread) {
  if (system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (./test installs it)";
  VirtualDisplay display(800, 600);
  ASSERT_TRUE(display.ok());
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  WindowSettings s;
  s.scale = 2;
  s.output = WindowOutput::Surface;
  std::unique_ptr<Host> host = MakeWindowHost(s);
  std::vector<uint8_t> pixels(64000, 1), palette(768, 0);
  palette[3] = 63;
  {
    ThreadsRefused refused;
    ASSERT_TRUE(ThreadsRefused::Refusing());
    ASSERT_TRUE(OpenAgainAndAgain(*host));
    host->Present(pixels.data(), palette.data());
    SDL_Delay(100);  // let the X server draw
    host->PumpEvents();
    EXPECT_EQ(display.Pixel(400, 300), Rgb(63, 0, 0));
    keys.clear();
    host->SetKeyHandler(RecordKey);
    PushKey(SDL_SCANCODE_A, true);
    host->PumpEvents();
    EXPECT_EQ(keys, std::vector<uint8_t>{30});
    host->SetKeyHandler(nullptr);
    host->CloseDisplay();
  }
  host.reset();
  unsetenv("DISPLAY");
}

}  // namespace
