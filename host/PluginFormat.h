// The plug-in formats the host loads, each an adapter of its own folder:
// how a path is recognised, how one is loaded, and the format's checks for
// `quorvex-host validate`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Plugin.h"

namespace vhost {

namespace validate {
struct Options;
class Report;
}  // namespace validate

struct PluginFormat {
    const char* name;
    // Lower-case extensions of its files or bundles, e.g. {".clap"}.
    std::vector<std::string> extensions;
    std::unique_ptr<Plugin> (*load)(const std::string& path, const LoadOptions& options);
    // Runs every check group. 'keepAlive' takes what must outlive the
    // plug-in libraries (a private display).
    void (*validate)(validate::Report& report, const validate::Options& options,
                     std::shared_ptr<void>& keepAlive);
};

const std::vector<PluginFormat>& PluginFormats();

// The format whose extension the path (a trailing slash ignored) has; VST 2
// for any other, so that every file gets that format's own diagnosis.
const PluginFormat& FormatOf(const std::string& path);

}  // namespace vhost
