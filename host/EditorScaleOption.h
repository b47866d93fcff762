// The --scale option of the commands that show an editor (snapshot, edit):
// the host's word on the editor's scale, given through the plug-in format's
// own call. VST 2 has none: there, on Linux, the host's private X server
// gets a desktop setting (Xft.dpi) of that scale, which the editor follows
// when nothing else says otherwise; on $DISPLAY, and on Windows, the
// desktop's own setting stays.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/CommandLine.h"

namespace vhost {

class Plugin;
class PrivateXvfb;

// A private screen for any editor up to 3x of our products' size.
inline constexpr int kLargestScreen[2] = {2560, 1200};

// The option's value, 1 to 3; throws UsageError for anything else.
std::optional<double> ReadScaleOption(const ParsedArgs& parsed);

// Whether the plug-in at path is one whose format has no scale call.
bool ScaleThroughDesktop(const std::string& path);

#ifndef _WIN32
// For a format without a scale call: a private X server of at least the
// given size whose Xft.dpi is the scale's, started before the plug-in is
// loaded; null when DISPLAY is set (the desktop's own setting stays).
std::unique_ptr<PrivateXvfb> DesktopAtScale(double scale, int width, int height,
                                            const char* command);
#endif

// Gives the plug-in the scale through its format; a note on standard error
// when the format has no call for it or the plug-in refused it.
void TellEditorScale(Plugin& plugin, double scale, const char* command);

}  // namespace vhost
