/*
 * Turns a loaded plug-in's record and query answers into a multi-line report: one "label: value"
 * line per property, then indented lists of pins, parameters and programs. Every value is read
 * live from the PluginInstance, through its dispatcher and its record fields. Building the report
 * therefore calls into the plug-in many times, reading each parameter and each program by index.
 */
#include "host/vst2/PluginInfo.h"

#include <cstdio>
#include <sstream>

#include "host/vst2/PluginInstance.h"

namespace vhost {

namespace {

// Uppercase hex with no padding, e.g. 255 gives "0xFF". Sixteen bytes hold any 32-bit value with
// its prefix and terminator.
std::string Hex(unsigned v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// Names only the three pin flags listed here, separated by commas; any other bits are dropped. A
// value with none of the three bits gives "-".
std::string PinFlagNames(vexil::vst2::VstInt32 flags) {
    std::string text;
    auto add = [&](const char* name) { text += (text.empty() ? "" : ", ") + std::string(name); };
    if (flags & vexil::vst2::kVstPinIsActive) add("active");
    if (flags & vexil::vst2::kVstPinIsStereo) add("stereo");
    if (flags & vexil::vst2::kVstPinUseSpeaker) add("speaker");
    return text.empty() ? "-" : text;
}

// Writes one header line with the count, then one line per pin. A pin whose properties query
// answers zero shows "(no properties)" instead of a label.
void DescribePins(std::ostringstream& out, PluginInstance& plugin, bool input) {
    const int count = input ? plugin.NumInputs() : plugin.NumOutputs();
    out << (input ? "inputs:       " : "outputs:      ") << count << '\n';
    for (int i = 0; i < count; ++i) {
        auto pin = plugin.PinProperties(input, i);
        out << "  " << i << "  ";
        if (pin)
            out << '"' << pin->label << "\" (" << PinFlagNames(pin->flags) << ")\n";
        else
            out << "(no properties)\n";
    }
}

}  // namespace

// The mask of all named flags is built while they are listed. Any bits outside that mask are then
// shown once, as a single hex value. An unnamed bit on its own gives "other 0x..." with no leading
// comma, and zero flags give an empty string.
std::string FlagNames(int flags) {
    static const struct {
        int flag;
        const char* name;
    } kNames[] = {
        {vexil::vst2::effFlagsHasEditor, "editor"},
        {vexil::vst2::effFlagsCanMono, "mono"},
        {vexil::vst2::effFlagsCanReplacing, "replacing"},
        {vexil::vst2::effFlagsProgramChunks, "chunks"},
        {vexil::vst2::effFlagsIsSynth, "synth"},
        {vexil::vst2::effFlagsNoSoundInStop, "no sound in stop"},
        {vexil::vst2::effFlagsCanDoubleReplacing, "double replacing"},
    };
    std::string text;
    int known = 0;
    for (const auto& n : kNames) {
        known |= n.flag;
        if (flags & n.flag) text += (text.empty() ? "" : ", ") + std::string(n.name);
    }
    if (flags & ~known)
        text += (text.empty() ? "other " : ", other ") + Hex(static_cast<unsigned>(flags & ~known));
    return text;
}

std::string DescribePlugin(PluginInstance& plugin) {
    std::ostringstream out;
    out << "file:         " << plugin.Path() << '\n';
    out << "effect:       " << plugin.EffectName() << '\n';
    out << "vendor:       " << plugin.VendorName() << '\n';
    out << "product:      " << plugin.ProductName() << '\n';
    out << "version:      " << plugin.Version() << " (vendor version " << plugin.VendorVersion()
        << ")\n";
    out << "unique id:    " << FourCharText(plugin.UniqueId()) << " ("
        << Hex(static_cast<unsigned>(plugin.UniqueId())) << ")\n";
    out << "VST version:  " << plugin.Dispatch(vexil::vst2::effGetVstVersion) << '\n';
    out << "category:     " << plugin.Dispatch(vexil::vst2::effGetPlugCategory) << '\n';
    out << "flags:        " << Hex(static_cast<unsigned>(plugin.Flags())) << " ("
        << FlagNames(plugin.Flags()) << ")\n";
    out << "latency:      " << plugin.Effect()->initialDelay << " samples\n";
    // The size line appears only when the plug-in has an editor and answers effEditGetRect with a
    // rectangle.
    if (auto rect = plugin.EditorRect())
        out << "editor:       " << (rect->right - rect->left) << " x " << (rect->bottom - rect->top)
            << '\n';
    DescribePins(out, plugin, true);
    DescribePins(out, plugin, false);

    out << "parameters:   " << plugin.NumParams() << '\n';
    for (int i = 0; i < plugin.NumParams(); ++i) {
        std::string label = plugin.ParamLabel(i);
        char normalized[32];
        // %.6g keeps the normalized value short, e.g. 0.5 prints as 0.5 and one third as 0.333333.
        std::snprintf(normalized, sizeof normalized, "%.6g", plugin.GetParam(i));
        out << "  " << i << "  " << plugin.ParamName(i) << " = " << plugin.ParamDisplay(i)
            << (label.empty() ? "" : " " + label) << "  (n:" << normalized << ")\n";
    }
    // The current program comes from effGetProgram, and each listed name comes from the indexed
    // query. A plug-in that does not name programs by index gives empty names.
    out << "programs:     " << plugin.NumPrograms() << " (current " << plugin.Program() << ")\n";
    for (int i = 0; i < plugin.NumPrograms(); ++i)
        out << "  " << i << "  " << plugin.ProgramNameIndexed(i) << '\n';
    return out.str();
}

}  // namespace vhost
