/*
 * Builds a status text and rewrites it in place on a terminal. Update drops calls that come too
 * soon, then fits the text to the present width; Clear wipes the line and lets the next Update
 * write at once. When the descriptor is no terminal, both return before any output.
 */
#include "platform/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace {

// Rounds before choosing the form, so 59.6 gives "1 min 00 s" and not "60 s".
std::string Duration(double seconds) {
  const long s = std::lround(seconds);
  char buf[32];
  if (s >= 60)
    std::snprintf(buf, sizeof buf, "%ld min %02ld s", s / 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld s", s);
  return buf;
}

}  // namespace

// The time left is the time so far scaled by share left over share done: 30 s at 0.25 gives 30 *
// 0.75 / 0.25 = 90, shown as "1 min 30 s".
std::string ProgressText(const Progress& p, double wallSeconds, int columns) {
  const double done = p.done < 0 ? 0 : p.done > 1 ? 1 : p.done;
  char head[96];
  std::snprintf(head, sizeof head, "part %d of 13, show %.1f s, %d%% done, ", p.part,
                static_cast<double>(p.showMs) / 1000.0, static_cast<int>(done * 100));
  std::string s = head;
  // The rest at the pace so far, once there is a pace to go by.
  if (done >= 0.01 && wallSeconds >= 0.5)
    s += "about " + Duration(wallSeconds * (1 - done) / done) + " left";
  else
    s += "estimating the time left";
  const std::size_t room = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
  if (s.size() > room) s.resize(room);
  return s;
}

ProgressLine::ProgressLine(int fd) : fd_(fd), active_(isatty(fd) == 1), start_(Clock::now()) {}

int ProgressLine::Columns() const {
  winsize w{};
  if (ioctl(fd_, TIOCGWINSZ, &w) == 0 && w.ws_col > 0) return w.ws_col;
  return 80;
}

void ProgressLine::Write(const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = write(fd_, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void ProgressLine::Update(const Progress& p) {
  if (!active_) return;
  const Clock::time_point now = Clock::now();
  if (shown_ && p.part == lastPart_ && now - last_ < std::chrono::milliseconds(250)) return;
  last_ = now;
  lastPart_ = p.part;
  shown_ = true;
  const double wall = std::chrono::duration<double>(now - start_).count();
  std::string line(1, '\r');
  line += ProgressText(p, wall, Columns());
  // Erases from the cursor to the line's end, so a shorter text leaves no tail of a longer one.
  line += "\x1b[K";
  Write(line);
}

void ProgressLine::Clear() {
  if (!active_ || !shown_) return;
  Write("\r\x1b[K");
  shown_ = false;
}
