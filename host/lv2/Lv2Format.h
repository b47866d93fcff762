// LV2 among the host's formats (Linux only): bundle folders (".lv2") and
// plug-in URIs.
#pragma once

#include <memory>

#include "host/PluginFormat.h"
#include "host/validate/Validate.h"

namespace vhost {

PluginFormat Lv2Format();

namespace validate {
void ValidateLv2(validate::Report& report, const validate::Options& options,
                 std::shared_ptr<void>& keepAlive);
}  // namespace validate

}  // namespace vhost
