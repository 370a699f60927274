// SDL scan codes to PC scan codes (see scan_codes.h).
#include "platform/window/scan_codes.h"

#include <SDL.h>

// Letters go through a table because the two numberings order them differently; digits and F1 to
// F10 run consecutively in both, so an offset is enough, and the rest are listed one by one.
// Several SDL keys share a PC code, so the result cannot be turned back into one SDL key.
uint8_t PcScanCode(int sdl) {
  if (sdl >= SDL_SCANCODE_A && sdl <= SDL_SCANCODE_Z) {
    // Letters in keyboard order: row Q..P from 16, A..L from 30, Z..M from 44.
    static const uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    // The index is the letter's place in the alphabet: W is 22, which gives 17, the second key of
    // the top letter row.
    return letters[sdl - SDL_SCANCODE_A];
  }
  // SDL puts 0 after 9, as the PC keyboard does, so 5 gives 6 and 0 gives 11.
  if (sdl >= SDL_SCANCODE_1 && sdl <= SDL_SCANCODE_0) return static_cast<uint8_t>(2 + (sdl - SDL_SCANCODE_1));
  // Gives 59 to 68. F11 and F12 do not follow on in the PC codes and are in the switch.
  if (sdl >= SDL_SCANCODE_F1 && sdl <= SDL_SCANCODE_F10) return static_cast<uint8_t>(59 + (sdl - SDL_SCANCODE_F1));
  switch (sdl) {
    case SDL_SCANCODE_ESCAPE: return 1;
    case SDL_SCANCODE_MINUS: return 12;
    case SDL_SCANCODE_EQUALS: return 13;
    case SDL_SCANCODE_BACKSPACE: return 14;
    case SDL_SCANCODE_TAB: return 15;
    case SDL_SCANCODE_LEFTBRACKET: return 26;
    case SDL_SCANCODE_RIGHTBRACKET: return 27;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 28;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 29;
    case SDL_SCANCODE_SEMICOLON: return 39;
    case SDL_SCANCODE_APOSTROPHE: return 40;
    case SDL_SCANCODE_GRAVE: return 41;
    // The two Shift keys keep separate codes, 42 and 54, unlike Ctrl and Alt, whose left and right
    // keys share one.
    case SDL_SCANCODE_LSHIFT: return 42;
    case SDL_SCANCODE_BACKSLASH: return 43;
    case SDL_SCANCODE_COMMA: return 51;
    case SDL_SCANCODE_PERIOD: return 52;
    case SDL_SCANCODE_SLASH: case SDL_SCANCODE_KP_DIVIDE: return 53;
    case SDL_SCANCODE_RSHIFT: return 54;
    case SDL_SCANCODE_KP_MULTIPLY: case SDL_SCANCODE_PRINTSCREEN: return 55;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 56;
    case SDL_SCANCODE_SPACE: return 57;
    case SDL_SCANCODE_CAPSLOCK: return 58;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 69;
    case SDL_SCANCODE_SCROLLLOCK: return 70;
    // From here to 83 the codes follow the keypad row by row, with minus (74) and plus (78)
    // closing the first two rows.
    case SDL_SCANCODE_KP_7: case SDL_SCANCODE_HOME: return 71;
    case SDL_SCANCODE_KP_8: case SDL_SCANCODE_UP: return 72;
    case SDL_SCANCODE_KP_9: case SDL_SCANCODE_PAGEUP: return 73;
    case SDL_SCANCODE_KP_MINUS: return 74;
    case SDL_SCANCODE_KP_4: case SDL_SCANCODE_LEFT: return 75;
    case SDL_SCANCODE_KP_5: return 76;
    case SDL_SCANCODE_KP_6: case SDL_SCANCODE_RIGHT: return 77;
    case SDL_SCANCODE_KP_PLUS: return 78;
    case SDL_SCANCODE_KP_1: case SDL_SCANCODE_END: return 79;
    case SDL_SCANCODE_KP_2: case SDL_SCANCODE_DOWN: return 80;
    case SDL_SCANCODE_KP_3: case SDL_SCANCODE_PAGEDOWN: return 81;
    case SDL_SCANCODE_KP_0: case SDL_SCANCODE_INSERT: return 82;
    case SDL_SCANCODE_KP_PERIOD: case SDL_SCANCODE_DELETE: return 83;
    case SDL_SCANCODE_NONUSBACKSLASH: return 86;
    case SDL_SCANCODE_F11: return 87;
    case SDL_SCANCODE_F12: return 88;
    default: return 0;
  }
}
