// Tempo-synced LFOs follow the host's tempo in every format the host speaks:
// the tempo a render runs at, and a tempo that changes while it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/ParamSettings.h"
#include "host/Plugin.h"
#include "host/Render.h"
#include "tests/host/HostTestSupport.h"

namespace {

constexpr double kRate = 44100.0;

// The multi-effect in each format this build has.
std::vector<std::string> Formats() {
    const std::string dir = QUORVEX_PLUGIN_DIR;
    std::vector<std::string> paths = {dir + "/quorvex" + HOST_LIBRARY_SUFFIX, dir + "/quorvex.clap",
                                      dir + "/quorvex.vst3"};
#if !defined(_WIN32)
    paths.push_back(dir + "/quorvex.lv2");
#endif
    return paths;
}

std::unique_ptr<vhost::Plugin> Load(const std::string& path) {
    vhost::LoadOptions options;
    options.sampleRate = kRate;
    options.blockSize = 256;
    return vhost::LoadPlugin(path, options);
}

// A 1 kHz tone; the synced LFO's swing of the output level shows in its
// envelope.
vhost::AudioBuffer Tone(double seconds) {
    vhost::AudioBuffer in;
    in.sampleRate = kRate;
    const std::size_t n = static_cast<std::size_t>(seconds * kRate);
    in.channels.assign(2, std::vector<float>(n));
    for (std::size_t i = 0; i < n; ++i)
        in.channels[0][i] = in.channels[1][i] =
            static_cast<float>(0.3 * std::sin(2.0 * 3.141592653589793 * 1000.0 * i / kRate));
    return in;
}

void Set(vhost::Plugin& plugin, const char* name, double normalized) {
    plugin.SetParam(vhost::FindParameter(plugin, name), static_cast<float>(normalized));
}

// Only the output level moves: LFO 1 (sine, synced, its fastest division:
// four cycles a beat) swings it; every effect and the limiter are off. The
// settings are the ends of their ranges or linear, so that they mean the
// same in every format.
void LevelFollowsLfo1(vhost::Plugin& plugin) {
    Set(plugin, "cutoff filter enable", 0.0);
    Set(plugin, "drive enable", 0.0);
    Set(plugin, "phaser enable", 0.0);
    Set(plugin, "chorus enable", 0.0);
    Set(plugin, "brickwall limit", 0.0);
    Set(plugin, "LFO 1 shape", 0.0);
    Set(plugin, "LFO 1 rate", 1.0);
    Set(plugin, "LFO 1 tempo sync", 1.0);
    Set(plugin, "output modulation source", 0.0);
    Set(plugin, "output modulation strength", 0.75);
    Set(plugin, "output", 0.5);
}

// LFO cycles between two frames: rising crossings of the level's mean by
// its peak per millisecond.
int Cycles(const vhost::AudioBuffer& out, std::size_t from, std::size_t to) {
    const std::size_t window = static_cast<std::size_t>(kRate / 1000.0);
    std::vector<double> level;
    for (std::size_t i = from; i + window <= to; i += window) {
        double peak = 0.0;
        for (std::size_t k = i; k < i + window; ++k)
            peak = std::max(peak, std::fabs(static_cast<double>(out.channels[0][k])));
        level.push_back(peak);
    }
    double mean = 0.0;
    for (double v : level) mean += v / static_cast<double>(level.size());
    int crossings = 0;
    for (std::size_t i = 1; i < level.size(); ++i)
        crossings += level[i - 1] < mean && level[i] >= mean;
    return crossings;
}

}  // namespace

TEST(TempoSync, FactoryProgramFollowsTheRenderTempoInEveryFormat) {
    const vhost::AudioBuffer in = Tone(1.5);
    for (const std::string& path : Formats()) {
        SCOPED_TRACE(path);
        if (!host_test::FileExists(path)) GTEST_SKIP() << path << " is not built";
        auto plugin = Load(path);
        plugin->SetProgram(2);
        ASSERT_EQ(plugin->ProgramName(), "[DRUM]  Decorate the Peaks");
        vhost::RenderOptions slow, fast;
        slow.transport.tempo = 60.0;
        fast.transport.tempo = 180.0;
        const vhost::AudioBuffer a = vhost::Render(*plugin, in, slow);
        const vhost::AudioBuffer b = vhost::Render(*plugin, in, fast);
        EXPECT_NE(a.channels, b.channels) << "60 and 180 BPM render alike";
    }
}

TEST(TempoSync, ATempoRampShortensTheLfoCycleInEveryFormat) {
    const double seconds = 4.0;
    const vhost::AudioBuffer in = Tone(seconds);
    const std::size_t second = static_cast<std::size_t>(kRate);
    const std::size_t end = in.channels[0].size();
    for (const std::string& path : Formats()) {
        SCOPED_TRACE(path);
        if (!host_test::FileExists(path)) GTEST_SKIP() << path << " is not built";
        auto plugin = Load(path);
        LevelFollowsLfo1(*plugin);
        // At 60 BPM: 4 cycles a second, all the way.
        vhost::RenderOptions steady;
        steady.transport.tempo = 60.0;
        const vhost::AudioBuffer flat = vhost::Render(*plugin, in, steady);
        EXPECT_NEAR(Cycles(flat, 0, 2 * second), 8, 1);
        EXPECT_NEAR(Cycles(flat, end - 2 * second, end), 8, 1);
        // From 60 to 180 BPM in a straight line: 12 cycles in the first two
        // seconds, 20 in the last two.
        vhost::RenderOptions ramp = steady;
        ramp.tempoRampTo = 180.0;
        const vhost::AudioBuffer rising = vhost::Render(*plugin, in, ramp);
        EXPECT_NEAR(Cycles(rising, 0, 2 * second), 12, 1);
        EXPECT_NEAR(Cycles(rising, end - 2 * second, end), 20, 1);
    }
}
