// The sound set-up: the menu's keys, the terminal left as it was, and the
// choices made without asking.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "control/setup_menu.h"
#include "platform/options.h"
#include "platform/outputs/flash/reduce_flashing.h"

namespace {

std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

const char* Name(SoundChoice c) {
  switch (c) {
    case SoundChoice::Device: return "device";
    case SoundChoice::None: return "none";
    case SoundChoice::Cancel: return "cancel";
  }
  return "?";
}

// A pseudo-terminal of the given width whose echo is off (typed-ahead keys
// must not be echoed by the line discipline before the menu takes the
// terminal, or the echo would count as the menu's output), with keys typed
// ahead on it. ok() is false when one could not be made.
class MenuTerminal {
 public:
  MenuTerminal(int columns, const std::string& keys) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    termios quiet{};
    if (ioctl(slave_, TIOCSWINSZ, &size) != 0 || tcgetattr(slave_, &quiet) != 0) return;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (tcsetattr(slave_, TCSANOW, &quiet) != 0) return;
    ok_ = write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }
  ~MenuTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  MenuTerminal(const MenuTerminal&) = delete;
  MenuTerminal& operator=(const MenuTerminal&) = delete;
  bool ok() const { return ok_; }
  int slave() const { return slave_; }
  // What the terminal has received so far.
  std::string Shown() {
    fcntl(master_, F_SETFL, O_NONBLOCK);
    return ReadAll(master_);
  }

 private:
  int master_ = -1, slave_ = -1;
  bool ok_ = false;
};

}  // namespace

TEST(SetupMenu, KeysChooseStartOrCancel) {
  const struct {
    const char* keys;
    bool keepOpen;  // input stays open after the keys (an Escape then stands alone)
    SoundChoice choice;
  } cases[] = {
      {"\r", false, SoundChoice::Device},
      {"\n", false, SoundChoice::Device},
      {"\x1b[B\r", false, SoundChoice::None},
      {"\x1bOB\r", false, SoundChoice::None},
      {"\x1b[B\x1b[B\x1b[B\r", false, SoundChoice::None},
      {"\x1b[B\x1b[A\r", false, SoundChoice::Device},
      {"\x1b[A\r", false, SoundChoice::Device},
      {"j\r", false, SoundChoice::None},
      {"2\r", false, SoundChoice::None},
      {"21\r", false, SoundChoice::Device},
      {"x9 \x1b[5~\r", false, SoundChoice::Device},
      {"q", false, SoundChoice::Cancel},
      {"Q", false, SoundChoice::Cancel},
      {"\x03", false, SoundChoice::Cancel},
      {"\x1b[B\x1b", true, SoundChoice::Cancel},
      {"\x1b", true, SoundChoice::Cancel},
      {"", false, SoundChoice::Cancel},
      {"2", false, SoundChoice::Cancel},
  };
  for (const auto& c : cases) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const std::string keys = c.keys;
    ASSERT_EQ(write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    if (!c.keepOpen) close(in[1]);
    const SoundChoice got = RunSoundMenu(in[0], out[1]);
    close(out[1]);
    const std::string shown = ReadAll(out[0]);
    EXPECT_STREQ(Name(got), Name(c.choice)) << "keys " << testing::PrintToString(keys);
    EXPECT_NE(shown.find("No sound"), std::string::npos);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "no escape sequences into a file";
    if (c.keepOpen) close(in[1]);
    close(in[0]);
    close(out[0]);
  }
}

// On a terminal the menu switches echo and line input off while it runs,
// then puts the settings back and erases itself.
TEST(SetupMenu, TerminalIsLeftAsItWas) {
  MenuTerminal terminal(80, "\x1b[B\r");
  ASSERT_TRUE(terminal.ok());
  const int slave = terminal.slave();
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);

  EXPECT_EQ(RunSoundMenu(slave, slave), SoundChoice::None);
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);

  const std::string shown = terminal.Shown();
  EXPECT_NE(shown.find("No sound"), std::string::npos);
  // Ends by clearing to the end of the screen, with the cursor gone back up
  // over every line it wrote: the screen is as it was.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\x1b[J");
  int up = 0, lines = 0;
  for (std::size_t i = 0; i < shown.size(); i++) {
    if (shown[i] == '\n') lines++;
    if (shown[i] == '\x1b' && i + 1 < shown.size() && shown[i + 1] == '[') {
      char* end = nullptr;
      const long n = std::strtol(shown.c_str() + i + 2, &end, 10);
      if (end != nullptr && *end == 'A') up += static_cast<int>(n);
    }
  }
  EXPECT_GT(lines, 0);
  EXPECT_EQ(up, lines);
}

// On a narrow terminal each menu line is cut to fit one row, so that the
// redraw after a key, which goes back up one row a line, overwrites the menu
// instead of leaving a copy behind; without a device the first entry says so.
TEST(SetupMenu, FitsANarrowTerminalAndSaysWhenNoDeviceIsFound) {
  for (const int columns : {30, 45, 54, 80}) {
    for (const bool device : {true, false}) {
      SCOPED_TRACE(testing::Message() << columns << " columns, device " << device);
      MenuTerminal terminal(columns, "\x1b[B\x1b[A\r");
      ASSERT_TRUE(terminal.ok());
      EXPECT_EQ(RunSoundMenu(terminal.slave(), terminal.slave(), device), SoundChoice::Device);
      const std::string shown = terminal.Shown();
      // Each row's visible text, escape sequences left out.
      std::string visible;
      std::size_t widest = 0;
      for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\x1b') {
          ++i;
          while (i + 1 < shown.size() && !(shown[i + 1] >= 0x40 && shown[i + 1] <= 0x7E)) ++i;
          ++i;
        } else if (shown[i] == '\r' || shown[i] == '\n') {
          widest = std::max(widest, visible.size());
          visible.clear();
        } else {
          visible += shown[i];
        }
      }
      EXPECT_LT(widest, static_cast<std::size_t>(columns));
      if (columns >= 80) {
        EXPECT_NE(shown.find("No sound"), std::string::npos);
        EXPECT_EQ(shown.find("none found") != std::string::npos, !device) << shown;
      }
    }
  }
}

TEST(SetupMenu, ChoicesMadeWithoutAsking) {
  // Standard input is not a terminal here, so nothing may ask.
  const int savedIn = dup(STDIN_FILENO);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  dup2(p[0], STDIN_FILENO);

  const struct {
    SoundSetup preselected;
    SoundPreset commandLine;
    bool headless;
    SoundChoice choice;
  } cases[] = {
      {SoundSetup::Device, SoundPreset::None, false, SoundChoice::Device},
      {SoundSetup::None, SoundPreset::Default, true, SoundChoice::None},
      {SoundSetup::Ask, SoundPreset::None, true, SoundChoice::None},
      {SoundSetup::Ask, SoundPreset::Default, false, SoundChoice::Device},
      {SoundSetup::Ask, SoundPreset::Ask, true, SoundChoice::Device},
      {SoundSetup::Ask, SoundPreset::Ask, false, SoundChoice::Device},  // no terminal: the device
  };
  const Options saved = CommandLine();
  for (const auto& c : cases) {
    Options o;
    o.sound = c.commandLine;
    o.headless = c.headless;
    SetCommandLine(o);
    PreselectSound(c.preselected);
    EXPECT_STREQ(Name(ChooseSoundOutput()), Name(c.choice));
  }
  SetCommandLine(saved);
  PreselectSound(SoundSetup::Ask);
  dup2(savedIn, STDIN_FILENO);
  close(savedIn);
  close(p[0]);
  close(p[1]);
}

// The menu warns of the flashing, and F turns the reduce-flashing guard on
// and off (shown on the menu) without choosing or cancelling.
TEST(SetupMenu, WarnsOfFlashingAndFTurnsTheGuardOnAndOff) {
  const struct {
    const char* keys;
    bool reduce;
    SoundChoice choice;
  } cases[] = {
      {"\r", false, SoundChoice::Device},
      {"f\r", true, SoundChoice::Device},
      {"F\x1b[B\r", true, SoundChoice::None},
      {"ff\r", false, SoundChoice::Device},
      {"fq", true, SoundChoice::Cancel},
  };
  for (const auto& c : cases) {
    SetReduceFlashing(false);
    MenuTerminal terminal(120, c.keys);
    ASSERT_TRUE(terminal.ok());
    EXPECT_STREQ(Name(RunSoundMenu(terminal.slave(), terminal.slave())), Name(c.choice)) << c.keys;
    EXPECT_EQ(ReduceFlashing(), c.reduce) << c.keys;
    const std::string shown = terminal.Shown();
    EXPECT_NE(shown.find("rapid full-screen flashing"), std::string::npos);
    EXPECT_NE(shown.find("--reduce-flashing"), std::string::npos);
    EXPECT_NE(shown.find("Reduce flashing: off"), std::string::npos);
    EXPECT_EQ(shown.find("Reduce flashing: on") != std::string::npos, std::string(c.keys).find_first_of("fF") == 0)
        << c.keys;
  }
  SetReduceFlashing(false);
}
