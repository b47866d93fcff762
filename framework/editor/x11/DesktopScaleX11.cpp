// The desktop's scale on X11: GDK_SCALE when set, else the display's
// Xft.dpi resource, else 1.
#include <X11/Xlib.h>

#include <cstdlib>

#include "framework/editor/DesktopScale.h"

namespace vexil {

double LookupDesktopScale(void*) {
    if (const double scale = DesktopScaleFromGdk(std::getenv("GDK_SCALE")); scale > 0.0)
        return scale;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1.0;
    const double scale = DesktopScaleFromResources(XResourceManagerString(display));
    XCloseDisplay(display);
    return scale > 0.0 ? scale : 1.0;
}

}  // namespace vexil
