/*
 * Turns a product instance into an LV2 Turtle bundle. Describe reads parameters, readouts and
 * factory programs into a Bundle and gives each port a unique lowercase symbol. WriteBundle then
 * numbers the ports through PortLayout and writes manifest.ttl, the plug-in file and one file per
 * preset. Describe needs two instances: fresh keeps its defaults untouched, while programs is
 * changed by recalling each program in turn. Small helpers escape text, format numbers and map
 * labels to units.
 */
#include "framework/lv2/ttlgen/TtlWriter.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "framework/core/PluginPort.h"
#include "framework/core/VexilBase.h"
#include "framework/lv2/Lv2Layout.h"

namespace vexil::lv2 {

namespace {

// Written at the head of every file, so each file parses on its own.
const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A Turtle string literal.
// A URI as Turtle writes it.
std::string Bracketed(const std::string& uri) {
    // The URI is inserted as it is, without escaping.
    std::string out = "<";
    out += uri;
    out += '>';
    return out;
}

// Escapes quotes and backslashes and writes newline as \n. Other control characters are dropped,
// while bytes from 0x80 up pass through. Example: Gain "A", a tab, then B becomes "Gain \"A\"B".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            out += c;
        }
    }
    return out + "\"";
}

// The label must match exactly and is case-sensitive; an unknown label gives an empty unit, and
// then no units:unit line is written.
std::string UnitFor(const char* label) {
    static const struct {
        const char* label;
        const char* unit;
    } kUnits[] = {{"Hz", "hz"}, {"kHz", "khz"}, {"dB", "db"},      {"ms", "ms"},
                  {"s", "s"},   {"%", "pc"},    {"cents", "cent"}, {"semitones", "semitone12TET"}};
    for (const auto& u : kUnits)
        if (std::strcmp(label, u.label) == 0) return u.unit;
    return {};
}

// MultiEffect, and any kind not listed, falls back to the modulator class.
const char* ClassFor(EffectKind kind) {
    switch (kind) {
        case EffectKind::Phaser:
            return "lv2:PhaserPlugin";
        case EffectKind::Chorus:
            return "lv2:ChorusPlugin";
        case EffectKind::Distortion:
            return "lv2:DistortionPlugin";
        case EffectKind::Utility:
            return "lv2:UtilityPlugin";
        case EffectKind::MultiEffect:
            break;
    }
    return "lv2:ModulatorPlugin";
}

// Numbered from 1 with two digits: index 0 gives preset-01.ttl, index 11 gives preset-12.ttl. The
// manifest and the preset writer both call this, so seeAlso names the file that is actually
// written.
std::string PresetFile(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "preset-%02d.ttl", index + 1);
    return name;
}

// The stream state after close covers open, write and close failures; trunc means an older, longer
// file leaves no tail.
bool WriteFile(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Writes one port node with no separator; the caller puts " ,\n" between ports and the final " .".
void AudioPort(std::ostream& o, int index, const char* direction, const char* symbol,
               const char* name, bool sideChain) {
    o << "    [\n        a lv2:AudioPort , lv2:" << direction << " ;\n"
      << "        lv2:index " << index << " ;\n        lv2:symbol " << Quoted(symbol) << " ;\n"
      << "        lv2:name " << Quoted(name) << " ;\n";
    if (sideChain) o << "        lv2:portProperty lv2:isSideChain , lv2:connectionOptional ;\n";
    o << "    ]";
}

}  // namespace

// Uses fixed notation, never exponents, and appends ".0" to whole numbers so the literal reads as
// a decimal: 3 gives "3.0", -0.0 gives "0.0", infinity gives "0.0", 0.25 stays "0.25".
std::string Decimal(double v) {
    if (!std::isfinite(v)) v = 0.0;
    if (v == 0.0) v = 0.0;  // no negative zero
    char text[512];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    std::string s(text, r.ec == std::errc() ? r.ptr : text);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

// Lowercases letters and digits, collapses each run of other characters into one underscore and
// strips trailing underscores; an empty result or one starting with a digit gets "p_" in front.
// Example: "Mix (Wet/Dry)" gives mix_wet_dry, "2nd Stage" gives p_2nd_stage, and "" gives p_.
std::string SymbolFrom(const std::string& name) {
    std::string s;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            s += static_cast<char>(std::tolower(u));
        else if (!s.empty() && s.back() != '_')
            s += '_';
    }
    while (!s.empty() && s.back() == '_') s.pop_back();
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) s = "p_" + s;
    return s;
}

Bundle Describe(VexilBase& fresh, VexilBase& programs) {
    Bundle bundle{&fresh.Info(), {}, {}, {}};
    // The symbols of the fixed audio and atom ports are reserved, so no parameter or readout can
    // take them.
    std::set<std::string> taken = {"in_l", "in_r", "out_l", "out_r", "sc_l", "sc_r", "control"};
    for (int i = 0; i < fresh.NParams(); ++i) {
        const IParameter* p = fresh.Param(i);
        ControlPort c;
        std::string symbol = SymbolFrom(p->Name());
        // Duplicates get _2, _3 and so on: two parameters named Rate become rate and rate_2.
        for (int n = 2; taken.count(symbol); ++n)
            symbol = SymbolFrom(p->Name()) + "_" + std::to_string(n);
        taken.insert(symbol);
        c.symbol = symbol;
        // An empty name falls back to the symbol.
        c.name = p->Name()[0] ? p->Name() : symbol;
        // Defaults come from fresh, which has had no program recalled.
        c.defaultValue = p->Value();
        c.minimum = p->Minimum();
        c.maximum = p->Maximum();
        // Toggles and integer kinds get no unit; Choice is written as an integer port.
        switch (p->Kind()) {
            case ParamKind::Toggle:
                c.toggled = true;
                break;
            case ParamKind::Integer:
                c.integer = true;
                break;
            case ParamKind::Choice:
                c.integer = true;
                break;
            default:
                c.unit = UnitFor(p->Label());
                break;
        }
        if (c.integer) {
            // Every integer in the truncated range is asked for a label, and values without text
            // get no scale point. Example: Choice 0..2 labelled "Off", "", "On" gives points 0 and
            // 2. A Choice becomes an enumeration only when at least one point exists.
            for (int v = TruncToInt(c.minimum); v <= TruncToInt(c.maximum); ++v) {
                const char* text = p->ValueTextFor(v);
                if (text && text[0]) c.scalePoints.push_back({static_cast<double>(v), text});
            }
            c.enumeration = p->Kind() == ParamKind::Choice && !c.scalePoints.empty();
        }
        bundle.controls.push_back(c);
    }
    // After the parameters, so that their symbols never move.
    const ReadoutSet& readouts = fresh.Readouts();
    // Readout symbols go through the same de-duplication, against the same taken set as the
    // parameters.
    for (int i = 0; i < readouts.Count(); ++i) {
        const ReadoutInfo* r = readouts.Info(i);
        std::string symbol = SymbolFrom(r->symbol);
        for (int n = 2; taken.count(symbol); ++n)
            symbol = SymbolFrom(r->symbol) + "_" + std::to_string(n);
        taken.insert(symbol);
        bundle.outputs.push_back({symbol, r->name[0] ? r->name : symbol, r->minimum, r->maximum});
    }
    for (int i = 0; i < programs.NPresets(); ++i) {
        // Programs not set up, or whose recall fails, are skipped. Each preset keeps its own
        // index, so preset file names and URIs can have gaps.
        if (!programs.PresetInitialized(i) || !PluginPort(programs).RecallProgram(i)) continue;
        Preset preset{i, programs.PresetName(i), {}};
        // Each recall changes programs, so these are that program's values, in the same order as
        // bundle.controls.
        for (int k = 0; k < programs.NParams(); ++k)
            preset.values.push_back(programs.Param(k)->Value());
        bundle.presets.push_back(preset);
    }
    return bundle;
}

bool WriteBundle(const Bundle& bundle, const std::string& dir, const std::string& binary,
                 const std::string& pluginTtl, std::string& error) {
    const ProductInfo& info = *bundle.info;
    const std::string uri = Bracketed(PluginUri(info));
    // Every port index written below comes from this layout, built from the info and the number of
    // readouts.
    const PortLayout layout = LayoutOf(info, static_cast<int>(bundle.outputs.size()));

    std::ostringstream manifest;
    // The manifest names the binary and points to the plug-in file for the full description; the
    // UI uses the same binary.
    manifest << kPrefixes << uri << "\n    a lv2:Plugin ;\n    lv2:binary <" << binary
             << "> ;\n    rdfs:seeAlso <" << pluginTtl << "> .\n";
    const std::string uiUri = Bracketed(UiUri(info));
    manifest << "\n"
             << uiUri << "\n    a ui:X11UI ;\n    ui:binary <" << binary
             << "> ;\n    rdfs:seeAlso <" << pluginTtl << "> .\n";
    for (const Preset& p : bundle.presets) {
        manifest << "\n<" << PresetUri(info, p.index) << ">\n    a pset:Preset ;\n"
                 << "    lv2:appliesTo " << uri << " ;\n    rdfs:label " << Quoted(p.label)
                 << " ;\n    rdfs:seeAlso <" << PresetFile(p.index) << "> .\n";
    }
    if (!WriteFile(dir + "/manifest.ttl", manifest.str(), error)) return false;

    std::ostringstream o;
    // The version is read a byte at a time: 0x010203 gives minor 2 and micro 3, and higher bits
    // are not written.
    const int minor = (info.version >> 8) & 0xFF;
    const int micro = info.version & 0xFF;
    o << kPrefixes << uri << "\n    a lv2:Plugin , " << ClassFor(info.kind) << " , doap:Project ;\n"
      << "    doap:name " << Quoted(info.name) << " ;\n"
      << "    rdfs:comment " << Quoted(info.description) << " ;\n"
      << "    doap:maintainer [\n        foaf:name " << Quoted(info.vendor) << " ;\n"
      << "        foaf:homepage <" << info.url << "> ;\n"
      << "        foaf:mbox <mailto:" << info.email << ">\n    ] ;\n"
      << "    lv2:minorVersion " << minor << " ;\n"
      << "    lv2:microVersion " << micro << " ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable , opts:options , urid:map ;\n"
      << "    lv2:extensionData state:interface ;\n"
      << "    ui:ui " << uiUri << " ;\n"
      << "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
      << "    lv2:port\n";
    AudioPort(o, PortLayout::kAudioIn, "InputPort", "in_l", "Left in", false);
    o << " ,\n";
    AudioPort(o, PortLayout::kAudioIn + 1, "InputPort", "in_r", "Right in", false);
    o << " ,\n";
    AudioPort(o, PortLayout::kAudioOut, "OutputPort", "out_l", "Left out", false);
    o << " ,\n";
    AudioPort(o, PortLayout::kAudioOut + 1, "OutputPort", "out_r", "Right out", false);
    // Side-chain ports appear only when the layout gives them a non-negative index, and they are
    // marked optional.
    if (layout.sideChain >= 0) {
        o << " ,\n";
        AudioPort(o, layout.sideChain, "InputPort", "sc_l", "Side chain left", true);
        o << " ,\n";
        AudioPort(o, layout.sideChain + 1, "InputPort", "sc_r", "Side chain right", true);
    }
    o << " ,\n    [\n        a atom:AtomPort , lv2:InputPort ;\n"
      << "        atom:bufferType atom:Sequence ;\n        atom:supports time:Position ;\n"
      << "        lv2:designation lv2:control ;\n"
      << "        lv2:portProperty lv2:connectionOptional ;\n"
      << "        lv2:index " << layout.atomIn << " ;\n        lv2:symbol \"control\" ;\n"
      << "        lv2:name \"Transport\" ;\n    ]";
    // Control i is port firstParam + i, the same order as the preset values.
    for (std::size_t i = 0; i < bundle.controls.size(); ++i) {
        const ControlPort& c = bundle.controls[i];
        o << " ,\n    [\n        a lv2:ControlPort , lv2:InputPort ;\n"
          << "        lv2:index " << layout.firstParam + static_cast<int>(i) << " ;\n"
          << "        lv2:symbol " << Quoted(c.symbol) << " ;\n"
          << "        lv2:name " << Quoted(c.name) << " ;\n"
          << "        lv2:default " << Decimal(c.defaultValue) << " ;\n"
          << "        lv2:minimum " << Decimal(c.minimum) << " ;\n"
          << "        lv2:maximum " << Decimal(c.maximum) << " ;\n";
        if (c.toggled) o << "        lv2:portProperty lv2:toggled ;\n";
        if (c.integer && c.enumeration)
            o << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
        else if (c.integer)
            o << "        lv2:portProperty lv2:integer ;\n";
        if (!c.unit.empty()) o << "        units:unit units:" << c.unit << " ;\n";
        // All points go under one lv2:scalePoint as a comma-separated list, with the closing
        // semicolon only after the last.
        for (std::size_t k = 0; k < c.scalePoints.size(); ++k) {
            o << (k == 0 ? "        lv2:scalePoint " : " ,\n            ") << "[ rdfs:label "
              << Quoted(c.scalePoints[k].label) << " ; rdf:value "
              << Decimal(c.scalePoints[k].value) << " ]";
            if (k + 1 == c.scalePoints.size()) o << " ;\n";
        }
        o << "    ]";
    }
    // Readouts become output control ports at FirstReadout() + i, with their minimum as the
    // default.
    for (std::size_t i = 0; i < bundle.outputs.size(); ++i) {
        const OutputPort& r = bundle.outputs[i];
        o << " ,\n    [\n        a lv2:ControlPort , lv2:OutputPort ;\n"
          << "        lv2:index " << layout.FirstReadout() + static_cast<int>(i) << " ;\n"
          << "        lv2:symbol " << Quoted(r.symbol) << " ;\n"
          << "        lv2:name " << Quoted(r.name) << " ;\n"
          << "        lv2:default " << Decimal(r.minimum) << " ;\n"
          << "        lv2:minimum " << Decimal(r.minimum) << " ;\n"
          << "        lv2:maximum " << Decimal(r.maximum) << " ;\n"
          << "        lv2:portProperty lv2:connectionOptional ;\n    ]";
    }
    // Instance access and ui:parent are required here, matching Create, which returns null without
    // either.
    o << " .\n\n"
      << uiUri << "\n    a ui:X11UI ;\n"
      << "    lv2:requiredFeature ui:parent , ui:idleInterface ,\n"
      << "        <http://lv2plug.in/ns/ext/instance-access> ;\n"
      << "    lv2:optionalFeature ui:resize , ui:noUserResize , ui:touch , opts:options ,\n"
      << "        urid:map ;\n"
      << "    opts:supportedOption ui:scaleFactor ;\n"
      << "    lv2:extensionData ui:idleInterface , opts:interface .\n";
    if (!WriteFile(dir + "/" + pluginTtl, o.str(), error)) return false;

    for (const Preset& p : bundle.presets) {
        std::ostringstream s;
        s << kPrefixes << "<" << PresetUri(info, p.index) << ">\n    a pset:Preset ;\n"
          << "    lv2:appliesTo " << uri << " ;\n    rdfs:label " << Quoted(p.label) << " ;\n"
          << "    lv2:port";
        // Values are paired with controls by position; only the common length is written.
        for (std::size_t i = 0; i < p.values.size() && i < bundle.controls.size(); ++i)
            s << (i == 0 ? " [\n" : " , [\n") << "        lv2:symbol "
              << Quoted(bundle.controls[i].symbol) << " ;\n        pset:value "
              << Decimal(p.values[i]) << "\n    ]";
        s << " .\n";
        // Any write failure stops at once with the message in error, leaving the files already
        // written in place.
        if (!WriteFile(dir + "/" + PresetFile(p.index), s.str(), error)) return false;
    }
    return true;
}

}  // namespace vexil::lv2
