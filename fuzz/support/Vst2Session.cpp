/*
 * Opens VST 2 instances and keeps one per product ready in its just-opened state. OpenVst2 opens
 * and resumes an instance. PristineVst2 records the program and the observation right after
 * opening. It then restores in stages: no change, then program plus program chunk, then bank chunk
 * plus program chunk, and a new instance when none of these matches. ObserveVst2 defines what
 * counts as a match: program and values, program name, and both chunks.
 */
#include "fuzz/support/Vst2Session.h"

#include <map>
#include <string>

namespace fuzz {

namespace {

struct Kept {
    std::unique_ptr<vhost::PluginInstance> plugin;
    int program = 0;
    Observation opened;
};

void Reopen(Kept& kept, const Product& product) {
    // The old instance is released before a new one opens.
    kept.plugin.reset();
    kept.plugin = OpenVst2(product);
    kept.program = kept.plugin->Program();
    kept.opened = ObserveVst2(*kept.plugin);
}

// The parts of an observation that hold the chunks.
const Bytes& Part(const Observation& o, const char* name) {
    // A static empty vector, so the reference returned for a missing name stays valid.
    static const Bytes none;
    for (const auto& [partName, bytes] : o)
        if (partName == name) return bytes;
    return none;
}

}  // namespace

std::unique_ptr<vhost::PluginInstance> OpenVst2(const Product& product) {
    vhost::LoadOptions options;
    options.sampleRate = kSessionRate;
    options.blockSize = kSessionBlock;
    auto plugin = vhost::PluginInstance::Open(product.create, product.name, options);
    // Resumed, so the instance is in its processing state when handed out.
    plugin->Resume();
    return plugin;
}

vhost::PluginInstance& PristineVst2(const Product& product) {
    static std::map<const Product*, Kept> kept;
    Kept& k = kept[&product];
    if (!k.plugin) {
        Reopen(k, product);
        return *k.plugin;
    }
    // Cheapest first: most inputs change parameter values only, and loading
    // a bank resets the signal path once per program.
    if (ObserveVst2(*k.plugin) == k.opened) return *k.plugin;
    // The program is selected before its chunk is loaded into it.
    k.plugin->SetProgram(k.program);
    k.plugin->SetChunk(Part(k.opened, "program chunk"), true);
    if (ObserveVst2(*k.plugin) == k.opened) return *k.plugin;
    k.plugin->SetChunk(Part(k.opened, "bank chunk"), false);
    // The program chunk is loaded again after the bank.
    k.plugin->SetChunk(Part(k.opened, "program chunk"), true);
    // A new instance is the last resort; Reopen also records a new observation of it.
    if (ObserveVst2(*k.plugin) != k.opened) Reopen(k, product);
    return *k.plugin;
}

Observation ObserveVst2(vhost::PluginInstance& plugin) {
    // The parts come in a fixed order, since ExpectSame compares observations by position.
    Observation o;
    Bytes values;
    AppendBytes(values, plugin.Program());
    for (int i = 0; i < plugin.NumParams(); ++i) AppendBytes(values, plugin.GetParam(i));
    o.emplace_back("program and parameter values", std::move(values));
    const std::string name = plugin.ProgramName();
    o.emplace_back("program name", Bytes(name.begin(), name.end()));
    o.emplace_back("program chunk", plugin.GetChunk(true));
    o.emplace_back("bank chunk", plugin.GetChunk(false));
    return o;
}

}  // namespace fuzz
