// What the host's Windows editor window and the Windows window tests share:
// the class of a host's frame window, running this thread's queued
// messages, and reading a window's pixels back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace vhost::win32 {

// The class of a host's top-level frame: a black background and an arrow
// cursor; closing it only raises the bool that a pointer in the window's
// user data names (when it names one), for the host decides when the
// editor goes. Registered on first use; null when it cannot be.
const wchar_t* FrameClass();

// Dispatches every message queued for this thread, then returns.
void DrainMessages();

// The window's top-left width x height pixels as 0x00RRGGBB, row by row
// from the top; empty when they cannot be read.
std::vector<std::uint32_t> WindowPixels(HWND window, int width, int height);

}  // namespace vhost::win32
