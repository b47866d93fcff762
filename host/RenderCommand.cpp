/*
 * Implements the render command. It parses the command's options into RenderOptions, reads the
 * input audio, loads the plug-in at the file's sample rate, resolves each automation entry against
 * that plug-in, renders and writes the result. The help text lists the options this command adds
 * to the shared plug-in settings rules. Automation is parsed only after loading, because parameter
 * names and values are resolved through the plug-in.
 */
#include <cstdlib>
#include <iostream>

#include "host/AudioFile.h"
#include "host/HostCommands.h"
#include "host/ParamSettings.h"
#include "host/Plugin.h"
#include "host/Render.h"

namespace vhost {

const char* const kRenderOptionsHelp =
    "  --double             process with 64-bit samples\n"
    "  --accumulate         use the accumulating 32-bit call (into silence)\n"
    "                       (default: 32-bit replacing)\n"
    "  --tempo BPM          host tempo (default 120)\n"
    "  --tempo-ramp BPM     the tempo moves from --tempo at the first frame to BPM\n"
    "                       at the last, set anew at each block's start\n"
    "  --timesig N/D        host time signature (default 4/4)\n"
    "  --automate PARAM=VALUE@FRAME\n"
    "                       change a parameter at that frame of the input (from 0),\n"
    "                       exactly there; VALUE as for --set; repeatable\n"
    "The output has one channel per plug-in output, as many frames as the input,\n"
    "and the sample rate used. A mono file feeds the first two inputs; inputs\n"
    "beyond the file's channels get silence. No resampling is done.\n";

namespace {

void ParseTimeSignature(const std::string& text, TransportSettings& transport) {
    size_t slash = text.find('/');
    if (slash == std::string::npos) throw UsageError("bad value '" + text + "' for --timesig");
    // Each side of the slash goes through ParseCount with a ceiling of 64, and the denominator
    // must then also be a power of two.
    int numerator = ParseCount("timesig", text.substr(0, slash), 64);
    int denominator = ParseCount("timesig", text.substr(slash + 1), 64);
    // d & (d - 1) is zero only for powers of two: 8 & 7 = 0 passes, while 6 & 5 = 4 is refused.
    if ((denominator & (denominator - 1)) != 0)
        throw UsageError("bad value '" + text + "' for --timesig (denominator 1, 2, 4 .. 64)");
    transport.timeSigNumerator = numerator;
    transport.timeSigDenominator = denominator;
}

// "PARAM=VALUE@FRAME" resolved against the loaded plug-in.
ParamChange ParseAutomation(Plugin& plugin, const std::string& text, size_t frames) {
    // The last '@' separates the frame, so the assignment before it may itself contain '@'.
    const size_t at = text.rfind('@');
    if (at == std::string::npos)
        throw UsageError("bad value '" + text + "' for --automate (PARAM=VALUE@FRAME)");
    const std::string frameText = text.substr(at + 1);
    // Only digits are allowed, at most ten of them, so std::stoull never sees a sign or a blank,
    // and the value stays inside its range.
    if (frameText.empty() || frameText.find_first_not_of("0123456789") != std::string::npos ||
        frameText.size() > 10)
        throw UsageError("bad frame '" + frameText + "' for --automate (a count from 0)");
    const unsigned long long frame = std::stoull(frameText);
    // The frame must lie inside the input; a frame equal to the frame count is refused.
    if (frame >= frames)
        throw UsageError("--automate at frame " + frameText + ": the input has only " +
                         std::to_string(frames) + " frames");
    ParamAssignment assignment = ParseAssignment(text.substr(0, at));
    const int index = FindParameter(plugin, assignment.target);
    // The frame is already below the input's frame count, and it is narrowed to the 32 bits that
    // ParamChange holds.
    return {static_cast<std::uint32_t>(frame), index,
            ResolveParamValue(plugin, index, assignment.value)};
}

}  // namespace

int RunRender(const std::vector<std::string>& args) {
    std::vector<OptionRule> rules = PluginSettingsRules();
    rules.insert(rules.end(), {{"double", false},
                               {"accumulate", false},
                               {"tempo", true},
                               {"tempo-ramp", true},
                               {"timesig", true},
                               {"automate", true}});
    ParsedArgs parsed = ParseArgs(args, rules);
    // The positionals are, in order, the plug-in, the input file and the output file.
    if (parsed.positional.size() != 3)
        throw UsageError("render takes a plug-in, an input file and an output file");
    PluginSettings settings = ReadPluginSettings(parsed);
    RenderOptions options;
    // Both are flags without values. The two non-default forms conflict, and with neither given
    // the default 32-bit replacing form stays.
    if (parsed.Has("double") && parsed.Has("accumulate"))
        throw UsageError("--double and --accumulate exclude each other");
    if (parsed.Has("double")) options.form = ProcessForm::Double;
    if (parsed.Has("accumulate")) options.form = ProcessForm::Accumulating;
    // Last() takes the final occurrence, so a repeated --tempo keeps its last value; both the
    // tempo and the ramp target are capped at 999.
    if (auto tempo = parsed.Last("tempo"))
        options.transport.tempo = ParsePositive("tempo", *tempo, 999.0);
    if (auto ramp = parsed.Last("tempo-ramp"))
        options.tempoRampTo = ParsePositive("tempo-ramp", *ramp, 999.0);
    if (auto sig = parsed.Last("timesig")) ParseTimeSignature(*sig, options.transport);

    // Read the audio before loading: a bad file should not cost a plug-in load.
    AudioBuffer input = ReadAudioFile(parsed.positional[1]);
    // The plug-in runs at the input's sample rate, and no resampling happens.
    auto plugin = LoadWithSettings(parsed.positional[0], settings, input.sampleRate);
    // Every --automate occurrence is kept, in the order given.
    for (const std::string& text : parsed.All("automate"))
        options.automation.push_back(ParseAutomation(*plugin, text, input.Frames()));
    AudioBuffer output = Render(*plugin, input, options);
    WriteAudioFile(parsed.positional[2], output);
    std::cout << "rendered " << output.Frames() << " frames, " << input.Channels() << " -> "
              << output.Channels() << " channels at " << output.sampleRate << " Hz\n";
    return 0;
}

}  // namespace vhost
