// The built plug-in libraries through our host library, as a host runs them:
// 32-bit (processReplacing) and 64-bit (processDoubleReplacing) blocks of 512
// frames of pink noise, in nanoseconds per stereo frame, with the ratio of
// each product to its floor, floors and products timed in interleaved rounds
// of one run.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/floor/FloorItems.h"
#include "bench/support/Configs.h"
#include "bench/support/Harness.h"
#include "host/HostError.h"
#include "host/vst2/PluginInstance.h"

namespace {

// One plug-in instance with everything it needs to process on its own. The in32 and in64 vectors
// hold `length` frames of pink noise per input channel, and the out vectors hold one block per
// output channel. The pointer vectors are the channel arrays the process calls take. `at` is the
// frame where the next block's input starts.
struct Loaded {
    std::unique_ptr<vhost::PluginInstance> plugin;
    std::vector<std::vector<float>> in32, out32;
    std::vector<std::vector<double>> in64, out64;
    std::vector<float*> inPtr32, outPtr32;
    std::vector<double*> inPtr64, outPtr64;
    // Set to the sample rate rounded down to whole blocks, so every block read from `at` lies
    // inside the input. For example, 44100 / 512 = 86 in integer division, and 86 * 512 = 44032
    // frames.
    long length = 0;
    long at = 0;
};

// Gives "folder/library.dll" on Windows and "folder/library.so" elsewhere, for example
// "plugins/quorvex_drive.so".
std::string LibraryPath(const std::string& folder, const std::string& library) {
#if defined(_WIN32)
    return folder + "/" + library + ".dll";
#else
    return folder + "/" + library + ".so";
#endif
}

// One loaded instance per configuration and sample format, so every item
// keeps its own state running.
std::shared_ptr<Loaded> Load(const std::string& folder, const qbench::ProductConfig& c) {
    auto l = std::make_shared<Loaded>();
    vhost::LoadOptions options;
    options.sampleRate = c.sampleRate;
    options.blockSize = qbench::kBlockFrames;
    // The program comes first, then the parameters, then Resume, which is the order a host uses.
    // Processing therefore starts with these settings in force.
    l->plugin = vhost::PluginInstance::Load(LibraryPath(folder, c.library), options);
    l->plugin->SetProgram(c.program);
    for (const auto& [index, value] : c.settings)
        l->plugin->SetParam(index, static_cast<float>(value));
    l->plugin->Resume();
    l->length = static_cast<long>(c.sampleRate) / qbench::kBlockFrames * qbench::kBlockFrames;
    const int nIn = l->plugin->NumInputs();
    const int nOut = l->plugin->NumOutputs();
    for (int ch = 0; ch < nIn; ++ch) {
        // Each channel gets its own seed (11, 12, ...), but the seeds are the same in every Load.
        // The 32-bit and 64-bit instances of one configuration therefore see the same signal, with
        // in32 holding a float copy of the double noise.
        const std::vector<double> noise = qbench::PinkNoise(l->length, 11 + ch);
        l->in64.push_back(noise);
        l->in32.emplace_back(noise.begin(), noise.end());
    }
    // The outputs are one block long and are overwritten by every call. Their pointers are taken
    // once below, because these vectors are never resized afterwards.
    l->out32.assign(static_cast<size_t>(nOut), std::vector<float>(qbench::kBlockFrames));
    l->out64.assign(static_cast<size_t>(nOut), std::vector<double>(qbench::kBlockFrames));
    l->inPtr32.resize(static_cast<size_t>(nIn));
    l->inPtr64.resize(static_cast<size_t>(nIn));
    for (auto& v : l->out32) l->outPtr32.push_back(v.data());
    for (auto& v : l->out64) l->outPtr64.push_back(v.data());
    return l;
}

// Points each input channel at the block starting at `at`, processes kBlockFrames frames, then
// moves on. Because `length` is a whole number of blocks, the position wraps exactly: 43520 + 512
// = 44032 = length, so it goes back to 0.
void Run32(Loaded& l) {
    for (size_t ch = 0; ch < l.in32.size(); ++ch) l.inPtr32[ch] = &l.in32[ch][l.at];
    l.plugin->ProcessReplacing(l.inPtr32.data(), l.outPtr32.data(), qbench::kBlockFrames);
    l.at += qbench::kBlockFrames;
    if (l.at >= l.length) l.at = 0;
}

// The same walk as Run32, on the double buffers through the 64-bit process call.
void Run64(Loaded& l) {
    for (size_t ch = 0; ch < l.in64.size(); ++ch) l.inPtr64[ch] = &l.in64[ch][l.at];
    l.plugin->ProcessDouble(l.inPtr64.data(), l.outPtr64.data(), qbench::kBlockFrames);
    l.at += qbench::kBlockFrames;
    if (l.at >= l.length) l.at = 0;
}

}  // namespace

int main(int argc, char** argv) {
    qbench::RunOptions options;
    // The plug-in folder built into the binary, which --plugins=DIR replaces.
    options.plugins = QUORVEX_PLUGIN_DIR;
    // Exits with 2 on bad arguments, 1 on a load or write failure, and 0 otherwise.
    if (!qbench::ParseOptions(argc, argv, options)) return 2;
    std::vector<qbench::Item> items = qbench::FloorItems();
    std::vector<std::shared_ptr<Loaded>> keep;
    try {
        for (const qbench::ProductConfig& c : qbench::ProductConfigs()) {
            const std::string floor = qbench::FloorItemName(c.floor);
            // Separate instances for the two formats, so neither one's filter state or input
            // position is moved by the other's calls.
            std::shared_ptr<Loaded> a = Load(options.plugins, c);
            std::shared_ptr<Loaded> b = Load(options.plugins, c);
            keep.push_back(a);
            keep.push_back(b);
            // The floor's name is what RunInterleaved looks up to give each item its ratio.
            // Passing kBlockFrames lets the times come out per frame.
            items.push_back({"host32/" + c.name, floor, qbench::kBlockFrames, [a] { Run32(*a); }});
            items.push_back({"host64/" + c.name, floor, qbench::kBlockFrames, [b] { Run64(*b); }});
        }
    } catch (const vhost::HostError& e) {
        std::fprintf(stderr, "cannot load a plug-in from %s: %s\n", options.plugins.c_str(),
                     e.what());
        return 1;
    }
    const std::string title =
        "Floors and the plug-ins in " + options.plugins + " through the host, ns per stereo frame";
    return qbench::PrintResults(qbench::RunInterleaved(items, options), title.c_str(), options) ? 0
                                                                                                : 1;
}
