/*
 * Tests the VST 2 dispatcher opcode by opcode through an Instance, checking fixed answers, text
 * queries and program handling. It also covers sample-rate and block-size changes, speaker
 * arrangements, and MIDI events. The plug-in's resetCount and paramChangedCount counters show when
 * resets and parameter notifications run. Bad indices and null pointers must return 0 and leave
 * caller buffers untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/vst/FakeHost.h"

TEST(Dispatcher, FixedAnswers) {
    Instance it;
    const struct {
        vexil::vst2::VstInt32 opcode;
        vexil::vst2::VstIntPtr expected;
    } cases[] = {
        {vexil::vst2::effIdentify, 0x4E764566},
        {vexil::vst2::effGetPlugCategory, 1},
        {vexil::vst2::effGetVstVersion, 2400},
        {vexil::vst2::effCanBeAutomated, 1},
        {vexil::vst2::effProcessVarIo, 0},
        {vexil::vst2::effGetVendorVersion, 0},
        {vexil::vst2::effGetTailSize, 0},
        {vexil::vst2::effSetBypass, 0},
        {vexil::vst2::effString2Parameter, 0},
        {vexil::vst2::effEditIdle, 0},
        {vexil::vst2::effIdle, 0},
        {vexil::vst2::effEditGetRect, 0},
        {vexil::vst2::effEditOpen, 0},
        {vexil::vst2::effEditClose, 0},
        {12345, 0},
    };
    // The unknown opcode 12345 falls through to the default answer of 0.
    for (const auto& c : cases) EXPECT_EQ(it.Call(c.opcode), c.expected) << c.opcode;
}

TEST(Dispatcher, CanDo) {
    Instance it;
    const struct {
        const char* text;
        vexil::vst2::VstIntPtr expected;
    } cases[] = {{"receiveVstTimeInfo", 1},
                 {"receiveVstEvents", 0},
                 {"sendVstMidiEvent", 0},
                 {"hasCockosExtensions", 0xBEEF0000},
                 {"hasCockosViewAsConfig", 0xBEEF0000},
                 {"ReceiveVstTimeInfo", 0},
                 {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(it.Call(vexil::vst2::effCanDo, 0, 0, const_cast<char*>(c.text)), c.expected)
            << c.text;
    EXPECT_EQ(it.Call(vexil::vst2::effCanDo, 0, 0, nullptr), 0);
}

TEST(Dispatcher, ParameterTexts) {
    Instance it;
    char text[80];
    it.Call(vexil::vst2::effGetParamName, FixtureGain::kLongName, 0, text);
    // The buffer is 80 characters, so a name longer than 32 fits and must not be cut.
    EXPECT_STREQ(text, FixtureGain::kLongParamName);  // whole, beyond 32 characters
    it.Call(vexil::vst2::effGetParamLabel, FixtureGain::kGain, 0, text);
    EXPECT_STREQ(text, "dB");
    it.Call(vexil::vst2::effGetParamDisplay, FixtureGain::kGain, 0, text);
    // The gain parameter's default displays as "0".
    EXPECT_STREQ(text, "0");
    it.Call(vexil::vst2::effGetParamDisplay, FixtureGain::kRouting, 0, text);
    EXPECT_STREQ(text, "Stereo");
    it.Call(vexil::vst2::effGetParamDisplay, FixtureGain::kMute, 0, text);
    EXPECT_STREQ(text, "off");
    it.effect->setParameter(it.effect, FixtureGain::kGain, 0.5f);  // shape 2: -60 + 72/4
    it.Call(vexil::vst2::effGetParamDisplay, FixtureGain::kGain, 0, text);
    EXPECT_STREQ(text, "-42.0");
}

TEST(Dispatcher, OutOfRangeIndicesAndNullPointersWriteNothing) {
    Instance it;
    for (vexil::vst2::VstInt32 opcode :
         {vexil::vst2::effGetParamName, vexil::vst2::effGetParamLabel,
          vexil::vst2::effGetParamDisplay}) {
        // Both -1 and one past the last parameter are rejected, and the preset "keep" text proves
        // nothing was written.
        for (int bad : {-1, int(FixtureGain::kNumParams)}) {
            char text[8] = "keep";
            EXPECT_EQ(it.Call(opcode, bad, 0, text), 0);
            EXPECT_STREQ(text, "keep") << opcode << " " << bad;
        }
        EXPECT_EQ(it.Call(opcode, 0, 0, nullptr), 0);
    }
    const vexil::vst2::VstInt32 nullOpcodes[] = {vexil::vst2::effSetProgramName,
                                                 vexil::vst2::effGetProgramName,
                                                 vexil::vst2::effGetChunk,
                                                 vexil::vst2::effSetChunk,
                                                 vexil::vst2::effProcessEvents,
                                                 vexil::vst2::effGetProgramNameIndexed,
                                                 vexil::vst2::effGetInputProperties,
                                                 vexil::vst2::effGetOutputProperties,
                                                 vexil::vst2::effGetEffectName,
                                                 vexil::vst2::effGetVendorString,
                                                 vexil::vst2::effGetProductString,
                                                 vexil::vst2::effGetMidiKeyName,
                                                 vexil::vst2::effVendorSpecific,
                                                 vexil::vst2::effEditGetRect,
                                                 vexil::vst2::effEditOpen};
    // Each of these opcodes gets a null pointer with nonzero index and value, so only the null
    // check can make them return 0.
    for (vexil::vst2::VstInt32 opcode : nullOpcodes)
        EXPECT_EQ(it.Call(opcode, 7, 16, nullptr), 0) << opcode;
    // Both speaker-arrangement opcodes answer 1 even with null pointers.
    EXPECT_EQ(it.Call(vexil::vst2::effGetSpeakerArrangement, 0, 0, nullptr), 1);
    EXPECT_EQ(it.Call(vexil::vst2::effSetSpeakerArrangement, 0, 0, nullptr), 1);
}

TEST(Dispatcher, NamesAndPins) {
    Instance it;
    char text[256];
    EXPECT_EQ(it.Call(vexil::vst2::effGetEffectName, 0, 0, text), 1);
    EXPECT_STREQ(text, "Fixture Gain");
    EXPECT_EQ(it.Call(vexil::vst2::effGetVendorString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Norvu");
    EXPECT_EQ(it.Call(vexil::vst2::effGetProductString, 0, 0, text), 1);
    // The product string is empty, and the call still reports success.
    EXPECT_STREQ(text, "");
    const struct {
        vexil::vst2::VstInt32 opcode;
        int index;
        vexil::vst2::VstIntPtr result;
        const char* label;
        int flags;
    } pins[] = {{vexil::vst2::effGetInputProperties, 1, 1, "Input 2", 1},
                {vexil::vst2::effGetInputProperties, 2, 1, "Input 3", 3},
                {vexil::vst2::effGetInputProperties, 4, 0, "", 0},
                {vexil::vst2::effGetInputProperties, -1, 0, "", 0},
                {vexil::vst2::effGetOutputProperties, 0, 1, "Output 1", 3},
                {vexil::vst2::effGetOutputProperties, 2, 0, "", 0}};
    for (const auto& p : pins) {
        vexil::vst2::VstPinProperties pin{};
        EXPECT_EQ(it.Call(p.opcode, p.index, 0, &pin), p.result);
        EXPECT_STREQ(pin.label, p.label);
        EXPECT_EQ(pin.flags, p.flags);
    }
}

TEST(Dispatcher, ProgramsKeepUserChangesAndMakeUserPresets) {
    Instance it;
    char name[256];
    EXPECT_EQ(it.Call(vexil::vst2::effGetProgram), 0);
    it.Call(vexil::vst2::effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Default");
    // The mix change is made while program 0 is current, so it is stored with that program.
    it.effect->setParameter(it.effect, FixtureGain::kMix, 0.3f);
    it.Call(vexil::vst2::effSetProgram, 0, 1);
    EXPECT_EQ(it.Call(vexil::vst2::effGetProgram), 1);
    // Program 1 brings its own gain of -20.
    EXPECT_EQ(it.plug->Param(FixtureGain::kGain)->Value(), -20.0);
    it.Call(vexil::vst2::effSetProgram, 0, 0);  // the change travelled with program 0
    EXPECT_NEAR(it.plug->Param(FixtureGain::kMix)->Value(), 30.0, 1e-4);
    it.Call(vexil::vst2::effSetProgram, 0, 4);
    it.Call(vexil::vst2::effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "user preset 1");
    it.Call(vexil::vst2::effSetProgram, 0, 99);  // ignored
    // 1 << 40 would be 0 if cut to 32 bits and would select program 0. The check below shows the
    // full value is refused and program 4 stays current.
    it.Call(vexil::vst2::effSetProgram, 0, vexil::vst2::VstIntPtr{1} << 40);
    EXPECT_EQ(it.Call(vexil::vst2::effGetProgram), 4);
    it.Call(vexil::vst2::effSetProgramName, 0, 0, const_cast<char*>("Renamed"));
    EXPECT_EQ(it.Call(vexil::vst2::effGetProgramNameIndexed, 4, 0, name), 1);
    EXPECT_STREQ(name, "Renamed");
    // Index 5 is past the last program, so the call fails and writes an empty name.
    EXPECT_EQ(it.Call(vexil::vst2::effGetProgramNameIndexed, 5, 0, name), 0);
    EXPECT_STREQ(name, "");
}

TEST(Dispatcher, VendorSpecificDisplayOfAnyPosition) {
    Instance it;
    char text[32] = "keep";
    // For this vendor-specific query, the index carries the opcode, the value the parameter, and
    // opt the normalized position. 0xBEEF is returned even when the parameter index is bad.
    EXPECT_EQ(it.Call(vexil::vst2::effVendorSpecific, vexil::vst2::effGetParamDisplay,
                      FixtureGain::kRouting, text, 0.9f),
              0xBEEF);
    // 0.9 scales to 1.8, and the display uses choice 1 where the default choice 0 reads "Stereo".
    EXPECT_STREQ(text, "Swap");  // 1.8 truncated, where setting would round to 2
    std::strcpy(text, "keep");
    EXPECT_EQ(
        it.Call(vexil::vst2::effVendorSpecific, vexil::vst2::effGetParamDisplay, 99, text, 0.4f),
        0xBEEF);
    EXPECT_STREQ(text, "keep");
    // Any other vendor-specific index answers 0.
    EXPECT_EQ(it.Call(vexil::vst2::effVendorSpecific, 3, 0, text, 0.4f), 0);
    // A display query only formats text, so the parameter keeps its value.
    EXPECT_EQ(it.plug->Param(FixtureGain::kRouting)->Value(), 0.0);  // nothing changed
}

TEST(Dispatcher, RatesSizesAndActivationResetState) {
    Instance it;
    const struct {
        vexil::vst2::VstInt32 opcode;
        vexil::vst2::VstIntPtr value;
        float opt;
        int resets;
    } cases[] = {{vexil::vst2::effSetSampleRate, 0, 48000.0f, 1},
                 {vexil::vst2::effSetBlockSize, 256, 0, 1},
                 {vexil::vst2::effMainsChanged, 1, 0, 0},
                 {vexil::vst2::effMainsChanged, 0, 0, 1},
                 {vexil::vst2::effSetBlockSize, -5, 0, 1},
                 {vexil::vst2::effSetSampleRate, 0, -1.0f, 1}};
    for (const auto& c : cases) {
        const int before = it.plug->resetCount;
        it.Call(c.opcode, 0, c.value, nullptr, c.opt);
        EXPECT_EQ(it.plug->resetCount - before, c.resets) << c.opcode;
    }
    EXPECT_EQ(it.plug->SampleRate(), 48000.0);
    EXPECT_EQ(it.plug->BlockSize(), 256);
}

// The host's rate arrives as a float; out of range it is refused with the
// previous rate kept, and the reset runs as for any rate change.
TEST(Dispatcher, SampleRateOutsideTheHostRangeKeepsThePreviousRate) {
    const struct {
        float rate;
        double kept;
    } cases[] = {
        {8000.0f, 8000.0}, {768000.0f, 768000.0}, {7999.99f, 48000.0},      {768000.1f, 48000.0},
        {1e9f, 48000.0},   {1e30f, 48000.0},      {std::nanf(""), 48000.0}, {INFINITY, 48000.0},
        {0.0f, 48000.0},   {-48000.0f, 48000.0},
    };
    // Each case starts from a fresh instance set to 48000. The call always answers 0, the limits
    // 8000 and 768000 themselves are accepted, and exactly one reset runs whether or not the rate
    // is kept.
    for (const auto& c : cases) {
        Instance it;
        it.Call(vexil::vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        const int before = it.plug->resetCount;
        EXPECT_EQ(it.Call(vexil::vst2::effSetSampleRate, 0, 0, nullptr, c.rate), 0);
        EXPECT_EQ(it.plug->SampleRate(), c.kept) << c.rate;
        EXPECT_EQ(it.plug->resetCount - before, 1) << c.rate;
    }
}

TEST(Dispatcher, OpenRunsEveryParamChangedThenReset) {
    Instance it;
    // Both counters are cleared first, so only the work done by effOpen is counted.
    it.plug->paramChangedCount = 0;
    it.plug->resetCount = 0;
    it.Call(vexil::vst2::effOpen);
    EXPECT_EQ(it.plug->paramChangedCount, FixtureGain::kNumParams);
    EXPECT_EQ(it.plug->resetCount, 1);
}

TEST(Dispatcher, SpeakerArrangementsConnectAndDisconnect) {
    Instance it;
    vexil::vst2::VstSpeakerArrangement two{};
    two.numChannels = 2;
    vexil::vst2::VstSpeakerArrangement huge{};
    huge.numChannels = 1000;
    // The input arrangement's address travels in the value argument and the output's in the
    // pointer. Asking for 1000 output channels ends with only the two outputs connected, and two
    // of the four inputs.
    EXPECT_EQ(it.Call(vexil::vst2::effSetSpeakerArrangement, 0,
                      reinterpret_cast<vexil::vst2::VstIntPtr>(&two), &huge),
              1);
    EXPECT_EQ(it.plug->ConnectedInputs(), 2);
    EXPECT_EQ(it.plug->ConnectedOutputs(), 2);
    const Instance::Reach reach = it.Connections();
    EXPECT_FALSE(reach.sideChain);
    EXPECT_TRUE(reach.right);
    vexil::vst2::VstSpeakerArrangement* in = nullptr;
    vexil::vst2::VstSpeakerArrangement* out = nullptr;
    // For the get call, the value carries the address of the input pointer to be filled in.
    it.Call(vexil::vst2::effGetSpeakerArrangement, 0, reinterpret_cast<vexil::vst2::VstIntPtr>(&in),
            &out);
    ASSERT_TRUE(in && out);
    EXPECT_EQ(in->numChannels, 4);  // own records are not changed
    EXPECT_EQ(out->numChannels, 2);
}

// No product plays MIDI: every event goes back to the host, in order, a MIDI
// event rebuilt from its message, any other passed on unchanged.
TEST(Dispatcher, EventsGoBackToTheHost) {
    // The effect is made directly with a FakeHost so the host can record the events sent back. The
    // test created the effect itself, so it also closes it at the end.
    FakeHost host;
    vexil::vst2::AEffect* e = vexil::vst2::CreateVexilEffect(
        &FakeHost::Callback, []() -> vexil::VexilBase* { return new FixtureGain; });
    vexil::vst2::VstMidiEvent midi{};
    midi.type = vexil::vst2::kVstMidiType;
    midi.byteSize = 32;
    midi.deltaFrames = 5;
    midi.midiData[0] = char(0x80);
    midi.midiData[1] = 64;
    vexil::vst2::VstEvent sysex{};
    sysex.type = vexil::vst2::kVstSysExType;
    vexil::vst2::VstEvents events{};
    events.numEvents = 2;
    events.events[0] = reinterpret_cast<vexil::vst2::VstEvent*>(&midi);
    events.events[1] = &sysex;
    // Set after the event list is built, so the rebuilt event must read the message at send time
    // through the stored pointer.
    midi.midiData[2] = 9;
    midi.noteLength = 77;  // not carried by the message
    EXPECT_EQ(e->dispatcher(e, vexil::vst2::effProcessEvents, 0, 0, &events, 0), 1);
    // Each event goes to the host in its own call.
    EXPECT_EQ(host.Count(vexil::vst2::audioMasterProcessEvents), 2);
    ASSERT_EQ(host.sentMidi.size(), 2u);
    const vexil::vst2::VstMidiEvent& sent = host.sentMidi[0];
    EXPECT_EQ(sent.type, vexil::vst2::kVstMidiType);
    EXPECT_EQ(sent.byteSize, 32);
    EXPECT_EQ(sent.deltaFrames, 5);
    EXPECT_EQ(static_cast<unsigned char>(sent.midiData[0]), 0x80);
    EXPECT_EQ(sent.midiData[1], 64);
    EXPECT_EQ(sent.midiData[2], 9);
    // Fields not carried by the MIDI message come back zero.
    EXPECT_EQ(sent.noteLength, 0);
    EXPECT_EQ(host.sentMidi[1].type, vexil::vst2::kVstSysExType);
    events.numEvents = -3;
    // A negative event count is still answered with 1.
    EXPECT_EQ(e->dispatcher(e, vexil::vst2::effProcessEvents, 0, 0, &events, 0), 1);
    e->dispatcher(e, vexil::vst2::effClose, 0, 0, nullptr, 0);
}

TEST(Dispatcher, MidiKeyNameDefaultsToNone) {
    Instance it;
    vexil::vst2::MidiKeyName key{};
    key.thisKeyNumber = 60;
    key.keyName[0] = 'x';
    EXPECT_EQ(it.Call(vexil::vst2::effGetMidiKeyName, 0, 0, &key), 0);
    // The call returns 0 and clears the key name, so the 'x' is gone.
    EXPECT_EQ(key.keyName[0], '\0');
}
