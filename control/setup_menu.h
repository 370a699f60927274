// The sound set-up menu of the sound system: shown in the terminal before
// the graphics start, it chooses the sound output or cancels the demo.
#pragma once

enum class SoundSetup { Ask, Device, None };   // what the command line or host preselects
enum class SoundChoice { Device, None, Cancel };

// "--sound default" preselects Device, "--sound none" None; the headless host
// preselects Device unless told none. Ask (the start value) shows the menu
// when standard input is a terminal and takes the device otherwise.
void PreselectSound(SoundSetup setup);
SoundSetup SoundPreselection();

// The choice made at start-up, from the preselection or the menu.
SoundChoice ChooseSoundOutput();

// The menu itself: reads keys from inFd, draws on outFd (escape sequences
// only when outFd is a terminal; inFd is put in raw mode and back when it is
// one). Up/Down or 1/2 choose, Enter starts, Escape, q, Ctrl-C or the end of
// input cancel. The menu lines are erased again before it returns.
SoundChoice RunSoundMenu(int inFd, int outFd);
