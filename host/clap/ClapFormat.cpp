/*
 * Makes CLAP one of the host's plug-in formats: files ending in .clap are loaded by
 * ClapInstance::Load and checked by the CLAP validator.
 */
#include "host/clap/ClapFormat.h"

#include "host/clap/ClapInstance.h"
#include "host/clap/validate/ClapChecks.h"

namespace vhost {

namespace {

std::unique_ptr<Plugin> Load(const std::string& path, const LoadOptions& options) {
    return ClapInstance::Load(path, options);
}

}  // namespace

PluginFormat ClapFormat() {
    return {"CLAP", {".clap"}, &Load, &validate::ValidateClap};
}

}  // namespace vhost
