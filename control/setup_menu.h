// The sound set-up menu of the sound system: shown in the terminal before
// the graphics start, it chooses the sound output or cancels the demo.
#pragma once

enum class SoundSetup { Ask, Device, None };   // what the command line or host preselects
enum class SoundChoice { Device, None, Cancel };

// A preselection made here comes first; with Ask (the start value) the
// command line decides: "--sound default" is Device, "--sound none" None, the
// headless host takes Device without asking. Otherwise the menu is shown
// when standard input is a terminal, and the device taken when it is not.
void PreselectSound(SoundSetup setup);
SoundSetup SoundPreselection();

// The choice made at start-up, from the preselection or the menu.
SoundChoice ChooseSoundOutput();

// The menu itself: reads keys from inFd, draws on outFd (escape sequences
// only when outFd is a terminal; inFd is put in raw mode and back when it is
// one). It warns of the show's flashing and shows whether the flashing is
// reduced (SetReduceFlashing); F turns that on or off. Up/Down or 1/2
// choose, Enter starts, Escape, q, Ctrl-C, the end of
// input or a signal that ends the program (early_end.h) cancel. The menu
// lines are erased again before it returns; on a terminal each is cut to its
// width. Without a device found the first entry says so (choosing it still
// starts the show, without sound).
SoundChoice RunSoundMenu(int inFd, int outFd, bool deviceFound = true);
