// The --scale option of the commands that show an editor (snapshot, edit):
// the host's word on the editor's scale. For the run the plug-ins read a
// settings folder of the host's own (PrivateSettings.h), so a size the user
// chose and remembered neither overrules the option nor is changed by the
// run. The scale goes through the plug-in format's own call; VST 2 has none,
// so there it is written into that folder as the user's choice for every
// product, which the editor takes before the host's word and the desktop's.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/CommandLine.h"
#include "host/PrivateSettings.h"

namespace vhost {

class Plugin;

// The option's value, 1 to 3; throws UsageError for anything else.
std::optional<double> ReadScaleOption(const ParsedArgs& parsed);

// Whether the plug-in at path is one whose format has no scale call.
bool ScaleThroughSettings(const std::string& path);

// With a scale: the run's own settings folder, holding the scale for a
// plug-in at path whose format has no scale call. Made before the plug-in
// is loaded and kept until it is unloaded. Null without a scale.
std::unique_ptr<PrivateSettings> SettingsForScale(const std::optional<double>& scale,
                                                  const std::string& path);

// Gives the plug-in the scale through its format, where it has a call for
// it; a note on standard error when the plug-in refused it.
void TellEditorScale(Plugin& plugin, double scale, const char* command);

}  // namespace vhost
