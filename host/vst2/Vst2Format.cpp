/*
 * Describes VST 2 to the host as one format entry: its name, the library extensions it claims, a
 * loader that returns a PluginInstance, and a validation routine.
 */
#include "host/vst2/Vst2Format.h"

#include "host/validate/Validate.h"
#include "host/vst2/PluginInstance.h"
#include "host/vst2/validate/ValidateSupport.h"

namespace vhost {

namespace {

std::unique_ptr<Plugin> Load(const std::string& path, const LoadOptions& options) {
    return PluginInstance::Load(path, options);
}

// Runs the check groups in a fixed order; only the editor checks receive keepAlive. The editor
// scale group is always reported as skipped.
void Validate(validate::Report& report, const validate::Options& options,
              std::shared_ptr<void>& keepAlive) {
    validate::CheckLifecycle(report, options);
    validate::CheckStrings(report, options);
    validate::CheckParameters(report, options);
    validate::CheckPrograms(report, options);
    validate::CheckState(report, options);
    validate::CheckProcessing(report, options);
    validate::CheckEditor(report, options, keepAlive);
    validate::Group(report, "editor scale")
        .Skip("editor scales",
              "VST 2 has no scale call for a host to check; the editor takes its scale from "
              "the user's remembered choice or the desktop's setting");
}

}  // namespace

PluginFormat Vst2Format() {
    return {"VST 2", {".so", ".dll"}, &Load, &Validate};
}

}  // namespace vhost
