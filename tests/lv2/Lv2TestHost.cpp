/*
 * Implements the test host: a process-wide World loads each .lv2 bundle of the plug-ins folder
 * into one lilv world and owns the URID map that instances and atom forges share. Instance builds
 * its feature list (URID map and unmap, options carrying the block length) before instantiating,
 * splits control ports into inputs and outputs, and owns every buffer those ports point at.
 * ConnectAll must therefore come before Run. Run rewrites the atom port's sequence on each call
 * and includes a time:Position only after SetTransport. Save and Restore pass a URID-keyed
 * StateTable through the plug-in's state callbacks.
 */
#include "tests/lv2/Lv2TestHost.h"

#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/presets/presets.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace lv2_test {

UridMap::UridMap() {
    // Both handles point at this object, so the features stay valid only while this UridMap lives
    // at this address.
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle h, const char* uri) {
        return static_cast<UridMap*>(h)->Map(uri);
    };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID urid) {
        return static_cast<UridMap*>(h)->Unmap(urid);
    };
}

LV2_URID UridMap::Map(const char* uri) {
    // A null URI maps to 0, the value LV2 reserves for no URID.
    if (!uri) return 0;
    auto it = ids_.find(uri);
    if (it != ids_.end()) return it->second;
    uris_.push_back(uri);
    // IDs are 1-based positions in uris_: the first new URI gets 1, the second 2; a repeated URI
    // returns its stored ID.
    const LV2_URID id = static_cast<LV2_URID>(uris_.size());
    ids_[uri] = id;
    return id;
}

const char* UridMap::Unmap(LV2_URID urid) const {
    // Inverse of Map: urid 1 reads uris_[0]; 0 or anything past the count gives nullptr.
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

World& World::Get() {
    // Built on the first call and destroyed at program exit, so every test shares one world and
    // one URID map.
    static World world;
    return world;
}

World::World() {
    // Only the bundles: the plug-ins folder also holds the VST 2 libraries.
    world_ = lilv_world_new();
    for (const auto& entry : std::filesystem::directory_iterator(QUORVEX_PLUGIN_DIR)) {
        if (!entry.is_directory() || entry.path().extension() != ".lv2") continue;
        LilvNode* bundle =
            lilv_new_file_uri(world_, nullptr, (entry.path().string() + "/").c_str());
        lilv_world_load_bundle(world_, bundle);
        lilv_node_free(bundle);
    }
}

World::~World() {
    // The preset lists handed out by Presets are freed only here, because the returned node
    // pointers live inside them.
    for (LilvNodes* nodes : kept_) lilv_nodes_free(nodes);
    lilv_world_free(world_);
}

std::vector<std::string> World::PluginUris() const {
    std::vector<std::string> uris;
    const LilvPlugins* all = lilv_world_get_all_plugins(world_);
    LILV_FOREACH(plugins, i, all) {
        const std::string uri = lilv_node_as_uri(lilv_plugin_get_uri(lilv_plugins_get(all, i)));
        // rfind from position 0 can only match at the start, so this is a prefix test; other
        // plug-ins in the world are skipped.
        if (uri.rfind("https://norvu.com/plugins/", 0) == 0) uris.push_back(uri);
    }
    std::sort(uris.begin(), uris.end());
    return uris;
}

const LilvPlugin* World::Plugin(const std::string& uri) const {
    LilvNode* node = lilv_new_uri(world_, uri.c_str());
    // Null when no loaded plug-in has that URI.
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return plugin;
}

std::string World::BundleName(const LilvPlugin* plugin) const {
    char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin)), nullptr);
    std::string dir = path;
    lilv_free(path);
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    // find_last_of returns npos when there is no slash, and npos + 1 wraps to 0, keeping the whole
    // string.
    dir = dir.substr(dir.find_last_of('/') + 1);
    // Drops the last four characters; e.g. "/x/quorvex_phaser.lv2/" becomes "quorvex_phaser".
    // Names of four characters or fewer come back unchanged.
    return dir.size() > 4 ? dir.substr(0, dir.size() - 4) : dir;
}

std::vector<const LilvNode*> World::Presets(const LilvPlugin* plugin) {
    LilvNode* presetClass = lilv_new_uri(world_, LV2_PRESETS__Preset);
    LilvNodes* related = lilv_plugin_get_related(plugin, presetClass);
    lilv_node_free(presetClass);
    // Kept until ~World because the pointers returned below point into this list.
    kept_.push_back(related);
    std::vector<const LilvNode*> presets;
    LILV_FOREACH(nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        // Loads each preset's own description so its port values can later be read from the world.
        lilv_world_load_resource(world_, preset);
        presets.push_back(preset);
    }
    // Program order: the URIs end in the program number.
    auto number = [](const LilvNode* n) {
        const std::string uri = lilv_node_as_uri(n);
        // atoi of the text after the last slash; e.g. ".../12" gives 12, and text without leading
        // digits gives 0. std::sort is not stable, so equal numbers end up in unspecified order.
        return std::atoi(uri.substr(uri.find_last_of('/') + 1).c_str());
    };
    std::sort(presets.begin(), presets.end(),
              [&](const LilvNode* a, const LilvNode* b) { return number(a) < number(b); });
    return presets;
}

Instance::Instance(const LilvPlugin* plugin, double rate, int maxBlock, bool withMap)
    : plugin_(plugin), maxBlock_(maxBlock) {
    UridMap& urids = World::Get().Urids();
    if (withMap) {
        // Both features point at the world's shared UridMap, so URIDs agree between host, forge
        // and plug-in.
        mapFeature_ = {LV2_URID__map, urids.MapFeature()};
        unmapFeature_ = {LV2_URID__unmap, urids.UnmapFeature()};
        features_.push_back(&mapFeature_);
        features_.push_back(&unmapFeature_);
    }
    if (maxBlock > 0) {
        const LV2_URID atomInt = urids.Map(LV2_ATOM__Int);
        // Maximum and nominal block length both point at the member maxBlock_, which lives as long
        // as the instance.
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__maxBlockLength),
                            sizeof(std::int32_t), atomInt, &maxBlock_});
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__nominalBlockLength),
                            sizeof(std::int32_t), atomInt, &maxBlock_});
        // The all-zero entry terminates the option list.
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        // options_ is never resized after this, so the stored data() pointer stays valid.
        optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
        features_.push_back(&optionsFeature_);
    }
    // Null-terminated, as instantiate requires; the same array is passed again to save and
    // restore.
    features_.push_back(nullptr);
    // instance_ may be null (see Ok); the port scan below reads only plug-in data, so it still
    // runs.
    instance_ = lilv_plugin_instantiate(plugin, rate, features_.data());
    numPorts_ = lilv_plugin_get_num_ports(plugin);

    LilvWorld* world = World::Get().Lilv();
    LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
    std::vector<float> mins(numPorts_), maxs(numPorts_), defs(numPorts_);
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defs.data());
    for (std::uint32_t i = 0; i < numPorts_; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        if (!lilv_port_is_a(plugin, port, controlClass)) continue;
        const ControlInfo info{i, lilv_node_as_string(lilv_port_get_symbol(plugin, port)), defs[i],
                               mins[i], maxs[i]};
        // Control inputs go to controls_ and control outputs to readouts_, each in port index
        // order.
        if (lilv_port_is_a(plugin, port, inputClass))
            controls_.push_back(info);
        else
            readouts_.push_back(info);
    }
    lilv_node_free(controlClass);
    lilv_node_free(inputClass);
    // Zero-filled; the extra cell keeps the array non-empty when there are no controls. A fixed
    // array never moves, so connected pointers stay valid.
    controlValues_.reset(new float[controls_.size() + 1]());
    for (std::size_t i = 0; i < controls_.size(); ++i)
        controlValues_[i] = controls_[i].defaultValue;
    // Marked as never written.
    readoutValues_.assign(readouts_.size(), -1.0f);
    // 1024 words give 8192 bytes for the event sequence; the 64-bit element type supplies the
    // alignment atoms need.
    atom_.assign(1024, 0);
}

Instance::~Instance() {
    if (!instance_) return;
    // Deactivate only when active, so activate and deactivate stay paired before free.
    if (active_) lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

int Instance::PortIndex(const char* symbol) const {
    LilvNode* node = lilv_new_string(World::Get().Lilv(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
    lilv_node_free(node);
    // -1 when the plug-in has no port with that symbol.
    return port ? static_cast<int>(lilv_port_get_index(plugin_, port)) : -1;
}

void Instance::ConnectAll(std::size_t capacity, bool connectSideChain) {
    for (const char* symbol : {"in_l", "in_r", "out_l", "out_r", "sc_l", "sc_r"}) {
        const int index = PortIndex(symbol);
        if (index < 0) continue;
        // Side-chain ports skipped here get no buffer in audio_, so Audio returns nullptr for
        // them.
        if (!connectSideChain && symbol[0] == 's') continue;
        // A map node never moves, so this buffer's address stays valid while no later call resizes
        // it.
        audio_[symbol].assign(capacity, 0.0f);
        Connect(static_cast<std::uint32_t>(index), audio_[symbol].data());
    }
    for (std::size_t i = 0; i < controls_.size(); ++i)
        Connect(controls_[i].index, &controlValues_[i]);
    for (std::size_t i = 0; i < readouts_.size(); ++i)
        Connect(readouts_[i].index, &readoutValues_[i]);
    const int atom = PortIndex("control");
    // The atom input is found by the symbol "control", if the plug-in has one.
    if (atom >= 0) Connect(static_cast<std::uint32_t>(atom), atom_.data());
}

float* Instance::Audio(const char* symbol) {
    auto it = audio_.find(symbol);
    return it == audio_.end() ? nullptr : it->second.data();
}

float& Instance::Control(const std::string& symbol) {
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].symbol == symbol) return controlValues_[i];
    throw std::runtime_error("no control port " + symbol);
}

float Instance::Readout(const std::string& symbol) const {
    for (std::size_t i = 0; i < readouts_.size(); ++i)
        if (readouts_[i].symbol == symbol) return readoutValues_[i];
    throw std::runtime_error("no control output " + symbol);
}

void Instance::Activate() {
    lilv_instance_activate(instance_);
    active_ = true;
}

void Instance::Deactivate() {
    lilv_instance_deactivate(instance_);
    active_ = false;
}

void Instance::SetTransport(std::int64_t frame, double bpm, bool rolling) {
    frame_ = frame;
    bpm_ = bpm;
    rolling_ = rolling;
    // Only stored here; the next Run sends it.
    transportPending_ = true;
}

void Instance::Run(std::uint32_t frames) {
    UridMap& urids = World::Get().Urids();
    LV2_Atom_Forge forge;
    // The forge writes from the start of atom_ on each call, replacing the previous sequence;
    // without a pending transport the sequence stays empty.
    lv2_atom_forge_init(&forge, urids.MapFeature());
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(atom_.data()),
                              atom_.size() * sizeof(std::uint64_t));
    LV2_Atom_Forge_Frame seqFrame;
    lv2_atom_forge_sequence_head(&forge, &seqFrame, 0);
    if (transportPending_) {
        LV2_Atom_Forge_Frame objFrame;
        // One event at frame 0 with a fixed 4/4 meter at bar 0, beat 0; speed is 1 when rolling,
        // else 0.
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &objFrame, 0, urids.Map(LV2_TIME__Position));
        lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, frame_);
        lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, rolling_ ? 1.0f : 0.0f);
        lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, static_cast<float>(bpm_));
        lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__beatsPerBar));
        lv2_atom_forge_float(&forge, 4.0f);
        lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__beatUnit));
        lv2_atom_forge_int(&forge, 4);
        lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__bar));
        lv2_atom_forge_long(&forge, 0);
        lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge, 0.0f);
        lv2_atom_forge_pop(&forge, &objFrame);
        // Cleared so later runs no longer carry the position.
        transportPending_ = false;
    }
    // Closing the sequence frame writes its final size into the header.
    lv2_atom_forge_pop(&forge, &seqFrame);
    lilv_instance_run(instance_, frames);
}

const LV2_State_Interface* Instance::State() {
    return static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
}

LV2_State_Status Instance::Save(StateTable& out) {
    const LV2_State_Interface* state = State();
    // Without a state interface nothing is written to out.
    if (!state) return LV2_STATE_ERR_UNKNOWN;
    auto store = [](LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                    std::uint32_t type, std::uint32_t flags) {
        // Keyed by URID: storing a key again overwrites it; the value bytes are copied into the
        // table.
        StoredProperty& p = (*static_cast<StateTable*>(handle))[key];
        const auto* bytes = static_cast<const std::uint8_t*>(value);
        p.value.assign(bytes, bytes + size);
        p.type = type;
        p.flags = flags;
        return LV2_STATE_SUCCESS;
    };
    return state->save(lilv_instance_get_handle(instance_), store, &out, 0, features_.data());
}

LV2_State_Status Instance::Restore(const StateTable& in) {
    const LV2_State_Interface* state = State();
    if (!state) return LV2_STATE_ERR_UNKNOWN;
    auto retrieve = [](LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                       std::uint32_t* type, std::uint32_t* flags) -> const void* {
        const auto& table = *static_cast<const StateTable*>(handle);
        auto it = table.find(key);
        // A missing key returns null and leaves size, type and flags untouched.
        if (it == table.end()) return nullptr;
        *size = it->second.value.size();
        *type = it->second.type;
        *flags = it->second.flags;
        return it->second.value.data();
    };
    return state->restore(lilv_instance_get_handle(instance_), retrieve,
                          const_cast<StateTable*>(&in), 0, features_.data());
}

std::vector<std::uint8_t> Instance::SavedBytes() {
    StateTable table;
    // Empty when saving fails or the table does not hold exactly one property.
    if (Save(table) != LV2_STATE_SUCCESS || table.size() != 1) return {};
    return table.begin()->second.value;
}

StoredProperty& OurProperty(StateTable& table) {
    // Returns a reference, so the caller can change the one property in place.
    if (table.size() != 1) throw std::runtime_error("expected one state property");
    return table.begin()->second;
}

}  // namespace lv2_test
