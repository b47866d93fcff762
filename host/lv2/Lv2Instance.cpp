/*
 * Loads an LV2 plug-in through lilv, found by URI on the LV2 path or by bundle folder, and sorts
 * its ports into audio inputs and outputs, input controls (the host's parameters), output controls
 * and at most one atom input for transport. Each control port is bound to its own slot in values_,
 * so every setter writes memory the plug-in reads on its next run. Presets come from the world in
 * URI-number order and are applied as lilv states. Process cuts a block wherever a parameter
 * change falls. A new sample rate or block size rebuilds the instance and carries the values over
 * through SaveState and LoadState.
 */
#include "host/lv2/Lv2Instance.h"

#include <dlfcn.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/units/units.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "host/HostError.h"
#include "host/lv2/Lv2Properties.h"

namespace vhost {

namespace {

// A node the caller frees.
struct Node {
    // Owns one lilv node and frees it once. Copying is deleted so no node is freed twice, and the
    // conversion lets a Node be passed directly to lilv calls.
    LilvNode* node;
    explicit Node(LilvNode* n) : node(n) {}
    ~Node() { lilv_node_free(node); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    operator const LilvNode*() const { return node; }
};

// A null node gives "", which keeps the string-building callers free of null checks.
std::string Text(const LilvNode* node) {
    return node ? lilv_node_as_string(node) : "";
}

// The number at the end of a preset URI ("/preset/12"), or -1.
long TrailingNumber(const std::string& uri) {
    // Steps back over trailing digits. For ".../preset/12" start stops at '1' and the result is
    // 12. For ".../init" start equals end and the result is -1.
    size_t end = uri.size(), start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(uri[start - 1]))) --start;
    return start < end ? std::strtol(uri.c_str() + start, nullptr, 10) : -1;
}

std::string Number(double v) {
    char text[64];
    // Uses six significant digits, so 44100 prints as "44100" and 0.1234567 as "0.123457".
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// The folder of the LV2 core bundle (core.lv2) on the LV2 path (LV2_PATH,
// else the usual folders), or "" when it is not installed. It names the plug-in
// classes, and a world that loads only one bundle would know none of them.
std::string CoreBundleFolder() {
    std::string path;
    if (const char* env = std::getenv("LV2_PATH"); env && *env) path = env;
    const char* home = std::getenv("HOME");
    // Searches LV2_PATH first, then ~/.lv2, then the system folders, in that order. When LV2_PATH
    // is unset the list starts at ~/.lv2.
    path += std::string(path.empty() ? "" : ":") + (home ? std::string(home) + "/.lv2:" : "") +
            "/usr/local/lib/lv2:/usr/lib/lv2:/usr/lib/x86_64-linux-gnu/lv2";
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        for (const char* name : {"/core.lv2/", "/lv2core.lv2/"}) {
            // The error_code form keeps an unreadable folder from throwing, and that folder is
            // simply skipped.
            std::error_code error;
            if (std::filesystem::is_regular_file(folder + name + "manifest.ttl", error))
                return folder + name;
        }
    }
    return {};
}

// Loads the core bundle unless the world knows the plug-in classes already
// (a world that loads one bundle, or an LV2 path without the core bundle,
// knows none, and every plug-in is of the class Plugin).
void LoadCoreBundle(LilvWorld* world) {
    // A world that has only the base Plugin class counts as knowing no classes. Specifications and
    // classes are reloaded after the bundle so that lilv sees the new class definitions.
    if (lilv_plugin_classes_size(lilv_world_get_plugin_classes(world)) > 1) return;
    const std::string core = CoreBundleFolder();
    if (core.empty()) return;
    Node bundle(lilv_new_file_uri(world, nullptr, core.c_str()));
    lilv_world_load_bundle(world, bundle);
    lilv_world_load_specifications(world);
    lilv_world_load_plugin_classes(world);
}

}  // namespace

// The id is uris_'s size after the push, so the first new URI gets 1 and the second gets 2; 0 is
// left for a null URI. A repeated URI returns the id it already has.
LV2_URID Lv2Instance::Map(const char* uri) {
    if (!uri) return 0;
    auto it = ids_.find(uri);
    if (it != ids_.end()) return it->second;
    uris_.push_back(uri);
    return ids_[uri] = static_cast<LV2_URID>(uris_.size());
}

std::unique_ptr<Lv2Instance> Lv2Instance::Load(const std::string& where,
                                               const LoadOptions& options) {
    std::unique_ptr<Lv2Instance> p(new Lv2Instance);
    p->path_ = where;
    p->sampleRate_ = options.sampleRate;
    p->blockSize_ = options.blockSize;
    p->world_ = lilv_world_new();
    LilvWorld* world = p->world_;
    // A "://" marks a plug-in URI, and anything else is treated as a bundle folder path.
    const bool byUri = where.find("://") != std::string::npos;
    if (byUri) {
        lilv_world_load_all(world);
        LoadCoreBundle(world);
        Node uri(lilv_new_uri(world, where.c_str()));
        p->plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        if (!p->plugin_) throw HostError(where + ": no LV2 plug-in with this URI on the LV2 path");
    } else {
        std::error_code error;
        const auto dir = std::filesystem::absolute(where, error);
        if (error || !std::filesystem::is_directory(dir))
            throw HostError(where + ": not an LV2 bundle folder");
        LoadCoreBundle(world);
        // The trailing slash makes the folder URI match the bundle URIs lilv gives its plug-ins in
        // the equality test below.
        std::string folder = dir.lexically_normal().string();
        if (folder.back() != '/') folder += '/';
        Node bundle(lilv_new_file_uri(world, nullptr, folder.c_str()));
        lilv_world_load_bundle(world, bundle);
        const LilvPlugins* all = lilv_world_get_all_plugins(world);
        // Only the first plug-in whose bundle is this folder is used.
        LILV_FOREACH(plugins, i, all) {
            const LilvPlugin* plugin = lilv_plugins_get(all, i);
            if (lilv_node_equals(lilv_plugin_get_bundle_uri(plugin), bundle)) {
                p->plugin_ = plugin;
                break;
            }
        }
        if (!p->plugin_) throw HostError(where + ": the bundle describes no plug-in");
    }
    if (!lilv_plugin_verify(p->plugin_))
        throw HostError(where + ": the plug-in's description is incomplete");
    p->uri_ = lilv_node_as_uri(lilv_plugin_get_uri(p->plugin_));

    // Ports.
    const LilvPlugin* plugin = p->plugin_;
    Node audio(lilv_new_uri(world, LV2_CORE__AudioPort));
    Node control(lilv_new_uri(world, LV2_CORE__ControlPort));
    Node input(lilv_new_uri(world, LV2_CORE__InputPort));
    Node atomPort(lilv_new_uri(world, LV2_ATOM__AtomPort));
    Node sideChain(lilv_new_uri(world, LV2_CORE_PREFIX "isSideChain"));
    Node toggled(lilv_new_uri(world, LV2_CORE__toggled));
    Node integer(lilv_new_uri(world, LV2_CORE__integer));
    Node unitKey(lilv_new_uri(world, LV2_UNITS__unit));
    Node unitSymbol(lilv_new_uri(world, LV2_UNITS__symbol));
    std::vector<std::uint32_t> sideIn;
    const std::uint32_t n = lilv_plugin_get_num_ports(plugin);
    // Audio outputs, side-chain inputs and main inputs are kept apart. Input controls become
    // parameters, output controls become read-only outputs, and only the first atom input is kept.
    // Every other port is left unconnected.
    for (std::uint32_t i = 0; i < n; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool in = lilv_port_is_a(plugin, port, input);
        if (lilv_port_is_a(plugin, port, audio)) {
            if (!in)
                p->audioOut_.push_back(i);
            else if (lilv_port_has_property(plugin, port, sideChain))
                sideIn.push_back(i);
            else
                p->audioIn_.push_back(i);
        } else if (lilv_port_is_a(plugin, port, control)) {
            const std::string symbol = Text(lilv_port_get_symbol(plugin, port));
            if (!in) {
                p->outputPorts_.push_back({i, symbol});
                continue;
            }
            // Until the description says otherwise, the name is the symbol, the range is 0..1 and
            // the default is 0.
            Control c{i, symbol, symbol, "", 0.0f, 1.0f, 0.0f, false, false, {}};
            if (LilvNode* name = lilv_port_get_name(plugin, port)) {
                c.name = Text(name);
                lilv_node_free(name);
            }
            LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
            lilv_port_get_range(plugin, port, &def, &min, &max);
            if (min) c.minimum = lilv_node_as_float(min);
            if (max) c.maximum = lilv_node_as_float(max);
            // A missing default falls back to the minimum, which is 0 when the port gives no
            // range.
            c.defaultValue = def ? lilv_node_as_float(def) : c.minimum;
            lilv_node_free(def);
            lilv_node_free(min);
            lilv_node_free(max);
            c.toggled = lilv_port_has_property(plugin, port, toggled);
            c.integer = lilv_port_has_property(plugin, port, integer);
            if (LilvNodes* units = lilv_port_get_value(plugin, port, unitKey)) {
                if (LilvNode* s =
                        lilv_world_get(world, lilv_nodes_get_first(units), unitSymbol, nullptr)) {
                    c.unit = Text(s);
                    lilv_node_free(s);
                }
                lilv_nodes_free(units);
            }
            if (LilvScalePoints* points = lilv_port_get_scale_points(plugin, port)) {
                LILV_FOREACH(scale_points, k, points) {
                    const LilvScalePoint* sp = lilv_scale_points_get(points, k);
                    c.scalePoints.push_back({lilv_node_as_float(lilv_scale_point_get_value(sp)),
                                             Text(lilv_scale_point_get_label(sp))});
                }
                lilv_scale_points_free(points);
            }
            p->controls_.push_back(c);
        } else if (lilv_port_is_a(plugin, port, atomPort) && in && p->atomPort_ < 0) {
            p->atomPort_ = static_cast<std::int32_t>(i);
        }
    }
    // Side-chain inputs follow the main ones. Ports 0 main, 1 side, 2 main give audioIn_ {0, 2,
    // 1}, so host input 2 is the side chain.
    p->audioIn_.insert(p->audioIn_.end(), sideIn.begin(), sideIn.end());
    // values_ runs parallel to controls_. ConnectControls hands the plug-in pointers into it and
    // into outputValues_, so neither may be resized while an instance exists.
    for (const Control& c : p->controls_) p->values_.push_back(c.defaultValue);
    p->outputValues_.assign(p->outputPorts_.size(), 0.0f);
    // 1024 64-bit words hold 8192 bytes, the capacity WriteTransport forges into.
    p->atom_.assign(1024, 0);

    // Presets in program order: by the number their URI ends in, if any.
    Node presetClass(lilv_new_uri(world, LV2_PRESETS__Preset));
    // presetNodes_ owns the nodes and presets_ only points into it. The list is freed in the
    // destructor.
    p->presetNodes_ = lilv_plugin_get_related(plugin, presetClass);
    LILV_FOREACH(nodes, i, p->presetNodes_) {
        const LilvNode* preset = lilv_nodes_get(p->presetNodes_, i);
        lilv_world_load_resource(world, preset);
        p->presets_.push_back(preset);
    }
    // URIs without a number (-1) sort first, then by number, and equal numbers by URI. ".../p10",
    // ".../p2", ".../x" end up as x, p2, p10.
    std::stable_sort(p->presets_.begin(), p->presets_.end(),
                     [](const LilvNode* a, const LilvNode* b) {
                         const std::string ua = lilv_node_as_uri(a), ub = lilv_node_as_uri(b);
                         const long na = TrailingNumber(ua), nb = TrailingNumber(ub);
                         return na != nb ? na < nb : ua < ub;
                     });

    // The first X11 UI, if any.
    Node x11(lilv_new_uri(world, LV2_UI__X11UI));
    // Kept, and freed with the instance: the chosen UI lives in the list.
    p->uis_ = lilv_plugin_get_uis(plugin);
    if (p->uis_) {
        LILV_FOREACH(uis, i, p->uis_) {
            const LilvUI* ui = lilv_uis_get(p->uis_, i);
            if (lilv_ui_is_a(ui, x11)) {
                p->ui_ = ui;
                break;
            }
        }
    }

    // Checked before instantiating, and only the first missing feature is named in the error.
    const auto missing = p->MissingFeatures();
    if (!missing.empty())
        throw HostError(where +
                        ": the plug-in requires a feature this host lacks: " + missing.front());
    p->Instantiate();
    return p;
}

std::vector<std::string> Lv2Instance::MissingFeatures() const {
    // Required features on this list are accepted; any other required URI counts as missing.
    static const char* const kProvided[] = {
        LV2_URID__map,           LV2_URID__unmap,
        LV2_OPTIONS__options,    LV2_BUF_SIZE__boundedBlockLength,
        LV2_CORE__hardRTCapable, LV2_CORE__inPlaceBroken};
    std::vector<std::string> missing;
    LilvNodes* required = lilv_plugin_get_required_features(plugin_);
    LILV_FOREACH(nodes, i, required) {
        const std::string uri = lilv_node_as_uri(lilv_nodes_get(required, i));
        if (std::none_of(std::begin(kProvided), std::end(kProvided),
                         [&](const char* p) { return uri == p; }))
            missing.push_back(uri);
    }
    lilv_nodes_free(required);
    return missing;
}

void Lv2Instance::Instantiate() {
    // Both callbacks carry this instance as their handle. map_ also serves the atom forge and
    // preset states.
    map_ = {this, [](LV2_URID_Map_Handle h, const char* uri) {
                return static_cast<Lv2Instance*>(h)->Map(uri);
            }};
    unmap_ = {this, [](LV2_URID_Unmap_Handle h, LV2_URID id) {
                  return static_cast<Lv2Instance*>(h)->Unmap(id);
              }};
    // The option values live in members because the option list points at them. Maximum and
    // nominal block length both equal the block size.
    optionBlock_ = blockSize_;
    optionRate_ = static_cast<float>(sampleRate_);
    const LV2_URID atomInt = Map(LV2_ATOM__Int);
    options_ = {{LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
                 atomInt, &optionBlock_},
                {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__nominalBlockLength),
                 sizeof(std::int32_t), atomInt, &optionBlock_},
                {LV2_OPTIONS_INSTANCE, 0, Map("http://lv2plug.in/ns/ext/parameters#sampleRate"),
                 sizeof(float), Map(LV2_ATOM__Float), &optionRate_},
                {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    // The order matters: OpenEditor passes entries [0] and [1] to the UI as map and unmap.
    featureData_ = {{LV2_URID__map, &map_},
                    {LV2_URID__unmap, &unmap_},
                    {LV2_OPTIONS__options, options_.data()},
                    {LV2_BUF_SIZE__boundedBlockLength, nullptr}};
    features_.clear();
    // Pointers into featureData_, ended by null. SetProgram's state restore reuses this list.
    for (const LV2_Feature& f : featureData_) features_.push_back(&f);
    features_.push_back(nullptr);
    instance_ = lilv_plugin_instantiate(plugin_, sampleRate_, features_.data());
    if (!instance_)
        throw HostError(path_ + ": the plug-in refused to start at " + Number(sampleRate_) + " Hz");
    // At least one sample each, even when the block size is 0 or less.
    silence_.assign(static_cast<size_t>(std::max(1, blockSize_)), 0.0f);
    scratch_.assign(static_cast<size_t>(std::max(1, blockSize_)), 0.0f);
    ConnectControls();
    ConnectIdleAudio();
}

// The audio ports on silence and scratch, where no block of the host's is
// bound.
void Lv2Instance::ConnectIdleAudio() {
    for (std::uint32_t port : audioIn_)
        lilv_instance_connect_port(instance_, port, silence_.data());
    for (std::uint32_t port : audioOut_)
        lilv_instance_connect_port(instance_, port, scratch_.data());
}

// Binds each port to its own slot, so writes to values_ reach the plug-in on its next run and each
// run fills outputValues_.
void Lv2Instance::ConnectControls() {
    for (size_t i = 0; i < controls_.size(); ++i)
        lilv_instance_connect_port(instance_, controls_[i].index, &values_[i]);
    for (size_t i = 0; i < outputPorts_.size(); ++i)
        lilv_instance_connect_port(instance_, outputPorts_[i].first, &outputValues_[i]);
    if (atomPort_ >= 0)
        lilv_instance_connect_port(instance_, static_cast<std::uint32_t>(atomPort_), atom_.data());
}

void Lv2Instance::Release() {
    // The editor is closed first because the UI was given this instance's handle.
    CloseEditor();
    if (instance_) {
        if (active_) lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    instance_ = nullptr;
    active_ = false;
}

// The instance goes before the world, since the plug-in, preset and UI nodes all come from the
// world.
Lv2Instance::~Lv2Instance() {
    Release();
    if (uiLibrary_) dlclose(uiLibrary_);
    if (presetNodes_) lilv_nodes_free(presetNodes_);
    if (uis_) lilv_uis_free(uis_);
    if (world_) lilv_world_free(world_);
}

std::string Lv2Instance::Name() {
    LilvNode* name = lilv_plugin_get_name(plugin_);
    std::string text = Text(name);
    lilv_node_free(name);
    return text;
}

std::string Lv2Instance::Describe() {
    std::ostringstream o;
    o << "format:      LV2\n"
      << "name:        " << Name() << "\n"
      << "uri:         " << uri_ << "\n"
      << "bundle:      " << Text(lilv_plugin_get_bundle_uri(plugin_)) << "\n"
      << "class:       " << Text(lilv_plugin_class_get_label(lilv_plugin_get_class(plugin_)))
      << "\n";
    if (LilvNode* author = lilv_plugin_get_author_name(plugin_)) {
        o << "author:      " << Text(author) << "\n";
        lilv_node_free(author);
    }
    o << "audio in:    " << audioIn_.size() << "\naudio out:   " << audioOut_.size()
      << "\ntransport:   " << (atomPort_ >= 0 ? "time:Position through the atom port" : "none")
      << "\neditor:      " << (ui_ ? Text(lilv_ui_get_uri(ui_)) : std::string("none")) << "\n"
      << "parameters:  " << controls_.size() << "\n";
    for (size_t i = 0; i < controls_.size(); ++i) {
        const Control& c = controls_[i];
        o << "  " << i << " " << c.symbol << " \"" << c.name << "\" " << Number(c.minimum) << " .. "
          << Number(c.maximum) << ", default " << Number(c.defaultValue);
        if (!c.unit.empty()) o << " " << c.unit;
        if (c.toggled) o << " (toggle)";
        if (!c.scalePoints.empty()) o << " (" << c.scalePoints.size() << " choices)";
        o << "\n";
    }
    o << "outputs:     " << outputPorts_.size() << "\n";
    for (const auto& out : outputPorts_) o << "  " << out.second << "\n";
    o << "presets:     " << presets_.size() << "\n";
    for (int i = 0; i < NumPrograms(); ++i) o << "  " << i << " " << ProgramNameIndexed(i) << "\n";
    return o.str();
}

std::string Lv2Instance::ParamName(int index) {
    return index >= 0 && index < NumParams() ? ControlAt(index).name : "";
}

std::string Lv2Instance::ParamLabel(int index) {
    return index >= 0 && index < NumParams() ? ControlAt(index).unit : "";
}

// Maps a normalized value into the range. A toggle reads "on" at or above the midpoint, and an
// integer is rounded. An exact scale point match shows its label. For 0..10 at 0.25 the value is
// 2.5; an integer port rounds it to 3 and shows the label of point 3 if there is one.
std::string Lv2Instance::DisplayAt(int index, float normalized) {
    if (index < 0 || index >= NumParams()) return "";
    const Control& c = ControlAt(index);
    float v = c.minimum + std::clamp(normalized, 0.0f, 1.0f) * (c.maximum - c.minimum);
    if (c.toggled) return v >= 0.5f * (c.minimum + c.maximum) ? "on" : "off";
    if (c.integer) v = std::round(v);
    for (const auto& sp : c.scalePoints)
        if (sp.first == v) return sp.second;
    return Number(v);
}

std::string Lv2Instance::ParamDisplay(int index) {
    return DisplayAt(index, GetParam(index));
}

float Lv2Instance::GetParam(int index) {
    if (index < 0 || index >= NumParams()) return 0.0f;
    const Control& c = ControlAt(index);
    // An empty or inverted range gives 0 and avoids a division by zero.
    if (!(c.maximum > c.minimum)) return 0.0f;
    // For -12..12 holding 6 the result is 18 / 24 = 0.75.
    return std::clamp((values_[static_cast<size_t>(index)] - c.minimum) / (c.maximum - c.minimum),
                      0.0f, 1.0f);
}

void Lv2Instance::SetParam(int index, float normalized) {
    // Non-finite input is ignored, and an index out of range is too.
    if (index < 0 || index >= NumParams() || !std::isfinite(normalized)) return;
    const Control& c = ControlAt(index);
    float v = c.minimum + std::clamp(normalized, 0.0f, 1.0f) * (c.maximum - c.minimum);
    // A toggle snaps to its maximum or minimum: on 0..1, 0.5 reaches the midpoint and becomes 1.
    if (c.toggled) v = v >= 0.5f * (c.minimum + c.maximum) ? c.maximum : c.minimum;
    if (c.integer) v = std::round(v);
    values_[static_cast<size_t>(index)] = v;
}

// Control ports hold plain values.
bool Lv2Instance::SetParamPlain(int index, double plain) {
    if (index < 0 || index >= NumParams() || !std::isfinite(plain)) return false;
    const Control& c = ControlAt(index);
    // Clamped in double before narrowing to float.
    float v = static_cast<float>(
        std::clamp(plain, static_cast<double>(c.minimum), static_cast<double>(c.maximum)));
    if (c.toggled) v = v >= 0.5f * (c.minimum + c.maximum) ? c.maximum : c.minimum;
    if (c.integer) v = std::round(v);
    values_[static_cast<size_t>(index)] = v;
    return true;
}

float Lv2Instance::PortValue(int index) const {
    return index >= 0 && index < NumParams() ? values_[static_cast<size_t>(index)] : 0.0f;
}

void Lv2Instance::SetPortValue(int index, float value) {
    // Stored raw, with no clamping, toggle snapping or rounding.
    if (index >= 0 && index < NumParams()) values_[static_cast<size_t>(index)] = value;
}

std::map<std::string, float> Lv2Instance::Outputs() const {
    std::map<std::string, float> out;
    // Keyed by port symbol, so if two outputs share a symbol the later one wins.
    for (size_t i = 0; i < outputPorts_.size(); ++i) out[outputPorts_[i].second] = outputValues_[i];
    return out;
}

void Lv2Instance::SetProgram(int index) {
    if (index < 0 || index >= NumPrograms()) return;
    LilvState* state =
        lilv_state_new_from_world(world_, &map_, presets_[static_cast<size_t>(index)]);
    if (!state) return;
    // Takes float, double and int values and drops every other type. The value goes to each
    // control whose symbol matches.
    auto setValue = [](const char* symbol, void* user, const void* value, std::uint32_t size,
                       std::uint32_t type) {
        auto* self = static_cast<Lv2Instance*>(user);
        float v;
        if (type == self->Map(LV2_ATOM__Float) && size == sizeof(float))
            std::memcpy(&v, value, sizeof v);
        else if (type == self->Map(LV2_ATOM__Double) && size == sizeof(double))
            v = static_cast<float>(*static_cast<const double*>(value));
        else if (type == self->Map(LV2_ATOM__Int) && size == sizeof(std::int32_t))
            v = static_cast<float>(*static_cast<const std::int32_t*>(value));
        else
            return;
        for (size_t i = 0; i < self->controls_.size(); ++i)
            if (self->controls_[i].symbol == symbol) self->values_[i] = v;
    };
    // A preset with properties is restored fully through the instance. Otherwise only its port
    // values are applied.
    if (lilv_state_get_num_properties(state) > 0)
        lilv_state_restore(state, instance_, setValue, this, 0, features_.data());
    else
        lilv_state_emit_port_values(state, setValue, this);
    lilv_state_free(state);
    // program_ changes only when the preset's state could be built.
    program_ = index;
}

std::string Lv2Instance::ProgramName() {
    return ProgramNameIndexed(program_);
}

std::string Lv2Instance::ProgramNameIndexed(int index) {
    if (index < 0 || index >= NumPrograms()) return "";
    Node label(lilv_new_uri(world_, LILV_NS_RDFS "label"));
    // Reads rdfs:label from the preset resource that Load loaded into the world.
    LilvNode* name = lilv_world_get(world_, presets_[static_cast<size_t>(index)], label, nullptr);
    std::string text = Text(name);
    lilv_node_free(name);
    return text;
}

std::vector<std::uint8_t> Lv2Instance::SaveState() {
    Lv2PropertySet set;
    SaveLv2State(*this, set);
    // Port values are added by symbol, so they can be matched again after the instance is rebuilt.
    for (size_t i = 0; i < controls_.size(); ++i)
        set.ports.push_back({controls_[i].symbol, values_[i]});
    return EncodeLv2State(set);
}

bool Lv2Instance::LoadState(const std::vector<std::uint8_t>& data) {
    Lv2PropertySet set;
    if (!DecodeLv2State(data, set)) return false;
    // Kept so a failed restore can undo the port values written below.
    const std::vector<float> before = values_;
    // Port values first: a plug-in's restored state then wins over them.
    for (const auto& port : set.ports)
        for (size_t i = 0; i < controls_.size(); ++i)
            if (controls_[i].symbol == port.symbol && std::isfinite(port.value))
                values_[i] = port.value;
    if (!set.properties.empty() && RestoreLv2State(*this, set) != LV2_STATE_SUCCESS) {
        values_ = before;
        return false;
    }
    return true;
}

void Lv2Instance::SetSampleRate(double rate) {
    // Only an exact match counts as unchanged.
    if (rate == sampleRate_) return;
    const auto state = SaveState();
    const bool wasActive = active_;
    // Release also closes the editor, and nothing here reopens it.
    Release();
    sampleRate_ = rate;
    Instantiate();
    // The result is not checked: values that fail to restore keep the new instance's defaults.
    LoadState(state);
    if (wasActive) Resume();
}

void Lv2Instance::SetBlockSize(std::int32_t frames) {
    // A block size of zero or less is ignored.
    if (frames == blockSize_ || frames <= 0) return;
    const auto state = SaveState();
    const bool wasActive = active_;
    Release();
    blockSize_ = frames;
    Instantiate();
    LoadState(state);
    if (wasActive) Resume();
}

void Lv2Instance::Resume() {
    // Calling it while already running, or with no instance, does nothing.
    if (active_ || !instance_) return;
    lilv_instance_activate(instance_);
    active_ = true;
}

void Lv2Instance::Suspend() {
    if (!active_ || !instance_) return;
    lilv_instance_deactivate(instance_);
    active_ = false;
}

// Control ports reach the plug-in only in run: a run of no frames hands
// them over (and updates the output ports) without moving a sample. An
// instance that is not running is started for it and stopped again.
void Lv2Instance::SettleWithoutAudio() {
    if (!instance_) return;
    const bool wasActive = active_;
    Resume();
    // Audio is bound to silence and scratch so the zero-frame run does not use buffers bound by an
    // earlier Process.
    ConnectIdleAudio();
    WriteTransport(0);
    lilv_instance_run(instance_, 0);
    if (!wasActive) Suspend();
}

void Lv2Instance::WriteTransport(std::uint32_t frames) {
    // Writes a sequence into atom_ on each run. With zero frames the sequence is empty; otherwise
    // it holds one time:Position event at frame 0.
    if (atomPort_ < 0) return;
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map_);
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(atom_.data()),
                              atom_.size() * sizeof(std::uint64_t));
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    if (frames > 0) {
        const TransportSettings& t = transport_;
        // Beats count in units of the time signature's denominator. At 48000 Hz and position 96000
        // (2 s), 120 BPM in 4/4 gives 2 * 2 * 4 / 4 = 4 beats, so bar 1, barBeat 0. In 6/8 it
        // gives 8 beats, so bar 1, barBeat 2.
        const double beats = position_ / sampleRate_ * t.tempo / 60.0 * t.timeSigDenominator / 4.0;
        // A numerator of zero or less falls back to 4 beats per bar.
        const double perBar = t.timeSigNumerator > 0 ? t.timeSigNumerator : 4;
        const double bar = std::floor(beats / perBar);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, Map(LV2_TIME__Position));
        lv2_atom_forge_key(&forge, Map(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, position_);
        lv2_atom_forge_key(&forge, Map(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, t.playing ? 1.0f : 0.0f);
        lv2_atom_forge_key(&forge, Map(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, static_cast<float>(t.tempo));
        lv2_atom_forge_key(&forge, Map(LV2_TIME__beatsPerBar));
        lv2_atom_forge_float(&forge, static_cast<float>(perBar));
        lv2_atom_forge_key(&forge, Map(LV2_TIME__beatUnit));
        lv2_atom_forge_int(&forge, t.timeSigDenominator);
        lv2_atom_forge_key(&forge, Map(LV2_TIME__bar));
        lv2_atom_forge_long(&forge, static_cast<std::int64_t>(bar));
        lv2_atom_forge_key(&forge, Map(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge, static_cast<float>(beats - bar * perBar));
        lv2_atom_forge_pop(&forge, &object);
    }
    lv2_atom_forge_pop(&forge, &sequence);
}

void Lv2Instance::RunRaw(float** inputs, float** outputs, std::uint32_t frames) {
    // A null array leaves every port of that kind unbound. The frame count is not checked against
    // the block size.
    for (size_t i = 0; i < audioIn_.size(); ++i)
        lilv_instance_connect_port(instance_, audioIn_[i], inputs ? inputs[i] : nullptr);
    for (size_t i = 0; i < audioOut_.size(); ++i)
        lilv_instance_connect_port(instance_, audioOut_[i], outputs ? outputs[i] : nullptr);
    WriteTransport(0);
    lilv_instance_run(instance_, frames);
}

bool Lv2Instance::Process(ProcessForm form, float** inputs, float** outputs, std::int32_t frames,
                          std::span<const ParamChange> changes) {
    // Only the replacing form is served, with 0 to blockSize_ frames.
    if (form != ProcessForm::Replacing || frames < 0 || frames > blockSize_ || !instance_)
        return false;
    std::int32_t done = 0;
    size_t next = 0;
    bool first = true;
    // Changes due at or before the current frame are applied, then the audio runs up to the next
    // change's frame. With 256 frames and changes at 0 and 100, the first change is applied,
    // frames 0 to 100 run, the second change is applied and frames 100 to 256 run. A change beyond
    // the block is never applied.
    while (done < frames || next < changes.size()) {
        while (next < changes.size() && static_cast<std::int32_t>(changes[next].frame) <= done) {
            SetParam(changes[next].index, changes[next].normalized);
            ++next;
        }
        if (done >= frames) break;
        std::int32_t end = frames;
        if (next < changes.size())
            end = std::min(frames, static_cast<std::int32_t>(changes[next].frame));
        for (size_t i = 0; i < audioIn_.size(); ++i)
            lilv_instance_connect_port(instance_, audioIn_[i], inputs[i] + done);
        for (size_t i = 0; i < audioOut_.size(); ++i)
            lilv_instance_connect_port(instance_, audioOut_[i], outputs[i] + done);
        // The position once, at the block's start; the plug-in moves it on.
        WriteTransport(first ? static_cast<std::uint32_t>(end - done) : 0);
        first = false;
        lilv_instance_run(instance_, static_cast<std::uint32_t>(end - done));
        done = end;
    }
    // Position advances only while playing, by the whole block.
    if (transport_.playing) position_ += frames;
    return true;
}

}  // namespace vhost
