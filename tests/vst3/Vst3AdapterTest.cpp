// The adapter around a small fixture product, in process: editor gestures
// reach the host's handler on the thread that ticks the view's timer (or at
// once without one), the processor reports edited values in its output
// changes, and a program change sent to the controller is announced by an
// edit of each value it changed, restarted on the next tick, never from
// inside the call.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/vst3/Vst3Plugin.h"
#include "tests/fixture_gain/FixtureGain.h"
#include "tests/vst3/Vst3TestHost.h"

using namespace vexil::vst3;
using namespace vst3_test;

namespace {

struct Fixture {
    FixtureGain* product = new FixtureGain;
    Vst3Plugin* plugin = new Vst3Plugin(product);
    Handler handler;
    Fixture() {
        plugin->initialize(nullptr);
        plugin->setComponentHandler(&handler);
    }
    ~Fixture() {
        plugin->terminate();
        EXPECT_EQ(plugin->release(), 0u);
        EXPECT_EQ(handler.Refs(), 1u);
    }
    void Gesture(int param, double value) {
        vexil::PluginPort port(*product);
        port.BeginEdit(param);
        port.SetFromEditor(param, value);
        port.EndEdit(param);
    }
    tresult Flush(ParamChanges* in, ParamChanges* out) {
        ProcessData data{};
        data.symbolicSampleSize = kSample64;
        data.inputParameterChanges = in;
        data.outputParameterChanges = out;
        return plugin->process(data);
    }
};

}  // namespace

TEST(Vst3Adapter, GesturesWithoutATimerGoStraightToTheHost) {
    Fixture f;
    f.Gesture(FixtureGain::kGain, 0.25);
    ASSERT_EQ(f.handler.calls.size(), 3u);
    EXPECT_EQ(f.handler.calls[0].what, 'b');
    EXPECT_EQ(f.handler.calls[1].what, 'p');
    EXPECT_EQ(f.handler.calls[1].value, 0.25);
    EXPECT_EQ(f.handler.calls[2].what, 'e');
    EXPECT_EQ(f.plugin->getParamNormalized(FixtureGain::kGain), 0.25);
}

TEST(Vst3Adapter, GesturesWaitForTheTimerTick) {
    Fixture f;
    ProcessSetup setup{kRealtime, kSample64, 64, 44100.0};
    ASSERT_EQ(f.plugin->setupProcessing(setup), kResultOk);
    ASSERT_EQ(f.plugin->setActive(1), kResultOk);
    f.plugin->SetUiPump(true, true);
    std::thread editor([&] { f.Gesture(FixtureGain::kMix, 0.5); });
    editor.join();
    EXPECT_TRUE(f.handler.calls.empty()) << "nothing reaches the host from the editor's thread";
    f.plugin->UiTick();
    ASSERT_EQ(f.handler.calls.size(), 3u);
    EXPECT_EQ(f.handler.calls[1].id, static_cast<ParamID>(FixtureGain::kMix));
    // The processor reports the edited value once.
    ParamChanges out;
    ASSERT_EQ(f.Flush(nullptr, &out), kResultOk);
    ASSERT_EQ(out.getParameterCount(), 1);
    EXPECT_EQ(out.queues[0].id, static_cast<ParamID>(FixtureGain::kMix));
    EXPECT_EQ(out.queues[0].points[0].second, f.product->Param(FixtureGain::kMix)->Normalized());
    ParamChanges again;
    ASSERT_EQ(f.Flush(nullptr, &again), kResultOk);
    EXPECT_EQ(again.getParameterCount(), 0);
    // A view the host lends no timer: the editor's own thread still calls
    // the host for nothing; the host's next reading of a value is the turn.
    f.plugin->SetUiPump(true, false);
    std::thread own([&] { f.Gesture(FixtureGain::kMix, 0.75); });
    own.join();
    EXPECT_EQ(f.handler.calls.size(), 3u);
    f.plugin->getParamNormalized(FixtureGain::kGain);
    EXPECT_EQ(f.handler.calls.size(), 6u);
    f.plugin->SetUiPump(false, false);
    ASSERT_EQ(f.plugin->setActive(0), kResultOk);
}

TEST(Vst3Adapter, ProgramChangeTellsTheHostInsideTheCallAndRestartsOnTheNextTick) {
    Fixture f;
    // The list and its parameter hold the four filled programs; the empty
    // fifth slot is offered nowhere.
    ProgramListInfo list{};
    ASSERT_EQ(f.plugin->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.programCount, 4);
    ParameterInfo program{};
    ASSERT_EQ(f.plugin->getParameterInfo(f.plugin->getParameterCount() - 1, program), kResultOk);
    ASSERT_EQ(program.id, Vst3Plugin::kProgramId);
    EXPECT_EQ(program.stepCount, 3);
    const double last = program.stepCount;

    std::vector<double> before;
    for (int i = 0; i < FixtureGain::kNumParams; ++i)
        before.push_back(f.plugin->getParamNormalized(static_cast<ParamID>(i)));
    f.plugin->SetUiPump(true, true);
    ASSERT_EQ(f.plugin->setParamNormalized(Vst3Plugin::kProgramId, 2 / last), kResultOk);
    EXPECT_EQ(f.product->CurrentPreset(), 2);
    // Inside the call: an edit for each value the program changed, with no
    // gesture around it and no restart.
    int changed = 0;
    for (int i = 0; i < FixtureGain::kNumParams; ++i) {
        const double now = f.plugin->getParamNormalized(static_cast<ParamID>(i));
        EXPECT_EQ(now, f.product->Param(i)->Normalized()) << i;
        changed += now != before[static_cast<std::size_t>(i)];
    }
    ASSERT_GT(changed, 0);
    ASSERT_EQ(f.handler.calls.size(), static_cast<std::size_t>(changed));
    for (const HandlerCall& call : f.handler.calls) {
        EXPECT_EQ(call.what, 'p');
        EXPECT_EQ(call.value, f.plugin->getParamNormalized(call.id));
        EXPECT_NE(call.value, before[call.id]);
    }
    f.handler.calls.clear();
    f.plugin->UiTick();
    ASSERT_EQ(f.handler.calls.size(), 1u);
    EXPECT_EQ(f.handler.calls[0].what, 'r');
    EXPECT_EQ(static_cast<int>(f.handler.calls[0].value) & kParamValuesChanged,
              kParamValuesChanged);
    // The same program sent to the processor changes nothing more.
    ParamChanges in;
    in.Add(Vst3Plugin::kProgramId, 0, 2 / last);
    ASSERT_EQ(f.Flush(&in, nullptr), kResultOk);
    f.plugin->UiTick();
    EXPECT_EQ(f.handler.calls.size(), 1u);
    // A program the processor alone was sent is loaded on the next tick,
    // without edits: the host sent it and knows.
    ParamChanges other;
    other.Add(Vst3Plugin::kProgramId, 0, 3 / last);
    ASSERT_EQ(f.Flush(&other, nullptr), kResultOk);
    EXPECT_EQ(f.product->CurrentPreset(), 2);
    f.plugin->UiTick();
    EXPECT_EQ(f.product->CurrentPreset(), 3);
    ASSERT_EQ(f.handler.calls.size(), 2u);
    EXPECT_EQ(f.handler.calls[1].what, 'r');
    f.plugin->SetUiPump(false, false);
}

// The output's silence flags tell exactly which channels hold only zeros,
// whatever the host handed in, in both sample sizes; nothing else changes.
TEST(Vst3Adapter, SilenceFlagsMarkExactlyTheSilentChannels) {
    for (int32 size : {kSample64, kSample32}) {
        SCOPED_TRACE(size);
        Fixture f;
        ProcessSetup setup{kRealtime, size, 64, 44100.0};
        ASSERT_EQ(f.plugin->setupProcessing(setup), kResultOk);
        ASSERT_EQ(f.plugin->setActive(1), kResultOk);
        f.plugin->setProcessing(1);
        const struct {
            double left, right;
            uint64 handedIn, expected;
        } cases[] = {
            {0.0, 0.0, 0, 3},    // silence: both
            {0.5, 0.0, 3, 2},    // a host's pre-filled flags are corrected
            {0.0, 1e-30, 0, 1},  // tiny is not silent
            {0.25, -0.25, 3, 0},
        };
        for (const auto& c : cases) {
            std::vector<std::vector<double>> in64 = {std::vector<double>(64, c.left),
                                                     std::vector<double>(64, c.right)};
            std::vector<std::vector<double>> out64(2, std::vector<double>(64, 9.0));
            std::vector<std::vector<float>> in32 = {
                std::vector<float>(64, static_cast<float>(c.left)),
                std::vector<float>(64, static_cast<float>(c.right))};
            std::vector<std::vector<float>> out32(2, std::vector<float>(64, 9.0f));
            std::vector<double*> pin64 = {in64[0].data(), in64[1].data()},
                                 pout64 = {out64[0].data(), out64[1].data()};
            std::vector<float*> pin32 = {in32[0].data(), in32[1].data()},
                                pout32 = {out32[0].data(), out32[1].data()};
            AudioBusBuffers input{}, output{};
            input.numChannels = output.numChannels = 2;
            // The two pointers share their place: one size at a time.
            if (size == kSample64) {
                input.channelBuffers64 = pin64.data();
                output.channelBuffers64 = pout64.data();
            } else {
                input.channelBuffers32 = pin32.data();
                output.channelBuffers32 = pout32.data();
            }
            input.silenceFlags = c.expected;
            output.silenceFlags = c.handedIn;
            ProcessData data{};
            data.symbolicSampleSize = size;
            data.numSamples = 64;
            data.numInputs = 1;
            data.inputs = &input;
            data.numOutputs = 1;
            data.outputs = &output;
            ASSERT_EQ(f.plugin->process(data), kResultOk);
            EXPECT_EQ(output.silenceFlags, c.expected) << c.left << " " << c.right;
            // The flags follow the samples the fixture wrote.
            if (size == kSample64)
                EXPECT_EQ(out64[0][63] == 0.0, (c.expected & 1) != 0);
            else
                EXPECT_EQ(out32[1][63] == 0.0f, (c.expected & 2) != 0);
        }
        f.plugin->setProcessing(0);
        f.plugin->setActive(0);
    }
}
