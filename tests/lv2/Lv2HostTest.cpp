// The command-line host's LV2 side: bundles and URIs loaded through the
// format-neutral interface, presets by name rendering as the VST 2 library's
// programs do, changes landing on their frame, state through the host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/EditorHost.h"
#include "host/EditorHostXvfb.h"
#include "host/HostError.h"
#include "host/ParamSettings.h"
#include "host/Plugin.h"
#include "host/Render.h"
#include "host/lv2/Lv2Instance.h"
#include "tests/lv2/Lv2Signals.h"

namespace {

const char* const kProducts[] = {"quorvex", "quorvex_phaser", "quorvex_chorus", "quorvex_drive"};

std::string Bundle(const std::string& name) {
    return std::string(QUORVEX_PLUGIN_DIR) + "/" + name + ".lv2";
}

vhost::AudioBuffer Signal(std::size_t frames) {
    vhost::AudioBuffer in;
    in.sampleRate = 44100.0;
    in.channels = {lv2_test::Noise(frames, 5), lv2_test::Noise(frames, 6)};
    for (auto& ch : in.channels)
        for (std::size_t i = 0; i < frames; ++i) ch[i] *= 1.5f * static_cast<float>(i % 700) / 700;
    return in;
}

}  // namespace

TEST(Lv2Host, LoadsByBundleAndByUriAndNamesWhatItLoaded) {
    // An LV2 path holding our bundles alone.
    const auto path = std::filesystem::temp_directory_path() / "quorvex-lv2-path";
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    for (const char* name : kProducts)
        std::filesystem::create_directory_symlink(Bundle(name),
                                                  path / (std::string(name) + ".lv2"));
    setenv("LV2_PATH", path.c_str(), 1);
    auto byBundle = vhost::LoadPlugin(Bundle("quorvex_phaser"));
    EXPECT_STREQ(byBundle->FormatName(), "LV2");
    EXPECT_EQ(byBundle->Name(), "Quorvex Phaser");
    auto byUri = vhost::LoadPlugin("https://norvu.com/plugins/com.norvu.quorvex.phaser");
    EXPECT_EQ(byUri->Name(), byBundle->Name());
    // The class the Turtle declares, though neither world was given the
    // LV2 core bundle that names it (this path holds our bundles alone).
    for (vhost::Plugin* p : {byBundle.get(), byUri.get()})
        EXPECT_NE(p->Describe().find("\nclass:       Phaser Plugin\n"), std::string::npos)
            << p->Describe();
    EXPECT_EQ(byUri->NumParams(), byBundle->NumParams());
    EXPECT_THROW(vhost::LoadPlugin(Bundle("nothing-here")), vhost::HostError);
    EXPECT_THROW(vhost::LoadPlugin("https://norvu.com/plugins/none"), vhost::HostError);
    std::filesystem::remove_all(path);
}

// Every product, its first and last preset chosen by name, against the VST 2
// library's program of that name, at the same block size: bit for bit.
TEST(Lv2Host, PresetsByNameRenderAsTheVst2Programs) {
    const auto input = Signal(20000);
    for (const char* name : kProducts) {
        SCOPED_TRACE(name);
        auto lv2 = vhost::LoadPlugin(Bundle(name));
        auto vst = vhost::LoadPlugin(std::string(QUORVEX_PLUGIN_DIR) + "/" + name + ".so");
        // A product without factory programs renders at its defaults.
        for (int program : {0, lv2->NumPrograms() - 1}) {
            const std::string preset = lv2->ProgramNameIndexed(program);
            SCOPED_TRACE(preset);
            if (!preset.empty()) {
                vhost::ApplySettings(*lv2, preset, {});
                vhost::ApplySettings(*vst, preset, {});
            }
            const auto a = vhost::Render(*lv2, input, {});
            const auto b = vhost::Render(*vst, input, {});
            ASSERT_EQ(a.channels.size(), b.channels.size());
            for (std::size_t c = 0; c < a.channels.size(); ++c)
                ASSERT_EQ(a.channels[c], b.channels[c]) << "channel " << c;
        }
    }
}

// A change at frame 700 of a 512-frame block: the output is the unchanged
// render up to that frame and differs after it.
TEST(Lv2Host, ChangesLandOnTheirFrame) {
    auto plugin = vhost::LoadPlugin(Bundle("quorvex_drive"));
    const auto input = Signal(4096);
    const auto plain = vhost::Render(*plugin, input, {});
    vhost::RenderOptions options;
    const int param = vhost::FindParameter(*plugin, "0");
    options.automation.push_back({700, param, plugin->GetParam(param) > 0.5f ? 0.0f : 1.0f});
    const auto changed = vhost::Render(*plugin, input, options);
    for (std::size_t i = 0; i < 700; ++i) ASSERT_EQ(plain.channels[0][i], changed.channels[0][i]);
    bool differs = false;
    for (std::size_t i = 700; i < 4096; ++i)
        differs |= plain.channels[0][i] != changed.channels[0][i];
    EXPECT_TRUE(differs);
}

TEST(Lv2Host, StateRoundTripsAndDamagedStateChangesNothing) {
    auto a = vhost::LoadPlugin(Bundle("quorvex"));
    auto b = vhost::LoadPlugin(Bundle("quorvex"));
    for (int i = 0; i < a->NumParams(); ++i) a->SetParam(i, (i % 5) / 4.0f);
    vhost::Render(*a, Signal(512), {});
    const auto saved = a->SaveState();
    const auto before = b->SaveState();
    auto damaged = saved;
    damaged.resize(damaged.size() - 3);
    EXPECT_FALSE(b->LoadState(damaged));
    EXPECT_FALSE(b->LoadState({}));
    EXPECT_EQ(b->SaveState(), before);
    ASSERT_TRUE(b->LoadState(saved));
    EXPECT_EQ(b->SaveState(), saved);
}

// A host may open the editor before it runs any audio (quorvex-host's
// snapshot does): every setting has reached the product by then, so the
// editor shows what the VST 2 library's editor shows on opening, lamps that
// follow a switch included.
TEST(Lv2Host, EditorBeforeAnyAudioShowsWhatTheVst2EditorShows) {
    vhost::PrivateXvfb xvfb(1280, 1024);
    auto opened = [](const std::string& path) {
        auto plugin = vhost::LoadPlugin(path);
        auto editor = vhost::EditorHost::Open(*plugin);
        editor->Pump(300);
        return editor->Capture();
    };
    for (const char* name : kProducts) {
        SCOPED_TRACE(name);
        const auto lv2 = opened(Bundle(name));
        const auto vst = opened(std::string(QUORVEX_PLUGIN_DIR) + "/" + name + ".so");
        ASSERT_EQ(lv2.width, vst.width);
        ASSERT_EQ(lv2.height, vst.height);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < lv2.rgb.size(); ++i) differ += lv2.rgb[i] != vst.rgb[i];
        EXPECT_EQ(differ, 0u) << "pixels differ";
    }
}

// A plain number given with --set is the control port's value itself, not a
// position found through the display.
TEST(Lv2Host, PlainSettingsAreThePortValues) {
    auto plugin = vhost::LoadPlugin(Bundle("quorvex"));
    auto& lv2 = dynamic_cast<vhost::Lv2Instance&>(*plugin);
    const struct {
        const char* setting;
        int index;
        float value;
    } cases[] = {
        {"cutoff filter frequency=1000", 22, 1000.0f},
        {"cutoff filter frequency=1.5k", 22, 1500.0f},
        {"envelope follower floor=-7.25", 9, -7.25f},
        {"ADSR gate hold=123", 13, 123.0f},
    };
    for (const auto& c : cases) {
        vhost::ApplySettings(*plugin, std::nullopt, {c.setting});
        EXPECT_EQ(lv2.PortValue(c.index), c.value) << c.setting;
    }
}
