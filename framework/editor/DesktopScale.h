// The scale the desktop asks of windows when the host says nothing: on X11
// GDK_SCALE, else the Xft.dpi resource of the display (96 dpi is 1x); on
// Windows the DPI of the monitor the parent window is on (96 is 1x), else the
// system's. Always a valid editor scale (1..3): smaller desktops give 1,
// larger ones 3.
#pragma once

namespace vexil {

// parent: the window the editor will open in (an HWND on Windows), or null.
double LookupDesktopScale(void* parent = nullptr);

// Pieces of the lookup, clamped into 1..3; 0 when the text says nothing.
// The Xft.dpi line of an X resource string ("Xft.dpi:\t192").
double DesktopScaleFromResources(const char* resources);
// A GDK_SCALE value (a whole number).
double DesktopScaleFromGdk(const char* value);
// Dots per inch as Windows and X11 count them.
double DesktopScaleFromDpi(double dpi);

}  // namespace vexil
