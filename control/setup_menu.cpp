// The sound set-up menu in the terminal (see setup_menu.h).
#include "control/setup_menu.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/early_end.h"
#include "platform/host.h"
#include "platform/options.h"

namespace {

SoundSetup preselection = SoundSetup::Ask;

constexpr int EscapeWaitMs = 60;  // an Escape alone, or the start of an arrow key's sequence

struct Entry {
  const char* text;
  SoundChoice choice;
};
constexpr Entry Entries[] = {
    {"Default audio device (44100 Hz, stereo, 16-bit)", SoundChoice::Device},
    {"No sound", SoundChoice::None},
};
constexpr const char* NoDeviceEntry = "Default audio device (none found: runs without sound)";
constexpr int EntryCount = sizeof Entries / sizeof Entries[0];
constexpr int MenuLines = EntryCount + 3;  // title, entries, blank, help

enum class Key { None, Up, Down, Enter, Cancel, Digit };

void Write(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// One byte, waiting at most timeoutMs (-1: for ever); false on timeout, end
// of input, or a signal that ends the program (the menu is then cancelled).
bool ReadByte(int fd, unsigned char& c, int timeoutMs) {
  pollfd p[2] = {{fd, POLLIN, 0}, {EndSignalFd(), POLLIN, 0}};
  if (EndSignal() != 0) return false;
  if (poll(p, p[1].fd >= 0 ? 2 : 1, timeoutMs) <= 0 || EndSignal() != 0) return false;
  return read(fd, &c, 1) == 1;
}

Key ReadKey(int fd, int& digit) {
  unsigned char c;
  if (!ReadByte(fd, c, -1)) return Key::Cancel;  // end of input
  if (c == '\r' || c == '\n') return Key::Enter;
  if (c == 'q' || c == 'Q' || c == 3) return Key::Cancel;
  if (c == 'k' || c == 'K') return Key::Up;
  if (c == 'j' || c == 'J') return Key::Down;
  if (c >= '1' && c < '1' + EntryCount) {
    digit = c - '1';
    return Key::Digit;
  }
  if (c != 0x1B) return Key::None;
  unsigned char next;
  if (!ReadByte(fd, next, EscapeWaitMs)) return Key::Cancel;  // Escape alone
  if (next != '[' && next != 'O') return Key::None;
  // A control sequence: parameters, then one final byte.
  unsigned char final = 0;
  do {
    if (!ReadByte(fd, final, EscapeWaitMs)) return Key::None;
  } while (final >= 0x20 && final < 0x40);
  if (final == 'A') return Key::Up;
  if (final == 'B') return Key::Down;
  return Key::None;
}

// The terminal's width, 0 when it cannot be told (a file, a pipe).
int Columns(int fd) {
  winsize w{};
  if (ioctl(fd, TIOCGWINSZ, &w) == 0) return w.ws_col;
  return 0;
}

// One screen row each: a line as wide as the terminal would wrap, and the
// redraw, which goes back up MenuLines rows, would leave a copy behind.
std::string MenuText(int selected, bool terminal, bool deviceFound, int columns) {
  auto line = [&](std::string text) {
    if (columns > 1 && text.size() > static_cast<std::size_t>(columns - 1)) text.resize(static_cast<std::size_t>(columns - 1));
    if (terminal) text += "\x1b[K";
    return text + "\r\n";
  };
  std::string s = line("TARVE sound set-up");
  for (int i = 0; i < EntryCount; i++) {
    const char* text = i == 0 && !deviceFound ? NoDeviceEntry : Entries[i].text;
    s += line((i == selected ? "  > " : "    ") + std::to_string(i + 1) + ". " + text);
  }
  s += line("");
  s += line("Up/Down or 1-" + std::to_string(EntryCount) + " choose, Enter starts, Esc or q cancels");
  return s;
}

}  // namespace

void PreselectSound(SoundSetup setup) { preselection = setup; }
SoundSetup SoundPreselection() { return preselection; }

SoundChoice RunSoundMenu(int inFd, int outFd, bool deviceFound) {
  const bool terminal = isatty(outFd) == 1;
  const int columns = terminal ? Columns(outFd) : 0;
  termios saved{};
  const bool raw = isatty(inFd) == 1 && tcgetattr(inFd, &saved) == 0;
  if (raw) {
    termios t = saved;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(inFd, TCSANOW, &t);
  }

  int selected = 0;
  Write(outFd, MenuText(selected, terminal, deviceFound, columns));
  SoundChoice result = SoundChoice::Cancel;
  for (;;) {
    int digit = 0;
    const Key key = ReadKey(inFd, digit);
    if (key == Key::Cancel) break;
    if (key == Key::Enter) {
      result = Entries[selected].choice;
      break;
    }
    const int before = selected;
    if (key == Key::Up && selected > 0) selected--;
    if (key == Key::Down && selected + 1 < EntryCount) selected++;
    if (key == Key::Digit) selected = digit;
    if (selected != before && terminal)
      Write(outFd, "\x1b[" + std::to_string(MenuLines) + "A\r" + MenuText(selected, terminal, deviceFound, columns));
  }

  // Leave the terminal as it was: the menu erased, the settings back.
  if (terminal) Write(outFd, "\x1b[" + std::to_string(MenuLines) + "A\r\x1b[J");
  if (raw) tcsetattr(inFd, TCSADRAIN, &saved);
  return result;
}

SoundChoice ChooseSoundOutput() {
  SoundSetup setup = preselection;
  if (setup == SoundSetup::Ask) {
    const Options& o = CommandLine();
    if (o.sound == SoundPreset::Default) setup = SoundSetup::Device;
    if (o.sound == SoundPreset::None) setup = SoundSetup::None;
    if (o.sound == SoundPreset::Ask && o.headless) setup = SoundSetup::Device;  // never asks
  }
  switch (setup) {
    case SoundSetup::Device: return SoundChoice::Device;
    case SoundSetup::None: return SoundChoice::None;
    case SoundSetup::Ask: break;
  }
  if (isatty(STDIN_FILENO) != 1) return SoundChoice::Device;
  const bool deviceFound = TheHost().AudioDeviceFound() != 0;
  // Drawn where the user looks, even when standard error goes to a file.
  if (isatty(STDERR_FILENO) == 1) return RunSoundMenu(STDIN_FILENO, STDERR_FILENO, deviceFound);
  const int tty = open("/dev/tty", O_WRONLY | O_CLOEXEC);
  const SoundChoice choice = RunSoundMenu(STDIN_FILENO, tty >= 0 ? tty : STDERR_FILENO, deviceFound);
  if (tty >= 0) close(tty);
  return choice;
}
