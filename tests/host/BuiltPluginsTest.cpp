// Every plug-in of this build (the test product and the products), driven
// the way a host drives it: open, texts, programs, chunks, the three
// processing forms, close; the editor's size at the scale it settles on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "host/Render.h"
#include "host/vst2/PluginInstance.h"
#include "tests/host/HostTestSupport.h"
#include "tests/support/ScratchSettings.h"

#if !defined(_WIN32)
#include "host/EditorHostXvfb.h"
#endif

namespace {

using vhost::PluginInstance;
using vhost::ProcessForm;

// Each test loads at 48 kHz with 256-frame blocks, so instances loaded separately start from the
// same settings.
std::unique_ptr<PluginInstance> Load(const std::string& path) {
    vhost::LoadOptions options;
    options.sampleRate = 48000.0;
    options.blockSize = 256;
    return PluginInstance::Load(path, options);
}

class BuiltPlugins : public ::testing::Test {
  protected:
    void SetUp() override {
        plugins_ = host_test::BuiltPlugins();
        // An empty plug-in directory makes every test of this fixture skipped rather than passed.
        if (plugins_.empty()) GTEST_SKIP() << "no plug-ins built in " << QUORVEX_PLUGIN_DIR;
    }
    std::vector<std::string> plugins_;
};

TEST_F(BuiltPlugins, OpenDescribeAndSwitchPrograms) {
    for (const std::string& path : plugins_) {
        SCOPED_TRACE(path);
        auto plugin = Load(path);
        EXPECT_FALSE(plugin->EffectName().empty());
        EXPECT_GT(plugin->NumOutputs(), 0);
        EXPECT_GE(plugin->NumPrograms(), 1);
        // 2400 is the VST 2.4 version number.
        EXPECT_EQ(plugin->Dispatch(vexil::vst2::effGetVstVersion), 2400);
        for (int i = 0; i < plugin->NumParams(); ++i) {
            EXPECT_FALSE(plugin->ParamName(i).empty()) << "parameter " << i;
            // Both ends of the normalized 0 to 1 range must give a text.
            EXPECT_FALSE(plugin->DisplayAt(i, 0.0f).empty()) << "parameter " << i;
            EXPECT_FALSE(plugin->DisplayAt(i, 1.0f).empty()) << "parameter " << i;
        }
        // Switching from the last program down to 0 means each program is set while another one is
        // current.
        for (int p = plugin->NumPrograms() - 1; p >= 0; --p) {
            plugin->SetProgram(p);
            EXPECT_EQ(plugin->Program(), p);
            if (!plugin->ProgramNameIndexed(p).empty()) {
                EXPECT_EQ(plugin->ProgramName(), plugin->ProgramNameIndexed(p));
            }
        }
        if (plugin->HasEditor()) {
            auto rect = plugin->EditorRect();
            // An ASSERT here ends the whole test at the first plug-in whose editor gives no
            // rectangle.
            ASSERT_TRUE(rect);
            EXPECT_GT(rect->right - rect->left, 0);
            EXPECT_GT(rect->bottom - rect->top, 0);
        }
    }
}

TEST_F(BuiltPlugins, ChunksRoundTrip) {
    for (const std::string& path : plugins_)
        for (bool program : {false, true}) {
            SCOPED_TRACE(path + (program ? " program" : " bank"));
            auto source = Load(path);
            source->SetProgram(source->NumPrograms() - 1);
            for (int i = 0; i < source->NumParams(); ++i)
                source->SetParam(i, static_cast<float>((i * 37 % 100) / 100.0));
            const std::vector<std::uint8_t> saved = source->GetChunk(program);
            if (saved.empty()) continue;  // no chunks offered
            auto target = Load(path);
            // A bank restores every slot and makes the current one live; the
            // current index is the host's to set, as it does on project load.
            target->SetProgram(source->Program());
            // The chunk goes into a fresh instance whose program index was set first, so in
            // program mode it lands in the same slot.
            ASSERT_TRUE(target->SetChunk(saved, program));
            for (int i = 0; i < source->NumParams(); ++i)
                EXPECT_EQ(target->ParamDisplay(i), source->ParamDisplay(i)) << "parameter " << i;
            // Saving again must give the exact same bytes.
            EXPECT_EQ(target->GetChunk(program), saved);
        }
}

TEST_F(BuiltPlugins, ThreeProcessingFormsAgree) {
    // A quarter second of two-channel signal: 12000 frames at 48 kHz.
    const vhost::AudioBuffer input = host_test::TestSignal(2, 48000 / 4, 48000.0);
    for (const std::string& path : plugins_) {
        SCOPED_TRACE(path);
        std::vector<vhost::AudioBuffer> outputs;
        for (ProcessForm form :
             {ProcessForm::Replacing, ProcessForm::Accumulating, ProcessForm::Double}) {
            // A fresh instance for each form, so no state carries from one render into the next.
            auto plugin = Load(path);
            // Skipping the double form leaves two or three renders to compare.
            if (form == ProcessForm::Double && !plugin->SupportsDouble()) continue;
            vhost::RenderOptions options;
            options.form = form;
            outputs.push_back(vhost::Render(*plugin, input, options));
        }
        for (const vhost::AudioBuffer& out : outputs) {
            ASSERT_EQ(out.Frames(), input.Frames());
            for (const auto& channel : out.channels)
                for (float v : channel) ASSERT_TRUE(std::isfinite(v));
        }
        // k starts at 1: every form is compared with the first, the replacing render. The 1e-4
        // tolerance allows for single against double precision.
        for (size_t k = 1; k < outputs.size(); ++k)
            for (size_t c = 0; c < outputs[0].channels.size(); ++c)
                for (size_t i = 0; i < input.Frames(); ++i)
                    ASSERT_NEAR(outputs[k].channels[c][i], outputs[0].channels[c][i], 1e-4)
                        << "form " << k << " channel " << c << " frame " << i;
    }
}

}  // namespace

#if !defined(_WIN32)
// VST 2 has no scale call: the rectangle is the editor's at the scale the
// user chose for the product (the settings file), else the desktop's
// (Xft.dpi of the display).
TEST_F(BuiltPlugins, EditorRectFollowsTheUsersChoiceThenTheDesktop) {
    ScratchSettings settings;
    // Cleared so the expected scale depends only on the settings file and the display's DPI.
    unsetenv("GDK_SCALE");
    vhost::PrivateXvfb xvfb(640, 480);
    auto size = [](const std::string& path) {
        auto rect = Load(path)->EditorRect();
        return rect ? std::make_pair(rect->right - rect->left, rect->bottom - rect->top)
                    : std::make_pair(0, 0);
    };
    for (const std::string& path : plugins_) {
        SCOPED_TRACE(path);
        // rfind with position 0 tests for a prefix: only files whose names start with "quorvex"
        // get the scale cases.
        if (std::filesystem::path(path).filename().string().rfind("quorvex", 0) != 0) continue;
        const auto base = size(path);
        if (base.first == 0) continue;  // no editor
        struct Case {
            double dpi;
            const char* remembered;  // the settings file
            double scale;
        };
        // With nothing remembered, the scale is dpi/96: 192 gives 2 and 144 gives 1.5. A
        // remembered value wins over the DPI. "7" is ignored, so 192 dpi gives 2 again.
        const Case cases[] = {
            {192, "", 2.0},    {144, "", 1.5}, {96, "", 1.0},
            {192, "1.5", 1.5}, {96, "2", 2.0}, {192, "7", 2.0},  // out of range: ignored
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.dpi) + " dpi, remembered " + c.remembered);
            xvfb.SetDpi(c.dpi);
            std::string text;
            // One line of "id scale" for each product id, so whichever product is loaded finds its
            // own entry.
            if (*c.remembered)
                for (const char* id : {"com.norvu.quorvex", "com.norvu.quorvex.phaser",
                                       "com.norvu.quorvex.chorus", "com.norvu.quorvex.drive"})
                    text += std::string(id) + " " + c.remembered + "\n";
            settings.Write(text);
            const auto got = size(path);
            // lround of the scaled base, for example a width of 301 at 1.5 gives 451.5, which
            // becomes 452.
            EXPECT_EQ(got.first, std::lround(base.first * c.scale));
            EXPECT_EQ(got.second, std::lround(base.second * c.scale));
        }
        // Restores an empty settings file and 96 dpi so the next plug-in's base size is measured
        // at scale 1.
        settings.Write("");
        xvfb.SetDpi(96);
    }
}
#endif
