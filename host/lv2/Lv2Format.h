// LV2 among the host's formats (Linux only): bundle folders (".lv2") and
// plug-in URIs.
#pragma once

#include <memory>

#include "host/PluginFormat.h"
#include "host/validate/Validate.h"

namespace vhost {

PluginFormat Lv2Format();

namespace lv2_checks {
void Run(validate::Report& report, const validate::Options& options,
         std::shared_ptr<void>& keepAlive);
}  // namespace lv2_checks

}  // namespace vhost
