/*
 * Implements the snapshot command. It loads a plug-in, lets it settle, optionally tells its editor
 * a scale, opens the editor in a real window, pumps it for a while and writes the window's pixels
 * as a PNG. The order matters: the private settings folder exists before loading, the editor's
 * size is read before an Xvfb is started for it, and the editor is closed before the file is
 * written.
 */
#include <iostream>
#include <memory>

#include "host/EditorHost.h"
#include "host/EditorScaleOption.h"
#include "host/HostCommands.h"
#include "host/Plugin.h"

#ifndef _WIN32
#include "host/EditorHostXvfb.h"
#endif

namespace vhost {

// The extern declaration gives this namespace-scope const external linkage, which a const would
// otherwise lack, so other files can refer to the text.
extern const char* const kSnapshotOptionsHelp;
const char* const kSnapshotOptionsHelp =
    "  --ticks N            editor timer ticks to wait before reading the window\n"
    "                       (55 ms each; default 4)\n"
    "  --scale S            the editor's scale, 1 to 3 (1.5 = 150 %), told to the\n"
    "                       plug-in through its format (CLAP set_scale, VST 3\n"
    "                       content scale, LV2 ui:scaleFactor). VST 2 has no such\n"
    "                       call: there S is given as the size the user chose.\n"
    "                       Either way the run reads a settings folder of its\n"
    "                       own: sizes you chose and remembered are set aside,\n"
    "                       and a size chosen in the editor is not kept.\n"
    "The editor is opened in a real window of its own size, as a host opens it,\n"
    "and the window's pixels are written as an RGB PNG. On Linux the window goes\n"
    "to $DISPLAY; when DISPLAY is not set a private Xvfb is started for the run.\n";

namespace {

// With the default of 4 ticks the editor is pumped for 4 * 55 + 60 = 280 ms.
constexpr int kTickMs = 55;
// Time for the window to be shown and the first full redraw to land.
constexpr int kSettleMs = 60;

}  // namespace

int RunSnapshot(const std::vector<std::string>& args) {
    std::vector<OptionRule> rules = PluginSettingsRules();
    rules.push_back({"ticks", true});
    rules.push_back({"scale", true});
    ParsedArgs parsed = ParseArgs(args, rules);
    if (parsed.positional.size() != 2)
        throw UsageError("snapshot takes a plug-in file and an output PNG file");
    PluginSettings settings = ReadPluginSettings(parsed);
    int ticks = 4;
    if (auto t = parsed.Last("ticks")) ticks = ParseCount("ticks", *t, 1000);
    const std::optional<double> scale = ReadScaleOption(parsed);

#ifndef _WIN32
    // Declared first so that it outlives the plug-in's own display connection.
    std::unique_ptr<PrivateXvfb> xvfb;
#endif
    // Before loading, and kept until the plug-in is gone.
    const auto privateSettings = SettingsForScale(scale, parsed.positional[0]);
    // A fixed 44100 Hz is used, since no audio passes through the plug-in.
    auto plugin = LoadWithSettings(parsed.positional[0], settings, 44100.0);
    plugin->SettleWithoutAudio();
    if (scale) TellEditorScale(*plugin, *scale, "snapshot");
    int width = 0, height = 0;
    // The editor's size is read before any Xvfb exists, because the Xvfb is started with it.
    EditorSize(*plugin, width, height);
#ifndef _WIN32
    // A server is started only when DISPLAY is unset, as the help text says; otherwise the pointer
    // stays empty.
    xvfb = XvfbUnlessDisplay(width, height, "snapshot", "");
#endif
    EditorPixels pixels;
    {
        auto editor = EditorHost::Open(*plugin);
        editor->Pump(ticks * kTickMs + kSettleMs);
        pixels = editor->Capture();
    }
    WritePng(parsed.positional[1], pixels);
    std::cout << "wrote " << pixels.width << " x " << pixels.height << " pixels to "
              << parsed.positional[1] << "\n";
    return 0;
}

}  // namespace vhost
