// The window's X connection, watched: Xlib ends the whole process when the
// connection breaks (the X server killed, "X connection to :0 broken") and,
// by default, at any protocol error (a window destroyed from outside). With
// the watch installed, a broken connection or an error on a window that is
// gone marks the display lost instead, so the host can end the show through
// its normal end (outputs finished, report written).
//
// A broken connection is noticed on the thread that made the X call (the
// window host's display thread): Xlib would end the process when the handler
// returns, so that thread never returns there; it waits for the end of the
// process, and nothing may call X again.
#pragma once
#include <string>

struct SDL_Window;

// Installs the handlers into the X library SDL has loaded, for the demo's
// window (nothing where SDL uses another video driver). A broken connection
// is waited out only on the calling thread, when `waitHere` (a thread of the
// display's own); anywhere else Xlib ends the process as before.
void WatchX11Connection(SDL_Window* window, bool waitHere);
// True once the display is lost; `why` says how.
bool X11ConnectionLost(std::string* why = nullptr);
// True once the connection itself is broken (no X call may follow).
bool X11ConnectionBroken();
