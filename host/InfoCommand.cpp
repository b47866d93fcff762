/*
 * Runs the info command: takes exactly one plug-in path plus any plug-in settings, loads the
 * plug-in with those settings at 44100 Hz, and prints its description.
 */
#include <iostream>

#include "host/HostCommands.h"
#include "host/Plugin.h"

namespace vhost {

int RunInfo(const std::vector<std::string>& args) {
    ParsedArgs parsed = ParseArgs(args, PluginSettingsRules());
    if (parsed.positional.size() != 1) throw UsageError("info takes one plug-in file");
    PluginSettings settings = ReadPluginSettings(parsed);
    auto plugin = LoadWithSettings(parsed.positional[0], settings, 44100.0);
    std::cout << plugin->Describe();
    return 0;
}

}  // namespace vhost
