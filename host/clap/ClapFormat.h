// CLAP among the host's formats.
#pragma once

#include "host/PluginFormat.h"

namespace vhost {

PluginFormat ClapFormat();

}  // namespace vhost
