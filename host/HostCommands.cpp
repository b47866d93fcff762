/*
 * Holds the command table that HostMain searches by name and lists for help, together with the
 * loader that the commands share.
 */
#include "host/HostCommands.h"

#include "host/ParamSettings.h"
#include "host/Plugin.h"

namespace vhost {

// Declared here because HostCommands.h declares the other commands' help texts but not the
// snapshot's.
extern const char* const kSnapshotOptionsHelp;

const std::vector<HostCommand>& HostCommands() {
    // Built once, on the first call. The order here is the order of the overview list. Only
    // validate has takesPluginSettings false, so its help leaves out the shared settings text.
    static const std::vector<HostCommand> commands = {
        {"info", "info <plugin> [--program N|NAME] [--set PARAM=VALUE ...]",
         "names, flags, pins, parameters with their texts, programs", "", true, &RunInfo},
        {"render",
         "render <plugin> <in.wav> <out.wav> [--program N|NAME] [--set PARAM=VALUE ...]\n"
         "         [--rate HZ] [--block N] [--double | --accumulate] [--tempo BPM]\n"
         "         [--tempo-ramp BPM] [--timesig N/D] [--automate PARAM=VALUE@FRAME ...]",
         "an audio file through the plug-in into a 32-bit float WAV file", kRenderOptionsHelp, true,
         &RunRender},
        {"snapshot",
         "snapshot <plugin> <out.png> [--program N|NAME] [--set PARAM=VALUE ...] [--ticks N]",
         "the editor opened in a real window, its pixels written to a PNG file",
         kSnapshotOptionsHelp, true, &RunSnapshot},
        {"edit",
         "edit <plugin> [--program N|NAME] [--set PARAM=VALUE ...] [--seconds S]\n"
         "         [--input FILE] [--verbose] [--rate HZ] [--block N]",
         "the editor in a window of its own, with audio running, until the window is closed",
         kEditOptionsHelp, true, &RunEdit},
        {"validate", "validate <plugin> [--rate HZ] [--block N] [--no-editor]",
         "the calls a strict host makes, checked one by one, with a verdict for each",
         kValidateOptionsHelp, false, &RunValidate},
    };
    return commands;
}

std::unique_ptr<Plugin> LoadWithSettings(const std::string& path, const PluginSettings& settings,
                                         double defaultRate) {
    LoadOptions options;
    // A rate from the command line wins; otherwise the caller's default is used.
    options.sampleRate = settings.sampleRate.value_or(defaultRate);
    options.blockSize = settings.blockSize;
    auto plugin = LoadPlugin(path, options);
    // Program and parameter settings are applied only after the plug-in has been loaded at its
    // rate and block size.
    ApplySettings(*plugin, settings.program, settings.assignments);
    return plugin;
}

}  // namespace vhost
