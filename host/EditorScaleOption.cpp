/*
 * Reads --scale and sends the scale to a plug-in by one of two routes: for VST 2, a settings
 * folder written before loading, and for other formats, the format's scale call after loading.
 * SettingsForScale and TellEditorScale both use ScaleThroughSettings, so each plug-in gets only
 * one of the two.
 */
#include "host/EditorScaleOption.h"

#include <cmath>
#include <iostream>

#include "host/HostError.h"
#include "host/Plugin.h"
#include "host/PluginFormat.h"

namespace vhost {

std::optional<double> ReadScaleOption(const ParsedArgs& parsed) {
    auto text = parsed.Last("scale");
    if (!text) return std::nullopt;
    const double scale = ParsePositive("scale", *text, 3.0);
    // The negated comparison also rejects NaN.
    if (!(scale >= 1.0)) throw UsageError("--scale must be between 1 and 3");
    return scale;
}

bool ScaleThroughSettings(const std::string& path) {
    return std::string(FormatOf(path).name) == "VST 2";
}

std::unique_ptr<PrivateSettings> SettingsForScale(const std::optional<double>& scale,
                                                  const std::string& path) {
    if (!scale) return nullptr;
    auto settings = std::make_unique<PrivateSettings>();
    // The folder is made for any scale, but the scale is written into it only for VST 2.
    if (ScaleThroughSettings(path) && !settings->RememberScaleForEveryProduct(*scale))
        throw HostError("cannot write the editor's scale to " + settings->File().string());
    return settings;
}

void TellEditorScale(Plugin& plugin, double scale, const char* command) {
    if (ScaleThroughSettings(plugin.Path())) return;
    if (!plugin.SetEditorScale(scale))
        std::cerr << "quorvex-host " << command << ": the plug-in did not take scale " << scale
                  << "\n";
}

}  // namespace vhost
