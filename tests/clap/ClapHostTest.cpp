// The command-line host's CLAP side: renders equal to the VST 2 library's
// with parameter changes at their frames (both formats), and the editor run
// from the host's timer and descriptors on the main thread, its gestures
// reaching the host and every registration gone when it closes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "host/EditorHost.h"
#include "host/HostError.h"
#include "host/ParamSettings.h"
#include "host/Plugin.h"
#include "host/Render.h"
#include "host/clap/ClapInstance.h"
#include "tests/clap/ClapTestHost.h"

#if !defined(_WIN32)
#include "host/EditorHostXvfb.h"
#endif

using namespace clap_test;

namespace {

vhost::AudioBuffer Tones(int channels, std::size_t frames) {
    vhost::AudioBuffer b;
    b.sampleRate = 44100.0;
    b.channels.assign(static_cast<std::size_t>(channels), std::vector<float>(frames));
    for (int c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < frames; ++i)
            b.channels[std::size_t(c)][i] =
                0.4f * std::sin(float(i) * (0.01f + 0.003f * float(c))) +
                0.1f * ((i * 7919) % 13) / 13.0f;
    return b;
}

}  // namespace

TEST(ClapHost, RendersAsVst2WithChangesAtTheirFrames) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        auto clap = vhost::LoadPlugin(ClapPath(product.file));
        auto vst2 = vhost::LoadPlugin(Vst2Path(product.file));
        ASSERT_STREQ(clap->FormatName(), "CLAP");
        ASSERT_STREQ(vst2->FormatName(), "VST 2");
        ASSERT_EQ(clap->NumParams(), vst2->NumParams());
        ASSERT_EQ(clap->NumInputs(), vst2->NumInputs());
        const int program = clap->NumPrograms() > 1 ? 1 : 0;
        clap->SetProgram(program);
        vst2->SetProgram(program);
        EXPECT_EQ(clap->ProgramName(), vst2->ProgramName());
        // Changes inside blocks of 512, two at one frame, one at the last.
        vhost::RenderOptions options;
        const int last = clap->NumParams() - 1;
        options.automation = {
            {700, 0, 0.25f}, {1500, last, 1.0f}, {1500, 1, 0.0f}, {4095, 0, 0.9f}};
        const vhost::AudioBuffer in = Tones(clap->NumInputs(), 4096);
        for (vhost::ProcessForm form :
             {vhost::ProcessForm::Replacing, vhost::ProcessForm::Double}) {
            options.form = form;
            const vhost::AudioBuffer a = vhost::Render(*clap, in, options);
            const vhost::AudioBuffer b = vhost::Render(*vst2, in, options);
            ASSERT_EQ(a.channels.size(), b.channels.size());
            for (std::size_t c = 0; c < a.channels.size(); ++c)
                ASSERT_EQ(a.channels[c], b.channels[c]) << "channel " << c;
        }
        // The values end where the changes left them (CLAP's text carries the unit).
        for (int i : {0, 1, last}) {
            const std::string label = vst2->ParamLabel(i);
            EXPECT_EQ(clap->ParamDisplay(i),
                      vst2->ParamDisplay(i) + (label.empty() ? "" : " " + label))
                << i;
        }
    }
}

TEST(ClapHost, EditorRunsOnTheHostsMainThread) {
#if defined(_WIN32)
    GTEST_SKIP() << "timers and descriptors are the X11 editor's";
#else
    std::unique_ptr<vhost::PrivateXvfb> xvfb;
    if (!vhost::DisplayConfigured()) xvfb = std::make_unique<vhost::PrivateXvfb>(1280, 1024);
    constexpr int kCutoff = 22, kCutoffX = 174 + 15, kCutoffY = 64 + 14;
    auto plugin = vhost::ClapInstance::Load(ClapPath("quorvex"));
    vhost::ClapHostContext& side = plugin->HostSide();
    auto editor = vhost::EditorHost::Open(*plugin);
    EXPECT_EQ(side.TimerCount(), 1);
    EXPECT_EQ(side.FdCount(), 1);
    editor->Pump(200);
    EXPECT_GT(side.TimerTicks(), 0);

    // A drag on the cutoff knob: handled through the descriptor, flushed on
    // the main thread, a whole gesture for the host.
    const float before = plugin->GetParam(kCutoff);
    editor->Drag(kCutoffX, kCutoffY, 0, 28, 4);
    std::vector<vhost::EditEvent> edits;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end &&
           (edits.empty() || edits.back().kind != vhost::EditEvent::Kind::End)) {
        editor->Pump(20);
        for (const auto& e : plugin->TakeEdits()) edits.push_back(e);
    }
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().kind, vhost::EditEvent::Kind::Begin);
    EXPECT_EQ(edits.back().kind, vhost::EditEvent::Kind::End);
    for (const auto& e : edits) EXPECT_EQ(e.index, kCutoff);
    EXPECT_LT(plugin->GetParam(kCutoff), before - 0.1f);
    EXPECT_GT(side.FdWakeups(), 0);

    // A second parent keeps one registration of each; ticks for ids that
    // are not the editor's are ignored.
    const auto* gui = plugin->Ext<vexil::clap::clap_plugin_gui_t>(vexil::clap::CLAP_EXT_GUI);
    vexil::clap::clap_window_t window{};
    window.api = vexil::clap::CLAP_WINDOW_API_X11;
    window.x11 = reinterpret_cast<std::uintptr_t>(editor->ParentWindow());
    ASSERT_TRUE(gui->set_parent(plugin->Raw(), &window));
    EXPECT_EQ(side.TimerCount(), 1);
    EXPECT_EQ(side.FdCount(), 1);
    const auto* timer =
        plugin->Ext<vexil::clap::clap_plugin_timer_support_t>(vexil::clap::CLAP_EXT_TIMER_SUPPORT);
    const auto* fd = plugin->Ext<vexil::clap::clap_plugin_posix_fd_support_t>(
        vexil::clap::CLAP_EXT_POSIX_FD_SUPPORT);
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(fd, nullptr);
    timer->on_timer(plugin->Raw(), 12345);
    fd->on_fd(plugin->Raw(), 12345, vexil::clap::CLAP_POSIX_FD_READ);
    editor->Pump(100);

    editor.reset();
    EXPECT_EQ(side.TimerCount(), 0);
    EXPECT_EQ(side.FdCount(), 0);
    // Ticks after the editor is gone do nothing either.
    timer->on_timer(plugin->Raw(), 1);
    EXPECT_TRUE(side.WrongThreadCalls().empty());
#endif
}

// A plain number given with --set is the CLAP value itself, not a position
// found through the display; texts and positions still work as before.
TEST(ClapHost, PlainSettingsAreTheValuesThemselves) {
    auto plugin = vhost::LoadPlugin(ClapPath("quorvex"));
    auto& clap = dynamic_cast<vhost::ClapInstance&>(*plugin);
    const struct {
        const char* setting;
        int index;
        double value;
    } cases[] = {
        {"cutoff filter frequency=1000", 22, 1000.0}, {"cutoff filter frequency=1.5k", 22, 1500.0},
        {"envelope follower floor=-7.25", 9, -7.25},  {"ADSR gate hold=123", 13, 123.0},
        {"cutoff filter frequency=n:1", 22, 18000.0},
    };
    for (const auto& c : cases) {
        vhost::ApplySettings(*plugin, std::nullopt, {c.setting});
        EXPECT_EQ(clap.PlainValue(c.index), c.value) << c.setting;
    }
    // Outside the range is still refused, with nothing changed.
    EXPECT_THROW(vhost::ApplySettings(*plugin, std::nullopt, {"cutoff filter frequency=20000"}),
                 vhost::HostError);
    EXPECT_EQ(clap.PlainValue(22), 18000.0);
}
