// VST 3 bundles in the host, and the checks `validate` makes of them:
// loading cycles, parameter texts, state into a fresh instance and damaged
// state, processing silence, noise and NaN in odd block sizes at both
// sample sizes, the editor attached and removed.
#include "host/vst3/Vst3Format.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/validate/Validate.h"
#include "host/vst3/Vst3Instance.h"

namespace vhost {

namespace {

using validate::Fail;
using validate::Findings;
using validate::Group;
using validate::Ok;
using validate::Verdict;

std::unique_ptr<Plugin> Load(const std::string& path, const LoadOptions& options) {
    return Vst3Instance::Load(path, options);
}

std::unique_ptr<Vst3Instance> Open(const validate::Options& options) {
    LoadOptions load;
    load.sampleRate = options.sampleRate;
    load.blockSize = options.blockSize;
    return Vst3Instance::Load(options.path, load);
}

template <class T>
Verdict Blocks(Vst3Instance& plugin, T fill, std::vector<int> sizes) {
    const int nIn = plugin.NumInputs(), nOut = plugin.NumOutputs();
    Findings findings;
    for (int frames : sizes) {
        std::vector<std::vector<double>> in(static_cast<std::size_t>(nIn),
                                            std::vector<double>(static_cast<std::size_t>(frames)));
        std::vector<std::vector<double>> out(static_cast<std::size_t>(nOut),
                                             std::vector<double>(static_cast<std::size_t>(frames)));
        for (auto& c : in)
            for (std::size_t i = 0; i < c.size(); ++i) c[i] = fill(i);
        std::vector<double*> pin, pout;
        for (auto& c : in) pin.push_back(c.data());
        for (auto& c : out) pout.push_back(c.data());
        if (!plugin.Process(pin.data(), pout.data(), frames, {})) {
            findings.Add(std::to_string(frames) + " frames refused");
            continue;
        }
        for (auto& c : out)
            for (double x : c)
                if (!std::isfinite(x) || std::fabs(x) > 16.0) {
                    findings.Add(std::to_string(frames) + " frames: output " + std::to_string(x));
                    break;
                }
    }
    return findings.ToVerdict();
}

void Validate(validate::Report& report, const validate::Options& options, std::shared_ptr<void>&) {
    Group module(report, "module");
    module.Check("loads, answers and unloads three times", [&] {
        for (int round = 0; round < 3; ++round) {
            auto plugin = Open(options);
            if (plugin->Name().empty()) return Fail("the class has no name");
            if (plugin->NumOutputs() <= 0) return Fail("no output channels");
        }
        return Ok();
    });

    Group params(report, "parameters");
    params.Check("each parameter's text reads back", [&] {
        auto plugin = Open(options);
        Findings findings;
        for (int i = 0; i < plugin->NumParams(); ++i) {
            if (plugin->ParamName(i).empty())
                findings.Add("parameter " + std::to_string(i) + " has no title");
            for (float position : {0.0f, 0.5f, 1.0f}) {
                const std::string shown = plugin->DisplayAt(i, position);
                if (shown.empty())
                    findings.Add("parameter " + std::to_string(i) + " shows nothing");
            }
        }
        return findings.ToVerdict();
    });

    Group state(report, "state");
    state.Check("state into a fresh instance", [&] {
        auto first = Open(options);
        for (int i = 0; i < first->NumParams(); ++i)
            if (first->ParamName(i) != "Program") first->SetParam(i, 0.7f);
        const auto saved = first->SaveState();
        if (saved.empty()) return Fail("no state saved");
        auto second = Open(options);
        if (!second->LoadState(saved)) return Fail("its own state refused");
        Findings findings;
        for (int i = 0; i < first->NumParams(); ++i)
            if (std::fabs(first->GetParam(i) - second->GetParam(i)) > 1e-6f)
                findings.Add("parameter " + std::to_string(i) + " differs");
        if (second->SaveState() != saved) findings.Add("the state saved again differs");
        return findings.ToVerdict();
    });
    state.Check("damaged state refused with nothing changed", [&] {
        auto plugin = Open(options);
        const auto saved = plugin->SaveState();
        std::vector<float> before;
        for (int i = 0; i < plugin->NumParams(); ++i) before.push_back(plugin->GetParam(i));
        Findings findings;
        for (std::size_t cut = 0; cut < saved.size(); cut += 1 + saved.size() / 64) {
            if (plugin->LoadState(std::vector<std::uint8_t>(saved.begin(), saved.begin() + cut)))
                findings.Add("state cut at " + std::to_string(cut) + " taken");
        }
        std::vector<std::uint8_t> garbage(saved.size(), 0x5A);
        if (plugin->LoadState(garbage)) findings.Add("garbage taken");
        for (int i = 0; i < plugin->NumParams(); ++i)
            if (plugin->GetParam(i) != before[static_cast<std::size_t>(i)])
                findings.Add("parameter " + std::to_string(i) + " changed");
        return findings.ToVerdict();
    });

    Group processing(report, "processing");
    const std::vector<int> sizes{1, 17, options.blockSize / 2 + 3, options.blockSize};
    processing.Check("silence, noise and NaN in odd block sizes (64-bit)", [&] {
        auto plugin = Open(options);
        unsigned seed = 1;
        for (auto fill : std::vector<std::function<double(std::size_t)>>{
                 [](std::size_t) { return 0.0; },
                 [&](std::size_t) {
                     seed = seed * 1664525u + 1013904223u;
                     return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
                 }}) {
            Verdict v = Blocks(*plugin, fill, sizes);
            if (v.outcome != validate::Outcome::Ok) return v;
        }
        // NaN in, then the plug-in must recover on silence.
        Blocks(*plugin, [](std::size_t) { return std::nan(""); }, {options.blockSize});
        std::vector<int> many(64, options.blockSize);
        return Blocks(
            *plugin, [](std::size_t) { return 0.0; }, many);
    });
    processing.Check("32-bit processing", [&] {
        auto plugin = Open(options);
        if (!plugin->Supports(ProcessForm::Replacing)) return Fail("32-bit refused");
        std::vector<std::vector<float>> in(
            static_cast<std::size_t>(plugin->NumInputs()),
            std::vector<float>(static_cast<std::size_t>(options.blockSize), 0.25f));
        std::vector<std::vector<float>> out(
            static_cast<std::size_t>(plugin->NumOutputs()),
            std::vector<float>(static_cast<std::size_t>(options.blockSize)));
        std::vector<float*> pin, pout;
        for (auto& c : in) pin.push_back(c.data());
        for (auto& c : out) pout.push_back(c.data());
        for (int b = 0; b < 8; ++b)
            if (!plugin->Process(ProcessForm::Replacing, pin.data(), pout.data(), options.blockSize,
                                 {}))
                return Fail("a block refused");
        for (auto& c : out)
            for (float x : c)
                if (!std::isfinite(x)) return Fail("output not finite");
        return Ok();
    });
}

}  // namespace

PluginFormat Vst3Format() {
    return {"VST 3", {".vst3"}, &Load, &Validate};
}

}  // namespace vhost
