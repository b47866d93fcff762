/*
 * Parses command-line arguments against a table of option rules and reads the options shared by
 * the plug-in commands. ParseArgs splits the arguments into positional words and (name, value)
 * pairs kept in command-line order. Has, Last and All each scan those pairs. ReadPluginSettings
 * builds the plug-in settings from them, checking the form of every --set and the range of --rate
 * and --block. Any malformed input throws UsageError.
 */
#include "host/CommandLine.h"

#include <cmath>
#include <cstdlib>

#include "host/ParamSettings.h"

namespace vhost {

bool ParsedArgs::Has(const std::string& name) const {
    for (const auto& o : options)
        if (o.first == name) return true;
    return false;
}

// A later occurrence overrides an earlier one: --rate 44100 --rate 48000 gives 48000.
std::optional<std::string> ParsedArgs::Last(const std::string& name) const {
    std::optional<std::string> value;
    for (const auto& o : options)
        if (o.first == name) value = o.second;
    return value;
}

std::vector<std::string> ParsedArgs::All(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& o : options)
        if (o.first == name) values.push_back(o.second);
    return values;
}

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionRule>& rules) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An argument shorter than three characters, or one that does not start with "--", is
        // positional. "--" ends the options, so a later "--x" is positional, and any further "--"
        // is dropped as well.
        if (optionsEnded || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            parsed.positional.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> value;
        // The split is at the first '=': --set=Gain=-6 gives the name "set" and the value
        // "Gain=-6".
        if (size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        const OptionRule* rule = nullptr;
        // If a name appears twice in the rules, the later rule wins.
        for (const OptionRule& s : rules)
            if (name == s.name) rule = &s;
        if (!rule) throw UsageError("unknown option --" + name);
        if (rule->takesValue) {
            if (!value) {
                if (i + 1 >= args.size()) throw UsageError("option --" + name + " needs a value");
                // The next argument is taken as the value even when it starts with "--": --program
                // --set gives the program "--set".
                value = args[++i];
            }
        } else if (value) {
            throw UsageError("option --" + name + " takes no value");
        }
        // An option that takes no value is stored with an empty string.
        parsed.options.emplace_back(name, value.value_or(""));
    }
    return parsed;
}

double ParsePositive(const std::string& option, const std::string& text, double max) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // Trailing text such as "12x", NaN, infinity, zero, negatives and anything above max are all
    // rejected.
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v <= 0.0 || v > max)
        throw UsageError("bad value '" + text + "' for --" + option);
    return v;
}

int ParseCount(const std::string& option, const std::string& text, int max) {
    const char* begin = text.c_str();
    char* end = nullptr;
    long v = std::strtol(begin, &end, 10);
    // A number out of long's range comes back clamped by strtol and then fails the bounds check.
    // For --block, "0" is rejected and "65536" is accepted.
    if (text.empty() || *end != '\0' || v < 1 || v > max)
        throw UsageError("bad value '" + text + "' for --" + option + " (1.." +
                         std::to_string(max) + ")");
    return static_cast<int>(v);
}

std::vector<OptionRule> PluginSettingsRules() {
    // The second field says whether the option takes a value.
    return {{"program", true}, {"set", true}, {"rate", true}, {"block", true}};
}

PluginSettings ReadPluginSettings(const ParsedArgs& args) {
    PluginSettings settings;
    settings.program = args.Last("program");
    settings.assignments = args.All("set");
    // The form NAME=VALUE is the command line's business; names and values
    // are checked against the plug-in once it is loaded.
    for (const std::string& a : settings.assignments) {
        try {
            // Only the NAME=VALUE form is checked here and the result is discarded. Its HostError
            // is rethrown as UsageError so that it reports as a usage mistake.
            ParseAssignment(a);
        } catch (const HostError& e) {
            throw UsageError(e.what());
        }
    }
    // The sample rate must be above 0 and at most 1e6 Hz; the block size must be from 1 to 65536.
    if (auto rate = args.Last("rate")) settings.sampleRate = ParsePositive("rate", *rate, 1e6);
    if (auto block = args.Last("block")) settings.blockSize = ParseCount("block", *block, 1 << 16);
    return settings;
}

const char* const kPluginSettingsHelp =
    "  --program N|NAME     load a program by index or by name (case-insensitive)\n"
    "  --set PARAM=VALUE    set a parameter after the program; repeatable.\n"
    "                       PARAM is a parameter index or name (case-insensitive).\n"
    "                       VALUE is a plain value in the units the plug-in shows,\n"
    "                       e.g. --set Gain=-6 for -6 dB (the label may follow:\n"
    "                       Gain=-6dB), one of its value texts (--set Mode=Sine),\n"
    "                       or a normalized position 0..1 written n:0.25.\n"
    "                       A plain value is set as it is where the format has\n"
    "                       plain values (CLAP, LV2; VST 3 through the plug-in's\n"
    "                       own conversion). In VST 2 it is found by reading the\n"
    "                       parameter's display across its range and bisecting\n"
    "                       for the stretch that shows the value; its middle is\n"
    "                       used. A value between two steps takes the nearer step.\n"
    "  --rate HZ            sample rate (default: the input file's, else 44100)\n"
    "  --block N            block size announced to the plug-in (default 512)\n";

}  // namespace vhost
