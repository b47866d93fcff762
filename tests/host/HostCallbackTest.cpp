// What our audioMaster answers: the fixed answers, the time record for the
// requested flags, and what it records of the plug-in's edits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/Render.h"
#include "host/vst2/HostContext.h"
#include "host/vst2/PluginInstance.h"
#include "tests/host/HostTestSupport.h"
#include "tests/host/fixture/HostFixture.h"

namespace {

using vhost::HostContext;
using vhost::PluginInstance;

TEST(HostCallback, FixedAnswers) {
    HostContext host;
    host.sampleRate = 88200.0;
    host.blockSize = 128;
    host.currentUniqueId = vexil::vst2::VstFourCC('A', 'b', 'c', 'd');
    host.identity = {"Vend", "Prod", 20304};
    vexil::vst2::AEffect effect{};
    // AudioMaster finds the host context through effect.user; the stranger case below has none.
    effect.user = &host;
    // Fills index, value and ptr with zero or null unless given, and opt is always 0.
    auto call = [&](vexil::vst2::VstInt32 opcode, vexil::vst2::VstInt32 index = 0,
                    vexil::vst2::VstIntPtr value = 0, void* ptr = nullptr) {
        return HostContext::AudioMaster(&effect, opcode, index, value, ptr, 0.0f);
    };
    EXPECT_EQ(call(vexil::vst2::audioMasterVersion), 2400);
    // The sample rate comes back as an integer.
    EXPECT_EQ(call(vexil::vst2::audioMasterGetSampleRate), 88200);
    EXPECT_EQ(call(vexil::vst2::audioMasterGetBlockSize), 128);
    EXPECT_EQ(call(vexil::vst2::audioMasterCurrentId), vexil::vst2::VstFourCC('A', 'b', 'c', 'd'));
    EXPECT_EQ(call(vexil::vst2::audioMasterGetVendorVersion), 20304);
    EXPECT_EQ(call(vexil::vst2::audioMasterIdle), 0);
    EXPECT_EQ(call(vexil::vst2::audioMasterUpdateDisplay), 1);
    EXPECT_EQ(call(vexil::vst2::audioMasterWantMidi), 1);
    for (const std::string& text : HostContext::CanDoTexts()) {
        // Copied because the callback takes a non-const pointer.
        std::string copy = text;
        EXPECT_EQ(call(vexil::vst2::audioMasterCanDo, 0, 0, copy.data()), 1) << text;
    }
    char unknown[] = "openTheGates";
    EXPECT_EQ(call(vexil::vst2::audioMasterCanDo, 0, 0, unknown), 0);
    // A null text pointer answers 0.
    EXPECT_EQ(call(vexil::vst2::audioMasterCanDo), 0);
    // Opcodes outside the answered set, including negative and large ones, all answer 0.
    for (vexil::vst2::VstInt32 opcode : {4, 5, 9, 23, 38, 99, 1000, -1})
        EXPECT_EQ(call(opcode), 0) << opcode;
    EXPECT_EQ(call(vexil::vst2::audioMasterGetVendorString), 0);  // null buffer

    // Host texts are cut to the interface's 64 bytes.
    host.identity.product = std::string(100, 'p');
    char buffer[128];
    // The buffer is filled with 'x' so the check sees where the terminator was written. 100 'p's
    // fit 63 characters plus the NUL into the 64 bytes.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(call(vexil::vst2::audioMasterGetProductString, 0, 0, buffer), 1);
    EXPECT_EQ(std::string(buffer), std::string(63, 'p'));

    vexil::vst2::VstEvents events{};
    events.numEvents = 2;
    // The count is taken from numEvents alone; the events array itself stays empty here.
    EXPECT_EQ(call(vexil::vst2::audioMasterProcessEvents, 0, 0, &events), 1);
    EXPECT_EQ(host.ReceivedEventCount(), 2);
    // Index carries the width and value carries the height.
    EXPECT_EQ(call(vexil::vst2::audioMasterSizeWindow, 640, 480), 1);
    EXPECT_EQ(host.RequestedWidth(), 640);
    EXPECT_EQ(host.RequestedHeight(), 480);
    // Only one version call has been made at this point, since the stranger calls come later.
    EXPECT_EQ(host.CallCount(vexil::vst2::audioMasterVersion), 1);

    // With no context to find, only the version is answered.
    vexil::vst2::AEffect stranger{};
    EXPECT_EQ(
        HostContext::AudioMaster(&stranger, vexil::vst2::audioMasterVersion, 0, 0, nullptr, 0.0f),
        2400);
    // A null effect answers 0 even for the sample rate.
    EXPECT_EQ(HostContext::AudioMaster(nullptr, vexil::vst2::audioMasterGetSampleRate, 0, 0,
                                       nullptr, 0.0f),
              0);
}

TEST(HostCallback, TimeInfoFillsOnlyWhatWasAskedFor) {
    HostContext host;
    host.sampleRate = 48000.0;
    host.transport = {90.0, 6, 8, true};
    // 336000 samples. 7 s at 90 bpm is 7 × 1.5 = 10.5 beats.
    host.RestartTransport(48000.0 * 7);  // 7 s = 10.5 quarter notes at 90 bpm
    const vexil::vst2::VstInt32 validBits =
        vexil::vst2::kVstNanosValid | vexil::vst2::kVstPpqPosValid | vexil::vst2::kVstTempoValid |
        vexil::vst2::kVstBarsValid | vexil::vst2::kVstTimeSigValid;
    // Asks for nothing, then tempo only, then position and bars, then every valid bit.
    for (vexil::vst2::VstInt32 request : std::initializer_list<vexil::vst2::VstInt32>{
             0, vexil::vst2::kVstTempoValid,
             vexil::vst2::kVstPpqPosValid | vexil::vst2::kVstBarsValid, validBits}) {
        SCOPED_TRACE(request);
        const vexil::vst2::VstTimeInfo& t = host.FillTimeInfo(request);
        EXPECT_EQ(t.samplePos, 48000.0 * 7);
        EXPECT_EQ(t.sampleRate, 48000.0);
        // The valid bits in flags are exactly the ones requested.
        EXPECT_EQ(t.flags & validBits, request);
        EXPECT_TRUE(t.flags & vexil::vst2::kVstTransportPlaying);
        EXPECT_EQ(t.tempo, request & vexil::vst2::kVstTempoValid ? 90.0 : 0.0);
        EXPECT_DOUBLE_EQ(t.ppqPos, request & vexil::vst2::kVstPpqPosValid ? 10.5 : 0.0);
        // A 6/8 bar is three quarter notes: bar 4 starts at 9.
        EXPECT_DOUBLE_EQ(t.barStartPos, request & vexil::vst2::kVstBarsValid ? 9.0 : 0.0);
        EXPECT_EQ(t.timeSigNumerator, request & vexil::vst2::kVstTimeSigValid ? 6 : 0);
        EXPECT_EQ(t.timeSigDenominator, request & vexil::vst2::kVstTimeSigValid ? 8 : 0);
        // 7 s is 7e9 ns.
        EXPECT_DOUBLE_EQ(t.nanoSeconds, request & vexil::vst2::kVstNanosValid ? 7e9 : 0.0);
    }
}

TEST(HostCallback, PlugInSeesTheTransportMoveBlockByBlock) {
    const struct {
        double tempo;
        int num, den;
        bool playing;
        int block;
    } cases[] = {{120.0, 4, 4, true, 256}, {90.0, 3, 4, true, 100}, {140.0, 7, 8, false, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tempo);
        vhost::LoadOptions options;
        options.sampleRate = 44100.0;
        options.blockSize = c.block;
        auto plugin = PluginInstance::Load(host_test::FixturePath("host_fixture"), options);
        vhost::RenderOptions render;
        render.transport = {c.tempo, c.num, c.den, c.playing};
        const int blocks = 9;
        // One frame short of nine blocks: the last call is one frame shorter.
        vhost::Render(*plugin, host_test::TestSignal(2, static_cast<size_t>(blocks * c.block - 1)),
                      render);

        vexil::vst2::VstTimeInfo t{};
        plugin->Dispatch(vexil::vst2::effVendorSpecific, host_fixture::kQueryTime, 0, &t);
        // The last call starts at (9 − 1) × block, which is 2048 for 256. A stopped transport
        // stays at 0.
        const double start = c.playing ? (blocks - 1) * c.block : 0.0;
        EXPECT_EQ(t.samplePos, start);
        EXPECT_EQ(t.sampleRate, 44100.0);
        EXPECT_EQ(t.tempo, c.tempo);
        // At 120 bpm, 2048 / 44100 × 2 ≈ 0.0929 quarter notes.
        const double ppq = start / 44100.0 * c.tempo / 60.0;
        EXPECT_NEAR(t.ppqPos, ppq, 1e-9);
        // The bar length in quarter notes: 4/4 gives 4, 3/4 gives 3, 7/8 gives 3.5.
        const double bar = 4.0 * c.num / c.den;
        EXPECT_NEAR(t.barStartPos, std::floor(ppq / bar) * bar, 1e-9);
        EXPECT_EQ(t.timeSigNumerator, c.num);
        EXPECT_EQ(t.timeSigDenominator, c.den);
        EXPECT_EQ((t.flags & vexil::vst2::kVstTransportPlaying) != 0, c.playing);
        EXPECT_EQ(t.flags & vexil::vst2::kVstTransportChanged, 0);  // only on the first block
        // The fixture's own request bits are echoed back in flags.
        EXPECT_EQ(t.flags & host_fixture::kTimeRequest, host_fixture::kTimeRequest);

        host_fixture::BlocksSeen seen{};
        plugin->Dispatch(vexil::vst2::effVendorSpecific, host_fixture::kQueryBlocks, 0, &seen);
        // Nine calls, the longest of them a full block and the last one frame short.
        EXPECT_EQ(seen.calls, blocks);
        EXPECT_EQ(seen.maxFrames, c.block);
        EXPECT_EQ(seen.lastFrames, c.block - 1);
        EXPECT_EQ(seen.active, 0);  // render suspends at the end
    }
}

TEST(HostCallback, RecordsAutomationAndGestures) {
    auto plugin = PluginInstance::Load(host_test::FixturePath("host_fixture"));
    // Index 2 and value 0.25 make the fixture run a begin, automate, end sequence on parameter 2.
    plugin->Dispatch(vexil::vst2::effVendorSpecific, host_fixture::kDoEditGesture, 2, nullptr,
                     0.25f);
    // Begin and end are recorded with value 0; only automate carries the value.
    const std::vector<vhost::HostEditEvent> expected = {
        {vexil::vst2::audioMasterBeginEdit, 2, 0.0f},
        {vexil::vst2::audioMasterAutomate, 2, 0.25f},
        {vexil::vst2::audioMasterEndEdit, 2, 0.0f}};
    EXPECT_EQ(plugin->Host().EditEvents(), expected);
    // The automate call also left the parameter at 0.25.
    EXPECT_FLOAT_EQ(plugin->GetParam(2), 0.25f);
    // Clearing empties the record without touching parameters.
    plugin->Host().ClearEditEvents();
    EXPECT_TRUE(plugin->Host().EditEvents().empty());
}

}  // namespace
