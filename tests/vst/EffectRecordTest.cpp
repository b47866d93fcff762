/*
 * Tests the AEffect record the VST 2 layer fills in when it creates a plug-in, and how that
 * record's callbacks guard their inputs. It also covers the host services a plug-in uses to call
 * back into the host: edit and automation notifications, time queries and MIDI output. A local
 * plug-in with no presets shows how the record is filled when a product declares none. Creation
 * failures of several kinds must all yield a null effect instead of escaping.
 */
#include <gtest/gtest.h>

#include <limits>
#include <new>

#include "tests/vst/FakeHost.h"

TEST(EffectRecord, FieldsAsFilled) {
    Instance it;
    const vexil::vst2::AEffect& e = *it.effect;
    EXPECT_EQ(e.magic, vexil::vst2::kEffectMagic);
    EXPECT_EQ(e.numPrograms, FixtureGain::kNumPresets);
    EXPECT_EQ(e.numParams, FixtureGain::kNumParams);
    EXPECT_EQ(e.numInputs, 4);
    EXPECT_EQ(e.numOutputs, 2);
    // Replacing, double replacing and mono ("1-1" is legal); no editor.
    EXPECT_EQ(e.flags, 0x1018);
    EXPECT_EQ(e.initialDelay, 0);
    EXPECT_EQ(e.ioRatio, 1.0f);
    EXPECT_EQ(e.uniqueID, vexil::vst2::VstFourCC('Q', 'v', 'x', 'G'));
    EXPECT_EQ(e.version, 10002);
    // The record's object points at the wrapper, not at the plug-in.
    EXPECT_EQ(e.object, it.vst);
    EXPECT_EQ(it.plug->BlockSize(), 1024);
    // No vendor-specific call has been made yet.
    EXPECT_EQ(it.vst->HostId(), -1);  // the fixture adjusts at vendor-specific calls
}

namespace {
// A product declaring no presets and a "2-2" configuration, with one continuous parameter
// defaulting to 0.25 on 0 to 1 in steps of 0.01.
struct NoPresets : vexil::VexilBase {
    static constexpr vexil::ProductInfo kInfo{"None",
                                              "com.norvu.test.none",
                                              "Norvu",
                                              "",
                                              "",
                                              "",
                                              0x10002,
                                              vexil::EffectKind::Utility,
                                              1,
                                              0,
                                              "2-2",
                                              false,
                                              0,
                                              false,
                                              false,
                                              false,
                                              {"None", "", 1, 2, false}};
    NoPresets() : vexil::VexilBase(kInfo) { Param(0)->SetupContinuous("x", 0.25, 0, 1, 0.01); }
};
}  // namespace

TEST(EffectRecord, APlugInWithoutPresetsGetsOneDefaultProgram) {
    FakeHost host;
    vexil::vst2::AEffect* e = vexil::vst2::CreateVexilEffect(
        &FakeHost::Callback, []() -> vexil::VexilBase* { return new NoPresets; });
    ASSERT_NE(e, nullptr);
    // With no presets declared, one program is still reported, named "Default".
    EXPECT_EQ(e->numPrograms, 1);
    // Unlike the fixture's "1-1" case, a "2-2" configuration leaves the mono flag off.
    EXPECT_EQ(e->flags, 0x1010);  // no mono configuration
    char name[256];
    EXPECT_EQ(e->dispatcher(e, vexil::vst2::effGetProgramNameIndexed, 0, 0, name, 0), 1);
    EXPECT_STREQ(name, "Default");
    e->dispatcher(e, vexil::vst2::effClose, 0, 0, nullptr, 0);
}

TEST(EffectRecord, FailedCreationIsANullEffect) {
    // A factory that throws, one that returns null, and a missing factory all give a null effect,
    // and the exception never reaches the caller.
    EXPECT_EQ(vexil::vst2::CreateVexilEffect(&FakeHost::Callback,
                                             []() -> vexil::VexilBase* { throw std::bad_alloc(); }),
              nullptr);
    EXPECT_EQ(vexil::vst2::CreateVexilEffect(&FakeHost::Callback,
                                             []() -> vexil::VexilBase* { return nullptr; }),
              nullptr);
    EXPECT_EQ(vexil::vst2::CreateVexilEffect(&FakeHost::Callback, nullptr), nullptr);
}

TEST(EffectRecord, ParameterCallbacksCheckTheirIndex) {
    Instance it;
    vexil::vst2::AEffect* e = it.effect;
    e->setParameter(e, FixtureGain::kMix, 0.5f);
    EXPECT_FLOAT_EQ(e->getParameter(e, FixtureGain::kMix), 0.5f);
    // The normalized 0.5 becomes the plain value 50 for mix.
    EXPECT_EQ(it.plug->Param(FixtureGain::kMix)->Value(), 50.0);
    const int changes = it.plug->paramChangedCount;
    // 1 << 30 is far past the parameter count and is rejected like -1. The unchanged
    // paramChangedCount shows no notification ran for any bad index.
    for (int bad : {-1, int(FixtureGain::kNumParams), 1 << 30}) {
        e->setParameter(e, bad, 1.0f);
        EXPECT_EQ(e->getParameter(e, bad), 0.0f);
    }
    EXPECT_EQ(it.plug->paramChangedCount, changes);
    // A position that is not a number leaves the parameter alone.
    e->setParameter(e, FixtureGain::kMix, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(it.plug->Param(FixtureGain::kMix)->Value(), 50.0);
}

TEST(EffectRecord, HostServicesCallTheHost) {
    Instance it;
    vexil::PluginPort port(*it.plug);
    port.BeginEdit(2);
    port.SetFromEditor(FixtureGain::kMix, 0.25);
    port.EndEdit(2);
    // Only the last three host calls matter, so earlier calls made during setup are ignored.
    ASSERT_GE(it.host.calls.size(), 3u);
    const auto& calls = it.host.calls;
    const size_t n = calls.size();
    EXPECT_EQ(calls[n - 3].opcode, vexil::vst2::audioMasterBeginEdit);
    EXPECT_EQ(calls[n - 2].opcode, vexil::vst2::audioMasterAutomate);
    EXPECT_EQ(calls[n - 2].index, FixtureGain::kMix);
    // The automation call carries the normalized value in opt.
    EXPECT_EQ(calls[n - 2].opt, 0.25f);
    EXPECT_EQ(calls[n - 1].opcode, vexil::vst2::audioMasterEndEdit);
}

TEST(EffectRecord, TimeQueriesGiveNeutralResultsWithoutValidData) {
    Instance it;
    vexil::IHostServices& services = *it.plug->HostServices();
    vexil::vst2::VstTimeInfo& t = it.host.time;
    const struct {
        double samplePos;
        std::int64_t expected;
    } positions[] = {{99.5, 99}, {-5, 0}, {1e20, 0}, {5e9, 5000000000}};
    for (const auto& c : positions) {
        t.samplePos = c.samplePos;
        EXPECT_EQ(services.SamplePosition(), c.expected) << c.samplePos;
    }
    t.tempo = 120;
    t.flags = 0;
    // The tempo counts only when the host marks it valid.
    EXPECT_EQ(services.Tempo(), 0.0);
    t.flags = vexil::vst2::kVstTempoValid;
    EXPECT_EQ(services.Tempo(), 120.0);
    // The plug-in's last time request passes the validity flag it needs in the value argument.
    EXPECT_EQ(it.host.calls.back().value, vexil::vst2::kVstTempoValid);
    t.tempo = -1;
    // A negative tempo is treated like a missing one.
    EXPECT_EQ(services.Tempo(), 0.0);
    t.timeSigNumerator = 7;
    t.timeSigDenominator = 8;
    int num = -1, den = -1;
    services.TimeSignature(num, den);
    // Without the signature flag the numerator is 0.
    EXPECT_EQ(num, 0);
    t.flags = vexil::vst2::kVstTimeSigValid;
    services.TimeSignature(num, den);
    EXPECT_EQ(num, 7);
    EXPECT_EQ(den, 8);
    it.host.answerTime = false;
    // When the host gives no time record, all three queries fall back to their neutral results.
    EXPECT_EQ(services.SamplePosition(), 0);
    EXPECT_EQ(services.Tempo(), 0.0);
    services.TimeSignature(num, den);
    EXPECT_EQ(num, 0);
}

TEST(EffectRecord, MidiMessagesGoToTheHostAsEvents) {
    Instance it;
    vexil::IHostServices& services = *it.plug->HostServices();
    vexil::MidiMessage m;
    m.offset = 12;
    m.status = 0x90;
    m.data1 = 60;
    m.data2 = 100;
    EXPECT_TRUE(services.SendMidi(m));
    ASSERT_EQ(it.host.sentMidi.size(), 1u);
    const vexil::vst2::VstMidiEvent& e = it.host.sentMidi[0];
    EXPECT_EQ(e.type, vexil::vst2::kVstMidiType);
    EXPECT_EQ(e.byteSize, 32);
    EXPECT_EQ(e.deltaFrames, 12);
    EXPECT_EQ(static_cast<unsigned char>(e.midiData[0]), 0x90);
    // Unused message bytes are zeroed.
    EXPECT_EQ(e.midiData[3], 0);
    // A host that refuses the events is told so, and each message is still sent.
    it.host.eventsAnswer = 0;
    EXPECT_FALSE(services.SendMidi(m));
    EXPECT_FALSE(services.SendMidi(m));
    EXPECT_EQ(it.host.sentMidi.size(), 3u);
}
