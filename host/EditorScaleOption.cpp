#include "host/EditorScaleOption.h"

#include <cmath>
#include <iostream>

#include "host/HostError.h"
#include "host/Plugin.h"
#include "host/PluginFormat.h"

#ifndef _WIN32
#include "host/EditorHostXvfb.h"
#endif

namespace vhost {

std::optional<double> ReadScaleOption(const ParsedArgs& parsed) {
    auto text = parsed.Last("scale");
    if (!text) return std::nullopt;
    const double scale = ParsePositive("scale", *text, 3.0);
    if (!(scale >= 1.0)) throw UsageError("--scale must be between 1 and 3");
    return scale;
}

bool ScaleThroughDesktop(const std::string& path) {
    return std::string(FormatOf(path).name) == "VST 2";
}

#ifndef _WIN32
std::unique_ptr<PrivateXvfb> DesktopAtScale(double scale, int width, int height,
                                            const char* command) {
    if (DisplayConfigured()) {
        std::cerr << "quorvex-host " << command
                  << ": VST 2 has no scale call; on $DISPLAY the editor follows the "
                     "desktop's own setting\n";
        return nullptr;
    }
    auto xvfb = XvfbUnlessDisplay(width, height, command, "");
    xvfb->SetDpi(96.0 * scale);
    return xvfb;
}
#endif

void TellEditorScale(Plugin& plugin, double scale, const char* command) {
    if (ScaleThroughDesktop(plugin.Path())) {
#ifdef _WIN32
        std::cerr << "quorvex-host " << command
                  << ": VST 2 has no scale call; the editor follows the desktop's DPI\n";
#endif
        return;
    }
    if (!plugin.SetEditorScale(scale))
        std::cerr << "quorvex-host " << command << ": the plug-in did not take scale " << scale
                  << "\n";
}

}  // namespace vhost
