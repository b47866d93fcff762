/*
 * Builds synthetic button and motion events for an X11 window and sends them with XSendEvent,
 * flushing each one so it leaves at once instead of waiting in Xlib's output buffer.
 */
#include "host/X11Pointer.h"

namespace vhost::x11 {

void SendButton(Display* display, Window window, int type, int x, int y, unsigned button,
                unsigned state, Time time) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = display;
    e.xbutton.window = window;
    e.xbutton.root = DefaultRootWindow(display);
    e.xbutton.x = x;
    e.xbutton.y = y;
    // The root coordinates equal the window coordinates, as for a window at the root's origin.
    e.xbutton.x_root = x;
    e.xbutton.y_root = y;
    e.xbutton.button = button;
    e.xbutton.state = state;
    e.xbutton.time = time;
    e.xbutton.same_screen = True;
    // There is no propagation; the mask that matches the event type decides which selecting
    // clients receive it.
    XSendEvent(display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &e);
    XFlush(display);
}

void SendMotion(Display* display, Window window, int x, int y, unsigned state, Time time) {
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.display = display;
    e.xmotion.window = window;
    e.xmotion.root = DefaultRootWindow(display);
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.x_root = x;
    e.xmotion.y_root = y;
    e.xmotion.state = state;
    e.xmotion.time = time;
    e.xmotion.same_screen = True;
    // Both masks are given, so a client that selected either kind of motion receives the event.
    XSendEvent(display, window, False, ButtonMotionMask | PointerMotionMask, &e);
    XFlush(display);
}

}  // namespace vhost::x11
