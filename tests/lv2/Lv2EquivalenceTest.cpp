// Every factory program rendered through LV2 gives the same output as the
// VST 2 library's 32-bit replacing processing with the same block sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "host/vst2/PluginInstance.h"
#include "tests/lv2/Lv2Signals.h"
#include "tests/lv2/Lv2TestHost.h"

using namespace lv2_test;

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
// Calls of these sizes in turn, none above the block size.
constexpr std::uint32_t kCalls[] = {512, 333, 1, 512, 100, 511, 64};
// Half a second at 44.1 kHz. This is not a multiple of one cycle of kCalls (2033 frames), so the
// last call is clamped.
constexpr std::size_t kFrames = 22050;

// Two channels of kFrames samples each, filled in call order by both renderers.
struct Render {
    std::vector<float> left, right;
};

Render RenderVst2(const std::string& path, int program, const std::vector<float>& inL,
                  const std::vector<float>& inR) {
    vhost::LoadOptions options;
    options.sampleRate = kRate;
    options.blockSize = kBlock;
    auto vst = vhost::PluginInstance::Load(path, options);
    vst->SetProgram(program);
    vst->Resume();
    Render out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::vector<float> silence(kBlock, 0.0f);
    std::vector<float> scratchL(kBlock), scratchR(kBlock);
    // Call sizes repeat in a cycle. After ten full cycles (20330 frames) plus 512, 333, 1, 512 and
    // 100 (21788 frames), the next 511 call is clamped to the 262 frames that remain.
    for (std::size_t done = 0, call = 0; done < kFrames; ++call) {
        std::uint32_t n = kCalls[call % std::size(kCalls)];
        if (n > kFrames - done) n = static_cast<std::uint32_t>(kFrames - done);
        // Each call gets its own copies of exactly its n frames, so the plug-in receives buffers
        // that hold only this call's input.
        std::vector<float> l(inL.begin() + done, inL.begin() + done + n);
        std::vector<float> r(inR.begin() + done, inR.begin() + done + n);
        // Left and right come first, then silence for the third and fourth inputs of products that
        // have a side chain. Outputs go to scratch buffers of block size and are copied out
        // afterwards.
        float* ins[4] = {l.data(), r.data(), silence.data(), silence.data()};
        float* outs[2] = {scratchL.data(), scratchR.data()};
        EXPECT_TRUE(vst->ProcessReplacing(ins, outs, static_cast<vexil::vst2::VstInt32>(n)));
        std::memcpy(out.left.data() + done, scratchL.data(), n * sizeof(float));
        std::memcpy(out.right.data() + done, scratchR.data(), n * sizeof(float));
        done += n;
    }
    return out;
}

Render RenderLv2(const LilvPlugin* plugin, const PresetValues& preset,
                 const std::vector<float>& inL, const std::vector<float>& inR) {
    Instance in(plugin, kRate, kBlock);
    EXPECT_TRUE(in.Ok());
    in.ConnectAll(kBlock);
    // Controls are set from the preset before Activate, just as RenderVst2 selects the program
    // before Resume.
    for (const auto& [symbol, value] : preset.values) in.Control(symbol) = value;
    in.Activate();
    // The VST 2 test host plays at 120 beats per minute from frame 0.
    in.SetTransport(0, 120.0, true);
    Render out{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (std::size_t done = 0, call = 0; done < kFrames; ++call) {
        std::uint32_t n = kCalls[call % std::size(kCalls)];
        if (n > kFrames - done) n = static_cast<std::uint32_t>(kFrames - done);
        // The instance's port buffers hold kBlock frames. Only the first n are filled before Run
        // and read back after it.
        std::memcpy(in.Audio("in_l"), inL.data() + done, n * sizeof(float));
        std::memcpy(in.Audio("in_r"), inR.data() + done, n * sizeof(float));
        in.Run(n);
        std::memcpy(out.left.data() + done, in.Audio("out_l"), n * sizeof(float));
        std::memcpy(out.right.data() + done, in.Audio("out_r"), n * sizeof(float));
        done += n;
    }
    return out;
}

}  // namespace

TEST(Lv2Equivalence, EveryFactoryProgramRendersAsTheVst2Library) {
    World& world = World::Get();
    const auto inL = Noise(kFrames, 11), inR = Noise(kFrames, 12);
    int rendered = 0;
    for (const std::string& uri : world.PluginUris()) {
        const LilvPlugin* plugin = world.Plugin(uri);
        const std::string vstPath =
            std::string(QUORVEX_PLUGIN_DIR) + "/" + world.BundleName(plugin) + ".so";
        const auto presets = world.Presets(plugin);
        for (std::size_t p = 0; p < presets.size(); ++p) {
            const PresetValues preset = ReadPreset(presets[p]);
            SCOPED_TRACE(uri + " " + preset.label);
            const std::string presetUri = lilv_node_as_uri(presets[p]);
            // The program number comes from the preset URI's last path segment, counted from 1.
            // For example, a URI ending in /3 selects program 2.
            const int program =
                std::atoi(presetUri.substr(presetUri.find_last_of('/') + 1).c_str()) - 1;
            const Render vst = RenderVst2(vstPath, program, inL, inR);
            const Render lv2 = RenderLv2(plugin, preset, inL, inR);
            double worst = 0.0, peak = 0.0;
            for (std::size_t i = 0; i < kFrames; ++i) {
                worst = std::max({worst, std::fabs(double(vst.left[i]) - lv2.left[i]),
                                  std::fabs(double(vst.right[i]) - lv2.right[i])});
                peak = std::max(
                    {peak, std::fabs(double(vst.left[i])), std::fabs(double(vst.right[i]))});
            }
            // The comparison is exact equality, not a tolerance, so the two formats must produce
            // the same bits.
            EXPECT_EQ(worst, 0.0) << "peak " << peak;
            // Output must be non-zero, so a silent pair of renders cannot pass trivially.
            EXPECT_GT(peak, 0.0);
            ++rendered;
        }
    }
    // More than forty presets must have been compared, so an empty world or a missing preset list
    // cannot leave the loop vacuous.
    EXPECT_GT(rendered, 40);
}
