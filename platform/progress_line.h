// The progress of a long run (a headless recording or video can take
// minutes) on one terminal line written over in place: the part, the show
// time, the share done and an estimate of the wall time left. Nothing at all
// is written when the output is not a terminal.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

struct Progress {
  int part = 1;          // 1..13
  uint64_t showMs = 0;   // host time
  double done = 0;       // share of the run's part lengths done, 0 to 1
};

// The line's text, at most columns - 1 characters (a full last column would
// wrap on some terminals). wallSeconds: the wall time the run has taken.
std::string ProgressText(const Progress& p, double wallSeconds, int columns);

class ProgressLine {
 public:
  explicit ProgressLine(int fd);  // shows only when fd is a terminal
  bool Active() const { return active_; }
  // Writes the line again at a new part, else at most every quarter of a
  // second of wall time.
  void Update(const Progress& p);
  // Erases the line, so that other output starts on an empty one.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  int fd_;
  bool active_;
  bool shown_ = false;
  int lastPart_ = 0;
  Clock::time_point start_;
  Clock::time_point last_;
  int Columns() const;
  void Write(const std::string& s);
};
