// VST 3 bundles (NAME.vst3) in the host.
#pragma once

#include "host/PluginFormat.h"

namespace vhost {

PluginFormat Vst3Format();

}  // namespace vhost
