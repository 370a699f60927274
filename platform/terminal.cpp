// The terminal under the text menus (see terminal.h).
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/early_end.h"

namespace {

constexpr int EscapeWaitMs = 60;  // an Escape alone, or the start of an arrow key's sequence

// One byte, waiting at most timeoutMs (-1: for ever); false on timeout, end
// of input, or a signal that ends the program.
bool ReadByte(int fd, unsigned char& c, int timeoutMs) {
  pollfd p[2] = {{fd, POLLIN, 0}, {EndSignalFd(), POLLIN, 0}};
  if (EndSignal() != 0) return false;
  if (poll(p, p[1].fd >= 0 ? 2 : 1, timeoutMs) <= 0 || EndSignal() != 0) return false;
  return read(fd, &c, 1) == 1;
}

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

int TerminalColumns(int fd) {
  winsize w{};
  if (ioctl(fd, TIOCGWINSZ, &w) == 0) return w.ws_col;
  return 0;
}

void WriteAll(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

RawInput::RawInput(int fd) : fd_(fd) {
  raw_ = isatty(fd) == 1 && tcgetattr(fd, &saved_) == 0;
  if (!raw_) return;
  termios t = saved_;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

RawInput::~RawInput() {
  if (raw_) tcsetattr(fd_, TCSADRAIN, &saved_);
}

TerminalKey ReadTerminalKey(int fd, unsigned char& byte) {
  unsigned char c;
  if (!ReadByte(fd, c, -1)) return TerminalKey::Cancel;  // end of input
  byte = c;
  if (c == '\r' || c == '\n') return TerminalKey::Enter;
  if (c == 'q' || c == 'Q' || c == 3) return TerminalKey::Cancel;
  if (c == 'k' || c == 'K') return TerminalKey::Up;
  if (c == 'j' || c == 'J') return TerminalKey::Down;
  if (c != 0x1B) return TerminalKey::Other;
  unsigned char next;
  if (!ReadByte(fd, next, EscapeWaitMs)) return TerminalKey::Cancel;  // Escape alone
  byte = 0;
  if (next != '[' && next != 'O') return TerminalKey::Other;
  // A control sequence: parameters, then one final byte.
  unsigned char final = 0;
  do {
    if (!ReadByte(fd, final, EscapeWaitMs)) return TerminalKey::Other;
  } while (final >= 0x20 && final < 0x40);
  if (final == 'A') return TerminalKey::Up;
  if (final == 'B') return TerminalKey::Down;
  return TerminalKey::Other;
}

MenuOutput::MenuOutput() : fd_(STDERR_FILENO) {
  if (isatty(STDERR_FILENO) == 1) return;
  opened_ = open("/dev/tty", O_WRONLY | O_CLOEXEC);
  if (opened_ >= 0) fd_ = opened_;
}

MenuOutput::~MenuOutput() {
  if (opened_ >= 0) close(opened_);
}
