// The editor at the scales a host asks for: each format's checks hand in how
// to load a fresh instance; the editor is told 1, 1.5 and 2 through the
// format's own call, must report its 1x size times the scale, and paints a
// frame of that size. refusalReported: the format answers a scale before the
// editor opens, so a refused one can be seen.
#pragma once

#include <functional>
#include <memory>

#include "host/Plugin.h"
#include "host/validate/Validate.h"

namespace vhost::validate {

void CheckEditorScales(Report& report, const Options& options,
                       const std::function<std::unique_ptr<Plugin>()>& load,
                       std::shared_ptr<void>& keepAlive, bool refusalReported = true);

}  // namespace vhost::validate
