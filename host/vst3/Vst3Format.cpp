// VST 3 bundles in the host: loaded as Vst3Instance, validated by the groups
// in validate/.
#include "host/vst3/Vst3Format.h"

#include "host/vst3/Vst3Instance.h"
#include "host/vst3/validate/Vst3Checks.h"

namespace vhost {

namespace {

std::unique_ptr<Plugin> Load(const std::string& path, const LoadOptions& options) {
    return Vst3Instance::Load(path, options);
}

}  // namespace

PluginFormat Vst3Format() {
    return {"VST 3", {".vst3"}, &Load, &validate::ValidateVst3};
}

}  // namespace vhost
