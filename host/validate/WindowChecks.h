// What every format's editor checks share: a display to open windows on,
// waiting for the editor's window to come or go, and whether it painted.
#pragma once

#include <memory>
#include <string>

#include "host/EditorHost.h"
#include "host/validate/Validate.h"

namespace vhost::validate {

// On Linux without DISPLAY, a private Xvfb of at least twice the given size
// (an editor's at 2x), kept
// alive by keepAlive; false (with the check skipped under `what`) when none
// can be started. Always true on Windows.
bool DisplayForEditors(Group& g, const std::string& what, int width, int height,
                       std::shared_ptr<void>& keepAlive);

// Pumps the host window's events until the editor's window is there (or
// gone), or two seconds have passed; false when it never came (or went).
bool WaitForWindow(EditorHost& host, bool present);

// "" when the window shows a picture: more than a handful of colours.
std::string Painted(EditorHost& host);

// A format's words for the editor's rounds, as its report says them: the
// round ("opening"), the open refused, the window left after closing.
struct EditorRoundWords {
    const char* round;
    const char* refused;
    const char* stayed;
};

// Opens the plug-in's editor in the host's window (made in the first round),
// waits for it, lets it paint for paintMs and closes it, `rounds` times;
// "" when every round went well, else what went wrong and in which round.
std::string OpenPaintClose(Plugin& plugin, std::unique_ptr<EditorHost>& host, int rounds,
                           int paintMs, const EditorRoundWords& words);

}  // namespace vhost::validate
