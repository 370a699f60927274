// The sound set-up menu in the terminal (see setup_menu.h).
#include "control/setup_menu.h"

#include <unistd.h>

#include <string>

#include "platform/host.h"
#include "platform/options.h"
#include "platform/outputs/flash/reduce_flashing.h"
#include "platform/terminal.h"

namespace {

SoundSetup preselection = SoundSetup::Ask;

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
constexpr int MenuLines = EntryCount + 5;  // title, warning, entries, flashing, blank, help

// The menu's reading of a key: the terminal's keys, 1.. for an entry, F
// for the flashing.
enum class Key { None, Up, Down, Enter, Cancel, Digit, Flashing };

Key ReadKey(int fd, int& digit) {
  unsigned char byte = 0;
  switch (ReadTerminalKey(fd, byte)) {
    case TerminalKey::Up: return Key::Up;
    case TerminalKey::Down: return Key::Down;
    case TerminalKey::Enter: return Key::Enter;
    case TerminalKey::Cancel: return Key::Cancel;
    case TerminalKey::Other: break;
  }
  if (byte >= '1' && byte < '1' + EntryCount) {
    digit = byte - '1';
    return Key::Digit;
  }
  if (byte == 'f' || byte == 'F') return Key::Flashing;
  return Key::None;
}

// One screen row each: a line as wide as the terminal would wrap, and the
// redraw, which goes back up MenuLines rows, would leave a copy behind.
std::string MenuText(int selected, bool terminal, bool deviceFound, int columns) {
  auto line = [&](std::string text) {
    if (columns > 1 && text.size() > static_cast<std::size_t>(columns - 1)) text.resize(static_cast<std::size_t>(columns - 1));
    if (terminal) text += EraseLineEnd();
    return text + "\r\n";
  };
  std::string s = line("TARVE sound set-up");
  s += line("Warning: the show has rapid full-screen flashing; F or --reduce-flashing reduces it");
  for (int i = 0; i < EntryCount; i++) {
    const char* text = i == 0 && !deviceFound ? NoDeviceEntry : Entries[i].text;
    s += line((i == selected ? "  > " : "    ") + std::to_string(i + 1) + ". " + text);
  }
  s += line(std::string("    Reduce flashing: ") + (ReduceFlashing() ? "on" : "off") + " (F changes)");
  s += line("");
  s += line("Up/Down or 1-" + std::to_string(EntryCount) + " choose, F flashing, Enter starts, Esc or q cancels");
  return s;
}

}  // namespace

void PreselectSound(SoundSetup setup) { preselection = setup; }
SoundSetup SoundPreselection() { return preselection; }

SoundChoice RunSoundMenu(int inFd, int outFd, bool deviceFound) {
  const bool terminal = IsTerminal(outFd);
  const int columns = terminal ? TerminalColumns(outFd) : 0;
  RawInput raw(inFd);

  int selected = 0;
  WriteAll(outFd, MenuText(selected, terminal, deviceFound, columns));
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
    if (key == Key::Flashing) SetReduceFlashing(!ReduceFlashing());
    if ((selected != before || key == Key::Flashing) && terminal)
      WriteAll(outFd, LinesUp(MenuLines) + MenuText(selected, terminal, deviceFound, columns));
  }

  // Leave the terminal as it was: the menu erased (the settings go back
  // with `raw`).
  if (terminal) WriteAll(outFd, LinesUp(MenuLines) + EraseBelow());
  return result;
}

SoundChoice ChooseSoundOutput() {
  SoundSetup setup = preselection;
  if (setup == SoundSetup::Ask) {
    const SoundPreset asked = SoundAskedFor();
    if (asked == SoundPreset::Default) setup = SoundSetup::Device;
    if (asked == SoundPreset::None) setup = SoundSetup::None;
  }
  switch (setup) {
    case SoundSetup::Device: return SoundChoice::Device;
    case SoundSetup::None: return SoundChoice::None;
    case SoundSetup::Ask: break;
  }
  if (!IsTerminal(STDIN_FILENO)) return SoundChoice::Device;
  const bool deviceFound = TheHost().AudioDeviceFound() != 0;
  // Drawn where the user looks, even when standard error goes to a file.
  const MenuOutput out;
  return RunSoundMenu(STDIN_FILENO, out.fd(), deviceFound);
}
