/*
 * Holds the table of formats and picks one for a path by its lower-cased extension, ignoring
 * trailing slashes. When built with LV2, a path containing "://" that does not start with "file:"
 * goes to the LV2 entry. Paths no extension claims fall to the first entry, VST 2, and LoadPlugin
 * calls the chosen format's load.
 */
#include <algorithm>
#include <cctype>

#include "host/PluginFormat.h"
#include "host/clap/ClapFormat.h"
#if defined(QUORVEX_HOST_LV2)
#include "host/lv2/Lv2Format.h"
#endif
#include "host/vst2/Vst2Format.h"
#include "host/vst3/Vst3Format.h"

namespace vhost {

const std::vector<PluginFormat>& PluginFormats() {
    // The first is the one for paths no other claims.
    static const std::vector<PluginFormat> formats = {
        Vst2Format(),
        ClapFormat(),
        Vst3Format(),
#if defined(QUORVEX_HOST_LV2)
        Lv2Format(),
#endif
    };
    return formats;
}

const PluginFormat& FormatOf(const std::string& path) {
#if defined(QUORVEX_HOST_LV2)
    // LV2 plug-ins are also named by their URI.
    if (path.find("://") != std::string::npos && path.rfind("file:", 0) != 0)
        for (const PluginFormat& format : PluginFormats())
            if (std::string(format.name) == "LV2") return format;
#endif
    std::string name = path;
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const PluginFormat& format : PluginFormats())
        for (const std::string& extension : format.extensions)
            if (name.size() > extension.size() &&
                name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
                return format;
    return PluginFormats().front();
}

std::unique_ptr<Plugin> LoadPlugin(const std::string& path, const LoadOptions& options) {
    return FormatOf(path).load(path, options);
}

}  // namespace vhost
