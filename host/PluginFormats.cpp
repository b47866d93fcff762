#include <algorithm>
#include <cctype>

#include "host/PluginFormat.h"
#include "host/clap/ClapFormat.h"
#include "host/vst2/Vst2Format.h"

namespace vhost {

const std::vector<PluginFormat>& PluginFormats() {
    // The first is the one for paths no other claims.
    static const std::vector<PluginFormat> formats = {
        Vst2Format(),
        ClapFormat(),
    };
    return formats;
}

const PluginFormat& FormatOf(const std::string& path) {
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
