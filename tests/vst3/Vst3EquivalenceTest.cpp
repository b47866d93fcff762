// The VST 3 and VST 2 libraries of a product are the same plug-in: every
// factory program renders the same 64-bit output from the same blocks, a
// change at a point inside a block lands on its frame, and parameter texts
// agree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/ParamSettings.h"
#include "host/vst2/PluginInstance.h"
#include "host/vst3/Vst3Instance.h"
#include "tests/vst3/Vst3TestHost.h"

using namespace vexil::vst3;
using namespace vst3_test;

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kBlocks = 12;

// Noise, different per channel and block.
void Fill(std::vector<std::vector<double>>& channels, unsigned seed) {
    for (std::size_t c = 0; c < channels.size(); ++c) {
        unsigned s = seed * 7919u + static_cast<unsigned>(c) * 104729u + 1u;
        for (auto& x : channels[c]) {
            s = s * 1664525u + 1013904223u;
            x = (static_cast<double>(s >> 8) / 16777216.0 - 0.5) * 0.7;
        }
    }
}

struct Pair {
    std::unique_ptr<vhost::PluginInstance> vst;
    std::vector<std::vector<double>> main, side, out3, out2;
};

// One block through both; false (and a failure) at the first difference.
bool SameBlock(Instance& v3, Pair& pair, int block, ParamChanges* changes, int splitAt = -1,
               int param = -1, float value = 0.0f) {
    Fill(pair.main, static_cast<unsigned>(block));
    Fill(pair.side, static_cast<unsigned>(block + 1000));
    std::vector<double*> in, out;
    for (auto& c : pair.main) in.push_back(c.data());
    for (auto& c : pair.side) in.push_back(c.data());
    while (static_cast<int>(in.size()) < pair.vst->NumInputs()) in.push_back(pair.main[0].data());
    for (auto& c : pair.out2) out.push_back(c.data());
    if (splitAt > 0) {
        EXPECT_TRUE(pair.vst->ProcessDouble(in.data(), out.data(), splitAt));
        pair.vst->SetParam(param, value);
        for (auto& p : in) p += splitAt;
        for (auto& p : out) p += splitAt;
        EXPECT_TRUE(pair.vst->ProcessDouble(in.data(), out.data(), kBlock - splitAt));
    } else {
        EXPECT_TRUE(pair.vst->ProcessDouble(in.data(), out.data(), kBlock));
    }
    const ProcessContext context = ContextAt(static_cast<std::int64_t>(block) * kBlock, kRate);
    EXPECT_EQ(v3.Process64(pair.main, pair.side, pair.out3, changes, &context), kResultOk);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
            if (pair.out3[c][i] != pair.out2[c][i]) {
                ADD_FAILURE() << "block " << block << " channel " << c << " frame " << i << ": "
                              << pair.out3[c][i] << " vs " << pair.out2[c][i];
                return false;
            }
    return true;
}

Pair MakePair(const Product& product, int program) {
    vhost::LoadOptions options;
    options.sampleRate = kRate;
    options.blockSize = kBlock;
    Pair pair;
    pair.vst = vhost::PluginInstance::Load(Vst2Path(product.file), options);
    if (program >= 0) pair.vst->SetProgram(program);
    pair.vst->Resume();
    pair.main.assign(2, std::vector<double>(kBlock));
    pair.side.assign(product.sideChain ? 2 : 0, std::vector<double>(kBlock));
    pair.out3.assign(2, std::vector<double>(kBlock));
    pair.out2.assign(static_cast<std::size_t>(pair.vst->NumOutputs()), std::vector<double>(kBlock));
    return pair;
}

ParameterInfo InfoOf(Instance& instance, int32 index) {
    ParameterInfo info{};
    EXPECT_EQ(instance.controller->getParameterInfo(index, info), kResultOk);
    return info;
}

}  // namespace

TEST(Vst3Equivalence, EveryProgramRendersAsInVst2) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Module module(BundlePath(product.file));
        Instance probe(module);
        ASSERT_NE(probe.controller, nullptr);
        // The program parameter is the last; hosts select program k with k/(N-1).
        // A product with one program has no program parameter.
        const ParameterInfo program = InfoOf(probe, probe.ParamCount() - 1);
        const bool listed = (program.flags & kIsProgramChange) != 0;
        const int programs = listed ? program.stepCount + 1 : 1;
        for (int k = 0; k < programs; ++k) {
            SCOPED_TRACE(k);
            Pair pair = MakePair(product, k);
            if (listed) {
                // The list holds the filled programs, in slot order; the VST 2
                // library keeps its empty slots after them.
                ASSERT_GE(pair.vst->NumPrograms(), programs);
                EXPECT_EQ(probe.Text(program.id, static_cast<double>(k) / (programs - 1)),
                          pair.vst->ProgramNameIndexed(k));
            }
            Instance v3(module);
            // As a host does while audio runs: the controller hears it, and
            // the processor in a flush without transport (odd programs) or
            // with the next block.
            ASSERT_TRUE(v3.Activate(kRate, kBlock));
            const double normalized = listed ? static_cast<double>(k) / (programs - 1) : 0.0;
            if (listed) {
                ASSERT_EQ(v3.controller->setParamNormalized(program.id, normalized), kResultOk);
            }
            ParamChanges changes;
            if (listed) changes.Add(program.id, 0, normalized);
            std::vector<std::vector<double>> none;
            if (k % 2) {
                ASSERT_EQ(v3.Process64(none, none, none, &changes), kResultOk);
            }
            for (int block = 0; block < kBlocks; ++block)
                if (!SameBlock(v3, pair, block, block == 0 && k % 2 == 0 ? &changes : nullptr))
                    break;
        }
    }
}

// A value sent at a frame inside the block takes effect at that frame.
TEST(Vst3Equivalence, ChangesLandOnTheirFrame) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Module module(BundlePath(product.file));
        Instance v3(module);
        Pair pair = MakePair(product, -1);
        ASSERT_TRUE(v3.Activate(kRate, kBlock));
        // The first continuous parameter, moved to a different place.
        int32 param = -1;
        for (int32 i = 0; i < v3.ParamCount() && param < 0; ++i)
            if (InfoOf(v3, i).stepCount == 0 && InfoOf(v3, i).id < 0x70000000) param = i;
        ASSERT_GE(param, 0);
        const float value = InfoOf(v3, param).defaultNormalizedValue < 0.5 ? 0.9f : 0.1f;
        ASSERT_TRUE(SameBlock(v3, pair, 0, nullptr));
        ParamChanges changes;
        changes.Add(static_cast<ParamID>(param), 200, value);
        EXPECT_TRUE(SameBlock(v3, pair, 1, &changes, 200, param, value));
        EXPECT_TRUE(SameBlock(v3, pair, 2, nullptr));
    }
}

TEST(Vst3Equivalence, ParameterTextsAsInVst2) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Module module(BundlePath(product.file));
        Instance v3(module);
        auto vst = vhost::PluginInstance::Load(Vst2Path(product.file));
        // Bypass, and the program where there is more than one.
        ASSERT_EQ(v3.ParamCount(), vst->NumParams() + (vst->NumPrograms() > 1 ? 2 : 1));
        for (int i = 0; i < vst->NumParams(); ++i) {
            const ParameterInfo info = InfoOf(v3, i);
            EXPECT_EQ(info.id, static_cast<ParamID>(i));
            std::string title;
            for (int u = 0; u < 128 && info.title[u]; ++u)
                title += static_cast<char>(info.title[u]);
            EXPECT_EQ(title, vst->ParamName(i));
            for (float position : {0.0f, 0.37f, 1.0f}) {
                vst->SetParam(i, position);
                const std::string shown = vst->ParamDisplay(i);
                EXPECT_EQ(v3.Text(info.id, position), shown) << "parameter " << i;
                // The displayed text reads back to a value that displays the same.
                String128 text{};
                for (std::size_t u = 0; u < shown.size(); ++u) text[u] = shown[u];
                double normalized = -1.0;
                ASSERT_EQ(v3.controller->getParamValueByString(info.id, text, normalized),
                          kResultOk)
                    << shown;
                EXPECT_EQ(v3.Text(info.id, normalized), shown) << "parameter " << i;
                // Plain and normalized agree with the product's shape.
                const double plain = v3.controller->normalizedParamToPlain(info.id, normalized);
                EXPECT_NEAR(v3.controller->plainParamToNormalized(info.id, plain), normalized,
                            1e-9);
            }
        }
    }
}

// A plain number given with --set goes through the controller's own
// conversion: the value is the number, to the last bit the conversion
// allows and never below it (the display cuts its digits).
TEST(Vst3Equivalence, PlainSettingsGoThroughTheController) {
    auto plugin = vhost::LoadPlugin(BundlePath("quorvex"));
    auto& vst3 = dynamic_cast<vhost::Vst3Instance&>(*plugin);
    IEditController* controller = vst3.Controller();
    const struct {
        const char* setting;
        ParamID id;
        double value;
        const char* shown;
    } cases[] = {
        {"cutoff filter frequency=1000", 22, 1000.0, "1000"},
        {"cutoff filter frequency=1.5k", 22, 1500.0, "1500"},
        {"envelope follower floor=-7.25", 9, -7.25, "-7.25"},
        {"ADSR gate hold=123", 13, 123.0, "123"},
    };
    for (const auto& c : cases) {
        vhost::ApplySettings(*plugin, std::nullopt, {c.setting});
        const double plain =
            controller->normalizedParamToPlain(c.id, controller->getParamNormalized(c.id));
        EXPECT_GE(plain, c.value) << c.setting;
        EXPECT_LE(plain - c.value, 1e-9 * std::fabs(c.value)) << c.setting;
        EXPECT_EQ(plugin->ParamDisplay(static_cast<int>(c.id)).rfind(c.shown, 0), 0u)
            << c.setting << ": " << plugin->ParamDisplay(static_cast<int>(c.id));
    }
}
