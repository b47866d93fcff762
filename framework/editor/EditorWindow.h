// The editor window class of the platform being built. Products write
// `new IGraphicsWindow(this, width, height, fps)`.
#pragma once

#if defined(_WIN32)
#include "framework/editor/win32/IGraphicsHwnd.h"
#else
#include "framework/editor/x11/IGraphicsX11.h"
#endif

namespace vexil {

#if defined(_WIN32)
using IGraphicsWindow = IGraphicsHwnd;
#else
using IGraphicsWindow = IGraphicsX11;
#endif

}  // namespace vexil
