// The window host's keys as the PC keyboard table knows them.
#pragma once
#include <cstdint>

// The PC scan code (1..88) of an SDL scan code, 0 for keys the PC keyboard
// table does not have. Cursor and other grey keys give the codes of their
// keypad twins, as the keyboard port delivers them after the E0 prefix.
uint8_t PcScanCode(int sdlScancode);
