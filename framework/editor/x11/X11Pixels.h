// Our pixel surfaces (0xAARRGGBB words) shown in X windows: the editor's
// drawing and the in-place entry's picture both reach the server this way,
// for any true-colour visual.
#pragma once

#include <X11/Xlib.h>

#include "framework/editor/DrelSurface.h"
#include "framework/editor/IGraphicsTypes.h"

namespace vexil {

// True when the visual stores pixels as our surfaces do, so a surface can be
// handed to the server as it is.
bool X11SameLayout(Display* display, Visual* visual, int depth);

// Puts the box of the surface (clipped to it) at the same place in the
// drawable, whose visual and depth are given.
void X11PutSurface(Display* display, Drawable target, GC gc, Visual* visual, int depth,
                   bool sameLayout, DrelSurface& surface, const IBox& box);

}  // namespace vexil
