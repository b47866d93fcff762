// quorvex-host validate for LV2: the checks a strict LV2 host makes, in
// groups: the Turtle data, the ports, the features, instantiation, state,
// processing, presets and the UI.
#include <fcntl.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/EditorHost.h"
#include "host/HostError.h"
#include "host/lv2/Lv2Format.h"
#include "host/lv2/Lv2Instance.h"
#include "host/lv2/Lv2Properties.h"
#include "host/validate/ScaleChecks.h"
#include "host/validate/SharedChecks.h"
#include "host/validate/Validate.h"
#include "host/validate/WindowChecks.h"

namespace vhost {

namespace {

using namespace validate;

// The number of instantiate, run and clean-up cycles, and of editor open and close cycles.
constexpr int kCycles = 10;

// A fresh instance at the run's rate and block size; each caller owns and destroys its own.
std::unique_ptr<Lv2Instance> Open(const Options& options) {
    LoadOptions load;
    load.sampleRate = options.sampleRate;
    load.blockSize = options.blockSize;
    return Lv2Instance::Load(options.path, load);
}

// Whatever lilv and the plug-in print to the error stream while 'body' runs.
std::string ErrorsOf(const std::function<void()>& body) {
    // A template for mkstemp, which replaces the trailing Xs in place.
    char path[] = "/tmp/quorvex-lv2-XXXXXX";
    const int file = mkstemp(path);
    // Without a temporary file, the body still runs and no messages are reported.
    if (file < 0) {
        body();
        return {};
    }
    // Flushing first sends output buffered before the redirection to the real error stream rather
    // than to the file.
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file, 2);
    try {
        body();
    } catch (...) {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        close(file);
        unlink(path);
        throw;
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    // The file is read by path once descriptor 2 is back, then removed.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path);
    return text;
}

// Owns one buffer per channel and the pointer arrays RunRaw takes. The buffers are never resized
// after construction, which keeps those pointers valid.
struct Audio {
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPtr, outPtr;
    Audio(int numIn, int numOut, int frames)
        : in(static_cast<size_t>(numIn), std::vector<float>(static_cast<size_t>(frames))),
          out(static_cast<size_t>(numOut), std::vector<float>(static_cast<size_t>(frames))) {
        for (auto& v : in) inPtr.push_back(v.data());
        for (auto& v : out) outPtr.push_back(v.data());
    }
    // kind 0 gives silence, 1 gives noise in -0.5..0.5, and 2 gives noise with NaN and infinity.
    // The seed carries on across channels, so each channel gets different noise.
    void Fill(int kind, std::uint32_t seed) {
        for (auto& ch : in)
            for (size_t i = 0; i < ch.size(); ++i) {
                // A linear congruential step. The top 24 bits divided by 2^24 give a value in [0,
                // 1), which is then shifted to [-0.5, 0.5).
                seed = seed * 1664525u + 1013904223u;
                const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                ch[i] = kind == 0 ? 0.0f : noise;
                // Frames 5, 94, 183, 272 and so on are replaced: odd positions (5, 183) take NaN
                // and even ones (94, 272) take infinity.
                if (kind == 2 && i % 89 == 5) ch[i] = i % 2 ? NAN : INFINITY;
            }
    }
    // Looks only at the first 'frames' samples of every output channel.
    bool Finite(int frames) const {
        for (const auto& ch : out)
            for (int i = 0; i < frames; ++i)
                if (!std::isfinite(ch[static_cast<size_t>(i)])) return false;
        return true;
    }
};

void CheckDescription(Report& report, const Options& options) {
    Group g(report, "turtle");
    g.Check("the description loads in lilv without a message", [&] {
        // The instance is made and destroyed inside the capture, so anything printed while loading
        // or destroying counts.
        const std::string errors = ErrorsOf([&] { Open(options); });
        // Reports only the first line of the captured text.
        if (!errors.empty()) return Fail(errors.substr(0, errors.find('\n')));
        return Ok();
    });
    // One instance serves every ports and features check.
    auto plugin = Open(options);
    Group ports(report, "ports");
    ports.Check(
        "every port has a symbol and a name; control inputs a range holding the default", [&] {
            Findings f;
            const LilvPlugin* p = plugin->Lilv();
            for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(p); ++i) {
                const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
                // The name node is freed on each pass; the symbol is not.
                LilvNode* name = lilv_port_get_name(p, port);
                if (!lilv_port_get_symbol(p, port) || !name)
                    f.Add("port " + std::to_string(i) + " lacks a symbol or name");
                lilv_node_free(name);
            }
            for (int i = 0; i < plugin->NumParams(); ++i) {
                const auto& c = plugin->ControlAt(i);
                // Equal bounds fail, as well as a default outside them.
                if (!(c.minimum < c.maximum) || c.defaultValue < c.minimum ||
                    c.defaultValue > c.maximum)
                    f.Add(c.symbol + ": default " + std::to_string(c.defaultValue) + " outside " +
                          std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
            }
            return f.ToVerdict();
        });
    ports.Check("control outputs have a default inside their range", [&] {
        // Hosts show an output's default until the first block has run.
        Findings f;
        const LilvPlugin* p = plugin->Lilv();
        LilvNode* control = lilv_new_uri(plugin->World(), LV2_CORE__ControlPort);
        LilvNode* output = lilv_new_uri(plugin->World(), LV2_CORE__OutputPort);
        for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(p); ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
            // Only ports that are both control ports and outputs are checked.
            if (!lilv_port_is_a(p, port, control) || !lilv_port_is_a(p, port, output)) continue;
            LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
            lilv_port_get_range(p, port, &def, &min, &max);
            const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(p, port));
            // A missing bound is not checked, but a missing default is a finding.
            if (!def)
                f.Add(symbol + ": no default");
            else if ((min && lilv_node_as_float(def) < lilv_node_as_float(min)) ||
                     (max && lilv_node_as_float(def) > lilv_node_as_float(max)))
                f.Add(symbol + ": default outside its range");
            lilv_node_free(def);
            lilv_node_free(min);
            lilv_node_free(max);
        }
        lilv_node_free(control);
        lilv_node_free(output);
        return f.ToVerdict();
    });
    ports.Check("audio inputs and outputs", [&] {
        // The output is checked first, so a plug-in with neither reports the missing output. One
        // with outputs but no input fails too.
        if (plugin->NumOutputs() < 1) return Fail("no audio output");
        if (plugin->NumInputs() < 1) return Fail("no audio input");
        return Ok();
    });
    Group features(report, "features");
    features.Check("requires only features hosts provide", [&] {
        const auto missing = plugin->MissingFeatures();
        // Only the first missing feature is named.
        return missing.empty() ? Ok() : Fail("requires " + missing.front());
    });
    features.Check("an editor with an idle interface requires ui:idleInterface", [&] {
        // Offered as extension data only, a host need not call idle at all.
        LilvWorld* world = plugin->World();
        LilvUIs* uis = lilv_plugin_get_uis(plugin->Lilv());
        LilvNode* extension = lilv_new_uri(world, LV2_CORE__extensionData);
        LilvNode* required = lilv_new_uri(world, LV2_CORE__requiredFeature);
        LilvNode* idle = lilv_new_uri(world, LV2_UI__idleInterface);
        Findings f;
        LILV_FOREACH(uis, i, uis) {
            const LilvNode* ui = lilv_ui_get_uri(lilv_uis_get(uis, i));
            // A UI that offers the idle interface as extension data must also list it as a
            // required feature.
            if (lilv_world_ask(world, ui, extension, idle) &&
                !lilv_world_ask(world, ui, required, idle))
                f.Add(std::string(lilv_node_as_uri(ui)) + " does not require it");
        }
        lilv_node_free(idle);
        lilv_node_free(required);
        lilv_node_free(extension);
        lilv_uis_free(uis);
        return f.ToVerdict();
    });
}

void CheckLifecycle(Report& report, const Options& options) {
    Group g(report, "lifecycle");
    g.Check("instantiates, activates, runs and cleans up " + std::to_string(kCycles) + " times",
            [&] {
                // Each cycle builds, activates, runs one block, deactivates, activates again
                // without running and deactivates; the instance is destroyed at the end of the
                // pass.
                for (int i = 0; i < kCycles; ++i) {
                    auto plugin = Open(options);
                    Audio a(plugin->NumInputs(), plugin->NumOutputs(), options.blockSize);
                    plugin->Resume();
                    plugin->RunRaw(a.inPtr.data(), a.outPtr.data(),
                                   static_cast<std::uint32_t>(options.blockSize));
                    plugin->Suspend();
                    plugin->Resume();
                    plugin->Suspend();
                }
                return Ok();
            });
}

void CheckState(Report& report, const Options& options) {
    Group g(report, "state");
    auto source = Open(options);
    Lv2PropertySet saved;
    // Skips when saving fails or saves nothing. 'source' is otherwise left alone and supplies the
    // good set for every bad one below.
    if (SaveLv2State(*source, saved) != LV2_STATE_SUCCESS || saved.properties.empty()) {
        g.Skip("state", "the plug-in stores no state properties");
        return;
    }
    CheckSharedState(g, [&] { return std::unique_ptr<Plugin>(Open(options)); });
    g.Check("damaged, mistyped and missing properties are refused with nothing changed", [&] {
        auto target = Open(options);
        // The target's state before any bad set, compared after each refusal.
        const auto before = target->SaveState();
        Lv2PropertySet good;
        SaveLv2State(*source, good);
        Findings f;
        auto refuse = [&](const char* what, const Lv2PropertySet& set) {
            if (RestoreLv2State(*target, set) == LV2_STATE_SUCCESS)
                f.Add(std::string(what) + " was accepted");
            else if (target->SaveState() != before)
                f.Add(std::string(what) + " changed the state");
        };
        for (size_t k = 0; k < good.properties.size(); ++k) {
            // Copies the good set and changes only property k, so each finding comes from one
            // damaged property.
            auto with = [&](auto change) {
                Lv2PropertySet s = good;
                change(s.properties[k]);
                return s;
            };
            refuse("a truncated property",
                   with([](Lv2Property& p) { p.value.resize(p.value.size() / 2); }));
            refuse("an empty property", with([](Lv2Property& p) { p.value.clear(); }));
            refuse("a property of another type",
                   with([](Lv2Property& p) { p.type = LV2_ATOM__String; }));
            refuse("a damaged property", with([](Lv2Property& p) {
                       // XORs at most the first 8 bytes with 0x5a.
                       for (size_t i = 0; i < p.value.size() && i < 8; ++i) p.value[i] ^= 0x5a;
                   }));
        }
        // An empty set stands for every property missing at once.
        refuse("a missing property", Lv2PropertySet{});
        return f.ToVerdict();
    });
}

void CheckParameters(Report& report, const Options& options) {
    Group g(report, "parameters");
    CheckSharedParameters(g, [&] { return std::unique_ptr<Plugin>(Open(options)); });
}

void CheckProcessing(Report& report, const Options& options) {
    Group g(report, "processing");
    CheckSharedProcessing(g, [&] { return std::unique_ptr<Plugin>(Open(options)); });
    // One instance, active from here until the Suspend after both checks.
    auto plugin = Open(options);
    const int block = options.blockSize;
    Audio a(plugin->NumInputs(), plugin->NumOutputs(), block);
    plugin->Resume();
    // Stricter than the shared rule, which lets the block that carries the
    // NaN out as it is.
    g.Check("NaN and infinity in noise give finite output in the same block", [&] {
        // Eight rounds with seeds 1 to 8; every block must be finite as it comes out.
        for (int round = 0; round < 8; ++round) {
            a.Fill(2, static_cast<std::uint32_t>(round + 1));
            plugin->RunRaw(a.inPtr.data(), a.outPtr.data(), static_cast<std::uint32_t>(block));
            if (!a.Finite(block))
                return Fail("non-finite output in block " + std::to_string(round));
        }
        return Ok();
    });
    g.Check("a run of no frames", [&] {
        // A zero-frame run between two noisy fills; the full block after it must be finite.
        a.Fill(1, 1);
        plugin->RunRaw(a.inPtr.data(), a.outPtr.data(), 0);
        a.Fill(1, 2);
        plugin->RunRaw(a.inPtr.data(), a.outPtr.data(), static_cast<std::uint32_t>(block));
        if (!a.Finite(block)) return Fail("non-finite output in the block after it");
        return Ok();
    });
    plugin->Suspend();
}

void CheckPresets(Report& report, const Options& options) {
    Group g(report, "presets");
    auto plugin = Open(options);
    if (plugin->NumPrograms() == 0) {
        g.Skip("presets", "the plug-in has no presets");
        return;
    }
    g.Check("all " + std::to_string(plugin->NumPrograms()) +
                " presets load, are named and set every control",
            [&] {
                Findings f;
                for (int i = 0; i < plugin->NumPrograms(); ++i) {
                    const std::string name = plugin->ProgramNameIndexed(i);
                    // A nameless preset is reported but still loaded and checked.
                    if (name.empty()) f.Add("preset " + std::to_string(i) + " has no label");
                    // Every control away from where the preset puts it.
                    for (int k = 0; k < plugin->NumParams(); ++k) plugin->SetPortValue(k, NAN);
                    // Every control was set to NaN just before, so any control the preset does not
                    // write still reads NaN.
                    plugin->SetProgram(i);
                    for (int k = 0; k < plugin->NumParams(); ++k)
                        if (std::isnan(plugin->PortValue(k)))
                            f.Add(name + " leaves " + plugin->ControlAt(k).symbol + " unset");
                }
                return f.ToVerdict();
            });
}

void CheckUi(Report& report, const Options& options, std::shared_ptr<void>& keepAlive) {
    Group g(report, "editor");
    auto plugin = Open(options);
    if (!plugin->HasEditor()) {
        g.Skip("editor", "the plug-in has no X11 UI");
        return;
    }
    if (!options.editor) {
        g.Skip("editor", "--no-editor was given");
        return;
    }
    // Needs a fixed 1280 by 1024 display; without one, the group ends here.
    if (!DisplayForEditors(g, "editor", 1280, 1024, keepAlive)) return;
    g.Check("tells its size through ui:resize", [&] {
        const auto extent = plugin->EditorExtent();
        if (!extent) return Fail("no size");
        if (extent->first <= 0 || extent->second <= 0) return Fail("an empty size");
        return Ok();
    });
    g.Check("opens, paints and closes " + std::to_string(kCycles) + " times", [&] {
        Audio a(plugin->NumInputs(), plugin->NumOutputs(), options.blockSize);
        // Resumed once for all cycles; each cycle runs one block while its editor is open.
        plugin->Resume();
        for (int cycle = 1; cycle <= kCycles; ++cycle) {
            auto host = EditorHost::Open(*plugin);
            plugin->RunRaw(a.inPtr.data(), a.outPtr.data(),
                           static_cast<std::uint32_t>(options.blockSize));
            host->Pump(150);
            const EditorPixels pixels = host->Capture();
            bool varied = false;
            // Painted means some pixel differs from the first, so a window filled with one colour
            // counts as nothing painted.
            for (std::uint32_t p : pixels.rgb) varied |= p != pixels.rgb.front();
            if (!varied) return Fail("opening " + std::to_string(cycle) + ": nothing painted");
            host->CloseEditor();
            // Closing through the host must leave the instance with no editor open.
            if (plugin->EditorOpen()) return Fail("still open after closing");
        }
        plugin->Suspend();
        return Ok();
    });
}

}  // namespace

namespace validate {

// Groups run in this order, each loading instances of its own.
void ValidateLv2(Report& report, const Options& options, std::shared_ptr<void>& keepAlive) {
    CheckDescription(report, options);
    CheckLifecycle(report, options);
    CheckParameters(report, options);
    CheckState(report, options);
    CheckProcessing(report, options);
    CheckPresets(report, options);
    CheckUi(report, options, keepAlive);
    CheckEditorScales(
        report, options, [&] { return std::unique_ptr<Plugin>(Open(options)); }, keepAlive, false);
}

}  // namespace validate
}  // namespace vhost
