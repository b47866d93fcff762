// The descriptor and the instance's lifecycle, and what the groups share.
#include "host/clap/validate/ClapChecks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/HostError.h"
#include "host/Render.h"
#include "host/validate/ScaleChecks.h"

namespace vhost::validate {

namespace {

// Repetitions for each lifecycle check; the rate and block tables below have five entries, so each
// pair comes up twice.
constexpr int kCycles = 10;

// True for ids like com.example.delay, which have a dot that is neither first nor last and use
// only letters, digits, '.', '-' and '_'. An empty id stops at the npos test before back() is
// read, and '.delay' and 'delay' both fail.
bool ReverseDomain(const std::string& id) {
    const std::size_t dot = id.find('.');
    if (dot == 0 || dot == std::string::npos || id.back() == '.') return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

// A null features array counts as listing nothing.
bool HasFeature(const vexil::clap::clap_plugin_descriptor_t& d, const char* feature) {
    for (const char* const* f = d.features; f && *f; ++f)
        if (!std::strcmp(*f, feature)) return true;
    return false;
}

}  // namespace

// Only the sample rate and block size pass from the options into the load; the other LoadOptions
// fields keep their defaults.
std::unique_ptr<ClapInstance> LoadClap(const Options& options, const ClapHostOptions& host) {
    LoadOptions load;
    load.sampleRate = options.sampleRate;
    load.blockSize = options.blockSize;
    return ClapInstance::Load(options.path, load, host);
}

// Builds at least one channel, even for a plug-in without inputs. Channel c carries a 0.3 sine at
// 220 + 110c Hz (220, 330, ...) plus noise of up to 0.05. The generator's top 24 bits (noise >> 8)
// divided by 2^23 give 0..2, and subtracting 1 gives -1..1. The seed is fixed, so equal rate and
// length give identical buffers, which the comparisons between instances rely on.
AudioBuffer MakeTones(ClapInstance& plugin, std::size_t frames) {
    AudioBuffer b;
    b.sampleRate = plugin.SampleRate();
    b.channels.assign(static_cast<std::size_t>(std::max(1, plugin.NumInputs())),
                      std::vector<float>(frames, 0.0f));
    std::uint32_t noise = 0x1234567u;
    for (std::size_t c = 0; c < b.channels.size(); ++c)
        for (std::size_t i = 0; i < frames; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double t = static_cast<double>(i) / b.sampleRate;
            b.channels[c][i] =
                static_cast<float>(0.3 * std::sin(6.283185307179586 * (220.0 + 110.0 * c) * t) +
                                   0.05 * ((noise >> 8) / 8388608.0 - 1.0));
        }
    return b;
}

// Scans channel by channel, starting at frame from, and describes the first NaN or infinity;
// returns empty when all samples are finite.
std::string NonFiniteAt(const AudioBuffer& output, std::size_t from) {
    for (std::size_t c = 0; c < output.channels.size(); ++c)
        for (std::size_t i = from; i < output.channels[c].size(); ++i)
            if (!std::isfinite(output.channels[c][i]))
                return "output " + std::to_string(c) + " frame " + std::to_string(i) + " is " +
                       Num(output.channels[c][i]);
    return {};
}

// Compares frames [from, to) of the channels both buffers have, clipped to the shorter channel; an
// empty range gives 0.
double MaxDifference(const AudioBuffer& a, const AudioBuffer& b, std::size_t from, std::size_t to) {
    double worst = 0.0;
    for (std::size_t c = 0; c < a.channels.size() && c < b.channels.size(); ++c)
        for (std::size_t i = from; i < to && i < a.channels[c].size() && i < b.channels[c].size();
             ++i)
            worst = std::max(worst, std::fabs(double(a.channels[c][i]) - b.channels[c][i]));
    return worst;
}

// Six significant digits, so 3.14159265 prints as 3.14159.
std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Runs each group in turn, each loading its own instances; keepAlive goes only to the editor
// checks.
void ValidateClap(Report& report, const Options& options, std::shared_ptr<void>& keepAlive) {
    CheckClapDescriptor(report, options);
    CheckClapLifecycle(report, options);
    CheckClapParameters(report, options);
    CheckClapState(report, options);
    CheckClapProcessing(report, options);
    CheckClapEditor(report, options, keepAlive);
    CheckEditorScales(
        report, options, [&] { return std::unique_ptr<Plugin>(LoadClap(options)); }, keepAlive);
}

void CheckClapDescriptor(Report& report, const Options& options) {
    Group g(report, "descriptor");
    auto plugin = LoadClap(options);
    const vexil::clap::clap_plugin_descriptor_t& d = *plugin->Descriptor();
    g.Check("clap_entry and the descriptor speak CLAP 1.x", [&] {
        // Only the major versions are compared, so any 1.x minor version passes.
        if (plugin->Entry()->clap_version.major != 1 || d.clap_version.major != 1)
            return Fail("version " + std::to_string(d.clap_version.major));
        return Ok();
    });
    g.Check("id is reverse-domain; name, vendor and version are given", [&] {
        if (!ReverseDomain(d.id)) return Fail(std::string("id '") + d.id + "'");
        // Name, vendor and version must be non-empty, while the optional text fields may be empty
        // but not null.
        for (const char* field : {d.name, d.vendor, d.version})
            if (!field || !*field) return Fail("a name, vendor or version is empty");
        for (const char* field : {d.url, d.manual_url, d.support_url, d.description})
            if (!field) return Fail("a text field is null (empty is the way to say none)");
        return Ok();
    });
    g.Check("features name an audio effect and its channels", [&] {
        if (!HasFeature(d, "audio-effect")) return Fail("no 'audio-effect' feature");
        if (!HasFeature(d, "stereo") && !HasFeature(d, "mono")) return Fail("no channel feature");
        return Ok();
    });
    g.Check("unknown factory and plug-in ids are refused", [&] {
        const vexil::clap::clap_plugin_entry_t* entry = plugin->Entry();
        if (entry->get_factory("no.such.factory"))
            return Fail("an unknown factory id was answered");
        const auto* factory = static_cast<const vexil::clap::clap_plugin_factory_t*>(
            entry->get_factory(vexil::clap::CLAP_PLUGIN_FACTORY_ID));
        // Index get_plugin_count is one past the last descriptor and must give null.
        if (factory->get_plugin_descriptor(factory, factory->get_plugin_count(factory)))
            return Fail("a descriptor past the count was answered");
        // A plug-in wrongly created for an unknown id is destroyed before the check fails, so it
        // is not left alive.
        if (const vexil::clap::clap_plugin_t* p =
                factory->create_plugin(factory, plugin->HostSide().Host(), "no.such.plugin")) {
            p->destroy(p);
            return Fail("a plug-in was created for an unknown id");
        }
        return Ok();
    });
    g.Check("unknown extensions are refused", [&] {
        if (plugin->Raw()->get_extension(plugin->Raw(), "no.such.extension"))
            return Fail("an unknown extension was answered");
        return Ok();
    });
}

void CheckClapLifecycle(Report& report, const Options& options) {
    Group g(report, "lifecycle");
    // Four blocks per render.
    const std::size_t frames = static_cast<std::size_t>(options.blockSize) * 4;
    g.Check("create, init and destroy " + std::to_string(kCycles) + " times in a row", [&] {
        // Each returned instance is dropped at once, so its destructor runs the full teardown
        // before the next load.
        for (int i = 0; i < kCycles; ++i) LoadClap(options);
        return Ok();
    });
    g.Check("activate, process and deactivate " + std::to_string(kCycles) +
                " times, rates and block sizes changing between",
            [&] {
                auto plugin = LoadClap(options);
                static const double kRates[] = {44100, 48000, 96000, 22050, 192000};
                static const int kBlocks[] = {512, 64, 1, 2048, 333};
                for (int i = 0; i < kCycles; ++i) {
                    // The rate and block size change before each render, so every cycle runs with
                    // settings the previous one did not use.
                    plugin->SetSampleRate(kRates[i % 5]);
                    plugin->SetBlockSize(kBlocks[i % 5]);
                    AudioBuffer out = Render(*plugin, MakeTones(*plugin, frames), {});
                    if (auto bad = NonFiniteAt(out); !bad.empty())
                        return Fail("at " + Num(kRates[i % 5]) + " Hz: " + bad);
                }
                return Ok();
            });
    g.Check("start and stop processing " + std::to_string(kCycles) + " times in one activation",
            [&] {
                auto plugin = LoadClap(options);
                plugin->Resume();
                if (!plugin->Active()) return Fail("activate refused");
                const vexil::clap::clap_plugin_t* p = plugin->Raw();
                // Held through the loop that calls start_processing, reset and stop_processing
                // directly on the plug-in.
                ClapHostContext::AudioRole role;
                for (int i = 0; i < kCycles; ++i) {
                    if (!p->start_processing(p)) return Fail("start_processing refused");
                    p->reset(p);
                    p->stop_processing(p);
                }
                return Ok();
            });
    g.Check("two instances at once keep to themselves", [&] {
        auto a = LoadClap(options);
        auto b = LoadClap(options);
        // b's first parameter goes to the opposite end from a's, then a renders before b. A third,
        // fresh instance must match a's output within 1e-6, so neither b's setting nor either
        // render may leak into shared state.
        if (a->NumParams() > 0) b->SetParam(0, a->GetParam(0) < 0.5f ? 1.0f : 0.0f);
        AudioBuffer in = MakeTones(*a, frames);
        AudioBuffer first = Render(*a, in, {});
        Render(*b, in, {});
        auto fresh = LoadClap(options);
        AudioBuffer again = Render(*fresh, in, {});
        const double d = MaxDifference(first, again, 0, frames);
        if (d > 1e-6) return Fail("an instance's output moved by " + Num(d));
        return Ok();
    });
}

}  // namespace vhost::validate
