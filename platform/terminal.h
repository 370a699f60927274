// The terminal under the program's text menus: raw key input with the arrow
// keys' sequences, a signal that ends the program as the end of input, the
// width, the few escape sequences a menu redraws with, and where to draw.
#pragma once
#include <string>

#include <termios.h>

bool IsTerminal(int fd);
// The terminal's width, 0 when it cannot be told (a file, a pipe).
int TerminalColumns(int fd);

// Writes all of s, stopping at the first failed write.
void WriteAll(int fd, const std::string& s);

// Puts a terminal's input in raw mode (no echo, no line editing, no signals
// from keys, a byte at a time) for the life of the object; nothing for a file
// or a pipe.
class RawInput {
 public:
  explicit RawInput(int fd);
  ~RawInput();
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

 private:
  int fd_;
  bool raw_ = false;
  termios saved_{};
};

// One key: Enter (CR or LF), Up and Down (the arrow keys' sequences, k and
// j), Cancel (Escape alone, q, Ctrl-C, the end of input or a signal that
// ends the program, early_end.h), else Other with its byte.
enum class TerminalKey { Other, Up, Down, Enter, Cancel };
TerminalKey ReadTerminalKey(int fd, unsigned char& byte);

// Escape sequences: erase to the end of the line, go up n lines to their
// start, erase from the cursor down.
inline const char* EraseLineEnd() { return "\x1b[K"; }
inline std::string LinesUp(int n) { return "\x1b[" + std::to_string(n) + "A\r"; }
inline const char* EraseBelow() { return "\x1b[J"; }

// Where a menu is drawn so that the user sees it: standard error when it is a
// terminal, else the controlling terminal (closed with the object), else
// standard error.
class MenuOutput {
 public:
  MenuOutput();
  ~MenuOutput();
  MenuOutput(const MenuOutput&) = delete;
  MenuOutput& operator=(const MenuOutput&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
  int opened_ = -1;
};
