/*
 * Registers LV2 with the host as the format "LV2", for ".lv2" bundles, loaded by Lv2Instance::Load
 * and checked by validate::ValidateLv2.
 */
#include "host/lv2/Lv2Format.h"

#include "host/lv2/Lv2Instance.h"

namespace vhost {

namespace {

std::unique_ptr<Plugin> Load(const std::string& path, const LoadOptions& options) {
    return Lv2Instance::Load(path, options);
}

}  // namespace

PluginFormat Lv2Format() {
    return {"LV2", {".lv2"}, &Load, &validate::ValidateLv2};
}

}  // namespace vhost
