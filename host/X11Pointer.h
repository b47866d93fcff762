// Pointer events sent to an X11 window as the server would deliver them:
// what the host's Linux editor window and the X11 window tests both send.
// The server passes a sent event to the connection that selected it, so an
// editor running on its own connection and thread receives them.
#pragma once

#include <X11/Xlib.h>

namespace vhost::x11 {

// A ButtonPress or ButtonRelease of `button` at (x, y) in the window's own
// coordinates, with the buttons and keys in `state` held; flushed.
void SendButton(Display* display, Window window, int type, int x, int y, unsigned button,
                unsigned state, Time time);
// A move to (x, y) with the buttons in `state` held; flushed.
void SendMotion(Display* display, Window window, int x, int y, unsigned state, Time time);

}  // namespace vhost::x11
