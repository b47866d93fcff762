// `quorvex-host info` for a CLAP plug-in: the descriptor, ports, layouts,
// editor, parameters with their ranges and flags, and programs.
#include <cstdio>
#include <sstream>

#include "host/clap/ClapInstance.h"

namespace vhost {

namespace {

// Null or empty text prints as "-", so every line of the listing has a value. A descriptor with no
// vendor, for example, shows "vendor: -".
std::string Text(const char* text) {
    return text && *text ? text : "-";
}

// "%.6g" keeps six significant digits and drops trailing zeros: 0.5 prints as "0.5", 20000 as
// "20000", 0.0000001 as "1e-07".
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Known flags are named in table order and joined with ", "; bits not in the table are ignored. No
// known flag gives "-".
std::string ParamFlagNames(std::uint32_t flags) {
    static const struct {
        std::uint32_t flag;
        const char* name;
    } kNames[] = {
        {vexil::clap::CLAP_PARAM_IS_STEPPED, "stepped"},
        {vexil::clap::CLAP_PARAM_IS_ENUM, "enum"},
        {vexil::clap::CLAP_PARAM_IS_PERIODIC, "periodic"},
        {vexil::clap::CLAP_PARAM_IS_HIDDEN, "hidden"},
        {vexil::clap::CLAP_PARAM_IS_READONLY, "read-only"},
        {vexil::clap::CLAP_PARAM_IS_BYPASS, "bypass"},
        {vexil::clap::CLAP_PARAM_IS_AUTOMATABLE, "automatable"},
        {vexil::clap::CLAP_PARAM_IS_MODULATABLE, "modulatable"},
        {vexil::clap::CLAP_PARAM_REQUIRES_PROCESS, "requires process"},
    };
    std::string text;
    for (const auto& n : kNames)
        if (flags & n.flag) text += (text.empty() ? "" : ", ") + std::string(n.name);
    return text.empty() ? "-" : text;
}

void DescribePorts(std::ostringstream& out, ClapInstance& plugin, bool input) {
    const auto& ports = plugin.Ports(input);
    // The bool acts as a factor: an input listing gives NumInputs() * 1 + NumOutputs() * 0, and an
    // output listing gives the reverse.
    out << (input ? "inputs:       " : "outputs:      ")
        << plugin.NumInputs() * input + plugin.NumOutputs() * !input << " channels in "
        << ports.size() << " port" << (ports.size() == 1 ? "" : "s") << '\n';
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const auto& p = ports[i];
        out << "  " << i << "  \"" << p.name << "\" (" << p.channel_count << " channel"
            << (p.channel_count == 1 ? "" : "s") << ", " << Text(p.port_type)
            << ((p.flags & vexil::clap::CLAP_AUDIO_PORT_IS_MAIN) ? ", main" : "")
            << ((p.flags & vexil::clap::CLAP_AUDIO_PORT_SUPPORTS_64BITS) ? ", 64-bit" : "")
            << ")\n";
    }
}

}  // namespace

std::string ClapInstance::Describe() {
    std::ostringstream out;
    // Load requires the descriptor to have an id and a name, so those two are printed directly,
    // while other fields may be null and go through Text.
    const vexil::clap::clap_plugin_descriptor_t& d = *desc_;
    out << "file:         " << path_ << '\n';
    out << "format:       CLAP " << d.clap_version.major << '.' << d.clap_version.minor << '.'
        << d.clap_version.revision << '\n';
    out << "id:           " << d.id << '\n';
    out << "name:         " << d.name << '\n';
    out << "vendor:       " << Text(d.vendor) << '\n';
    out << "version:      " << Text(d.version) << '\n';
    out << "url:          " << Text(d.url) << '\n';
    out << "description:  " << Text(d.description) << '\n';
    std::string features;
    for (const char* const* f = d.features; f && *f; ++f)
        features += (features.empty() ? "" : ", ") + std::string(*f);
    out << "features:     " << (features.empty() ? "-" : features) << '\n';
    if (const auto* latency =
            Ext<vexil::clap::clap_plugin_latency_t>(vexil::clap::CLAP_EXT_LATENCY)) {
        // Latency is read with the plug-in activated. Suspend afterwards leaves it inactive,
        // whatever state it was in before.
        Resume();
        out << "latency:      " << latency->get(plugin_) << " samples\n";
        Suspend();
    }
    if (auto extent = EditorExtent())
        out << "editor:       " << extent->first << " x " << extent->second << '\n';
    // EditorExtent creates the gui to read its size; closing it again leaves no editor behind
    // after describing.
    CloseEditor();
    DescribePorts(out, *this, true);
    DescribePorts(out, *this, false);
    if (const auto* configs = Ext<vexil::clap::clap_plugin_audio_ports_config_t>(
            vexil::clap::CLAP_EXT_AUDIO_PORTS_CONFIG)) {
        const std::uint32_t count = configs->count(plugin_);
        out << "layouts:      " << count << '\n';
        for (std::uint32_t i = 0; i < count; ++i) {
            vexil::clap::clap_audio_ports_config_t c{};
            // A layout the plug-in fails to return is skipped, so fewer lines can follow than the
            // count announces.
            if (!configs->get(plugin_, i, &c)) continue;
            // The plug-in fills a fixed buffer, so its last byte is forced to a terminator before
            // printing.
            c.name[vexil::clap::CLAP_NAME_SIZE - 1] = '\0';
            out << "  " << c.id << "  \"" << c.name << "\" (" << c.main_input_channel_count
                << " in, " << c.main_output_channel_count << " out)\n";
        }
    }
    out << "parameters:   " << NumParams() << '\n';
    for (int i = 0; i < NumParams(); ++i) {
        const vexil::clap::clap_param_info_t& info = params_[static_cast<std::size_t>(i)];
        out << "  " << info.id << "  " << info.name << " = " << ParamDisplay(i)
            << "  (v:" << Number(PlainValue(i)) << " in " << Number(info.min_value) << ".."
            << Number(info.max_value) << ", default " << Number(info.default_value) << "; "
            << ParamFlagNames(info.flags) << ")\n";
    }
    // Program() first takes any program the plug-in reported loading itself, so the current index
    // shown is up to date.
    out << "programs:     " << NumPrograms() << " (current " << Program() << ")\n";
    for (int i = 0; i < NumPrograms(); ++i)
        out << "  " << i << "  " << ProgramNameIndexed(i) << '\n';
    return out.str();
}

}  // namespace vhost
