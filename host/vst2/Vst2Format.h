// VST 2 among the host's formats.
#pragma once

#include "host/PluginFormat.h"

namespace vhost {

PluginFormat Vst2Format();

}  // namespace vhost
