/*
 * Opens built products the way a host does and drives them for the hostile-host tests. Open loads
 * the library from the plug-in directory with the requested rate and block size, then resumes it,
 * so callers can process at once. Noise feeds seeded white noise through the replacing call block
 * by block and collects every output. Peak turns that output into one number, which is infinite on
 * any non-finite sample. Callers treat an empty result from Noise as infinite too.
 */
#include "tests/hostile_host/HostileHostKit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace hostile {

std::unique_ptr<vhost::PluginInstance> Open(const std::string& product, double rate,
                                            int blockSize) {
    vhost::LoadOptions options;
    options.sampleRate = rate;
    options.blockSize = blockSize;
    auto plugin = vhost::PluginInstance::Load(
        std::string(QUORVEX_PLUGIN_DIR) + "/" + product + HOSTILE_LIBRARY_SUFFIX, options);
    // The instance is returned already resumed, so a caller that changes settings must suspend
    // first and resume again.
    plugin->Resume();
    return plugin;
}

int ParamIndex(vhost::PluginInstance& plugin, const std::string& name) {
    for (int i = 0; i < plugin.NumParams(); ++i)
        if (plugin.ParamName(i) == name) return i;
    return -1;
}

std::vector<float> Noise(vhost::PluginInstance& plugin, int blocks, int frames, double amplitude,
                         std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(static_cast<float>(-amplitude),
                                                 static_cast<float>(amplitude));
    const auto n = static_cast<std::size_t>(frames);
    std::vector<std::vector<float>> in(static_cast<std::size_t>(plugin.NumInputs()),
                                       std::vector<float>(n));
    std::vector<std::vector<float>> out(static_cast<std::size_t>(plugin.NumOutputs()),
                                        std::vector<float>(n));
    std::vector<float*> inPtr, outPtr;
    for (auto& ch : in) inPtr.push_back(ch.data());
    for (auto& ch : out) outPtr.push_back(ch.data());
    std::vector<float> all;
    // Space is reserved for every block at once: for example, 20 blocks of 512 frames on two
    // outputs is 20480 samples.
    all.reserve(n * out.size() * static_cast<std::size_t>(blocks));
    for (int b = 0; b < blocks; ++b) {
        for (auto& ch : in)
            for (float& x : ch) x = sample(random);
        // A refused call returns an empty vector, never a partial one, so callers can tell failure
        // from silence.
        if (!plugin.ProcessReplacing(inPtr.data(), outPtr.data(), frames)) return {};
        for (const auto& ch : out) all.insert(all.end(), ch.begin(), ch.end());
    }
    return all;
}

double Peak(const std::vector<float>& samples) {
    double peak = 0.0;
    for (float x : samples) {
        // A single NaN or infinity anywhere makes the peak infinite straight away.
        if (!std::isfinite(x)) return std::numeric_limits<double>::infinity();
        peak = std::max(peak, static_cast<double>(std::fabs(x)));
    }
    return peak;
}

}  // namespace hostile
