// The parameter set as hosts and the engine see it after the open call.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "QuorvexTestKit.h"
#include "dsp/LfoTable.h"

namespace quorvex {
namespace {

using test::Block;
using test::DisplayIndex;
using test::FillSteady;
using test::Lamp;
using test::MeterLevel;
using test::MotorPosition;
using test::ScriptedQuorvex;
using test::Shown;

std::string Display(const vexil::IParameter* p) {
    char text[64] = {};
    p->FormatCurrent(text);
    return text;
}

TEST(QuorvexParameters, NamesAreDistinctAndWhole) {
    ScriptedQuorvex plug;
    ASSERT_EQ(plug.NParams(), 60);
    std::set<std::string> names;
    for (int i = 0; i < plug.NParams(); ++i) {
        const std::string name = plug.Param(i)->Name();
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_TRUE(names.insert(name).second) << "duplicate name " << name;
    }
    // The longest names, formed from the target names, survive whole.
    EXPECT_STREQ(plug.Param(kPhaserFreq1Strength)->Name(),
                 "phaser frequency 1 modulation strength");
    EXPECT_STREQ(plug.Param(kPhaserFreq3Source)->Name(), "phaser frequency 3 modulation source");
    EXPECT_STREQ(plug.Param(kCutoffSource)->Name(), "cutoff filter modulation source");
    EXPECT_STREQ(plug.Param(kOutputStrength)->Name(), "output modulation strength");
}

TEST(QuorvexParameters, KindsRangesAndTexts) {
    ScriptedQuorvex plug;
    struct Row {
        int idx;
        vexil::ParamKind kind;
        double def, lo, hi, step, shape;
        const char* label;
        const char* display;
    } rows[] = {
        {kSidechainDetector, vexil::ParamKind::Toggle, 0, 0, 1, 1, 1, "", "off"},
        {kInputTrim, vexil::ParamKind::Continuous, 0, -8, 24, 0.1, 1, "dB", "0"},
        {kLfo1Rate, vexil::ParamKind::Continuous, 0.5, 0, 1, 0.01, 2, "", "0.50"},
        {kLfo2Shape, vexil::ParamKind::Choice, 1, 0, 4, 1, 1, "", "tri"},
        {kFollowerFloor, vexil::ParamKind::Continuous, -18, -24, 0, 0.01, 1, "dB", "-18.00"},
        {kGateHold, vexil::ParamKind::Continuous, 0, 0, 500, 1, 1, "ms", "0"},
        {kAdsrAttack, vexil::ParamKind::Continuous, 0.06666666666667, 0, 1, 0.01, 2.5, "", "0.07"},
        {kCutoffShape, vexil::ParamKind::Choice, 0, 0, 2, 1, 1, "", "low pass"},
        {kCutoffSource, vexil::ParamKind::Choice, 2, 0, 4, 1, 1, "", "no modulation"},
        {kCutoffFrequency, vexil::ParamKind::Continuous, 18000, 10, 18000, 1, 2.5, "Hz", "18000"},
        {kHighPassFrequency, vexil::ParamKind::Continuous, 10, 10, 18000, 1, 4, "Hz", "10"},
        {kDriveFeedback, vexil::ParamKind::Toggle, 1, 0, 1, 1, 1, "", "on"},
        {kPhaserFreq2Source, vexil::ParamKind::Choice, 4, 0, 4, 1, 1, "", "LFO 2"},
        {kPhaserFreq2Strength, vexil::ParamKind::Continuous, 1, -1, 1, 0.01, 1, "", "1.00"},
        {kChorusDelay, vexil::ParamKind::Continuous, 0.25, 0, 1, 0.01, 1.5, "", "0.25"},
        {kOutput, vexil::ParamKind::Continuous, 1, 0, 2, 0.01, 1, "", "1.00"},
        {kBrickwallLimit, vexil::ParamKind::Toggle, 1, 0, 1, 1, 1, "", "on"},
        {kUnused, vexil::ParamKind::Toggle, 0, 0, 1, 1, 1, "", "off"},
    };
    for (const Row& r : rows) {
        const vexil::IParameter* p = plug.Param(r.idx);
        SCOPED_TRACE(p->Name());
        EXPECT_EQ(p->Kind(), r.kind);
        EXPECT_EQ(p->Value(), r.def);
        EXPECT_EQ(p->Minimum(), r.lo);
        EXPECT_EQ(p->Maximum(), r.hi);
        EXPECT_EQ(p->Step(), r.step);
        EXPECT_EQ(p->ShapeExponent(), r.shape);
        EXPECT_STREQ(p->Label(), r.label);
        EXPECT_EQ(Display(p), r.display);
    }
    // Every source offers the same five choices.
    const char* sources[] = {"LFO 1", "ADSR", "no modulation", "env follower", "LFO 2"};
    for (const ModTargetInfo& info : kModTargetInfo) {
        for (int v = 0; v < 5; ++v) {
            EXPECT_STREQ(plug.Param(info.sourceParam)->ValueTextFor(v), sources[v]) << info.name;
        }
    }
    const char* shapes[] = {"sine", "tri", "nonlinear", "saw", "square"};
    for (int v = 0; v < 5; ++v) EXPECT_STREQ(plug.Param(kLfo1Shape)->ValueTextFor(v), shapes[v]);
    EXPECT_STREQ(plug.Param(kCutoffShape)->ValueTextFor(2), "narrow band pass");
}

// A reference for an LFO of the plug-in: its shape's table at `rate`.
Lfo ReferenceLfo(const ScriptedQuorvex& plug, int shapeParam, double rate) {
    Lfo lfo;
    lfo.SetTable(LfoTableFor(static_cast<int>(plug.Param(shapeParam)->Value())));
    lfo.SetRate(rate);
    return lfo;
}

// The reference's value at the end of the next n frames, as a lamp shows it.
double NextBlock(Lfo& lfo, int n) {
    double v = 0.0;
    for (int i = 0; i < n; ++i) v = lfo.Next();
    return 0.5 * v + 0.5;
}

// After the open call the engine follows the default values, as the display
// block shows them: the gate's and the follower's levels on the needles, the
// phaser frequencies driven by LFO 2 at full strength with nothing else
// modulated, and both LFOs at their rates, traced block by block.
TEST(QuorvexParameters, EngineStateAfterOpen) {
    ScriptedQuorvex plug;
    plug.ChangeBlockSize(4096);  // a display update after every block
    plug.Open();
    EXPECT_FALSE(test::MotorsShown(plug));
    // Gate on -12 dB with 3 dB hysteresis: on above 0.2512, off below 0.1778.
    EXPECT_NEAR(MeterLevel(Shown(plug, display::kGateOnNeedle)), 0.2512, 1e-4);
    EXPECT_NEAR(MeterLevel(Shown(plug, display::kGateOffNeedle)), 0.1778, 1e-4);
    EXPECT_NEAR(MeterLevel(Shown(plug, display::kFloorNeedle)), std::exp(-18.0 * 0.1151292546497),
                1e-12);

    // Blocks that are switched on show a full lamp when unmodulated.
    plug.Set(kCutoffEnable, 1);
    plug.Set(kDriveEnable, 1);
    Block b(256);
    b.Run(plug);
    for (int t : {kTargetCutoff, kTargetDrive, kTargetOutput, kTargetChorusWet, kTargetChorusDelay,
                  kTargetPhaserWet}) {
        EXPECT_EQ(Lamp(plug, t), 1.0) << kModTargetInfo[t].name;
    }

    // Rates 8 and 3.2 (4 and 1.6 cycles a second), from phase 0: the lamps of
    // the targets they drive at full strength trace them.
    plug.Set(kOutputSource, kSourceLfo1);
    plug.Set(kOutputStrength, 1.0);
    Lfo lfo1 = ReferenceLfo(plug, kLfo1Shape, 8.0);
    Lfo lfo2 = ReferenceLfo(plug, kLfo2Shape, 3.2);
    NextBlock(lfo1, 256);
    NextBlock(lfo2, 256);
    for (int blk = 0; blk < 60; ++blk) {
        b.Run(plug);
        const double want1 = NextBlock(lfo1, 256);
        const double want2 = NextBlock(lfo2, 256);
        ASSERT_NEAR(Lamp(plug, kTargetOutput), want1, 1e-9) << blk;
        for (int t : {kTargetPhaserFreq1, kTargetPhaserFreq2, kTargetPhaserFreq3})
            ASSERT_NEAR(Lamp(plug, t), want2, 1e-9) << blk;
    }
}

TEST(QuorvexParameters, HandlerFollowsEveryChange) {
    // Either index of a source/strength pair updates both: the drive, around
    // 0.5, gets LFO 1 at -0.4, stored for both indexes and told by one. The
    // output, driven by LFO 1 at full strength, shows the LFO's value.
    for (int told : {kDriveSource, kDriveStrength}) {
        ScriptedQuorvex plug;
        SCOPED_TRACE(plug.Param(told)->Name());
        plug.ChangeBlockSize(4096);
        plug.Open();
        plug.Set(kDriveEnable, 1);
        plug.Set(kDrive, 0.5);
        plug.Set(kOutputSource, kSourceLfo1);
        plug.Set(kOutputStrength, 1.0);
        plug.Param(kDriveSource)->SetClamped(kSourceLfo1);
        plug.Param(kDriveStrength)->SetClamped(-0.4);
        plug.Set(told, plug.Param(told)->Value());
        Block b(256);
        for (int blk = 0; blk < 4; ++blk) {
            b.Run(plug);
            const double lfo = Lamp(plug, kTargetOutput);
            EXPECT_NEAR(Lamp(plug, kTargetDrive), std::sqrt(0.4) * lfo, 1e-12);
            EXPECT_NEAR(MotorPosition(plug, kTargetDrive), 0.5 - 0.4 * (lfo - 0.5), 1e-12);
        }
    }

    ScriptedQuorvex plug;
    plug.Set(kMotorizedKnobs, 1.0);
    EXPECT_TRUE(test::MotorsShown(plug));
    plug.Reset();  // every reset turns the motor display off
    EXPECT_FALSE(test::MotorsShown(plug));
}

// The follower's speed sets its attack and release (10 and 100 ms at full
// speed), measured on its meter: a steady level is approached by the
// attack's coefficient per frame, silence by the release's.
TEST(QuorvexParameters, FollowerSpeedSetsItsTimes) {
    ScriptedQuorvex plug;
    plug.ChangeBlockSize(4096);
    plug.Open();
    plug.Set(kFollowerSpeed, 1.0);
    const double heard = 1.5 * 0.25;  // (left + right) * 0.75
    Block b(256);
    FillSteady(b, 0.25);
    b.Run(plug);
    const double risen = MeterLevel(Shown(plug, display::kFollowerMeter));
    EXPECT_NEAR(std::pow(1.0 - risen / heard, 1.0 / 256), std::exp(-1.0 / (10.0 * 0.001 * 44100.0)),
                1e-12);
    FillSteady(b, 0.0);
    b.Run(plug);
    const double fallen = MeterLevel(Shown(plug, display::kFollowerMeter));
    EXPECT_NEAR(std::pow(fallen / risen, 1.0 / 256), std::exp(-1.0 / (100.0 * 0.001 * 44100.0)),
                1e-12);
}

// The hold keeps the gate open for its time in frames once the level has
// fallen below the off threshold; the gate's lamps, read after every 64
// frames, show it holding for that time.
TEST(QuorvexParameters, GateHoldKeepsTheGateOpenForItsTime) {
    struct Case {
        double ms;
        int fewest, most;  // blocks of 64 ending while it holds
    } cases[] = {
        {250.0, 172, 173},  // 11025 frames
        {100.0, 68, 69},    // 4410 frames
        {0.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        ScriptedQuorvex plug;
        plug.ChangeBlockSize(4096);
        plug.Open();
        plug.Set(kGateHold, c.ms);
        Block b(64);
        FillSteady(b, 0.5);
        for (int i = 0; i < 100; ++i) b.Run(plug);
        ASSERT_EQ(Shown(plug, display::kGateOpenLamp), 1.0);
        FillSteady(b, 0.0);
        int holding = 0;
        for (int i = 0; i < 1000 && Shown(plug, display::kGateClosedLamp) == 0.0; ++i) {
            b.Run(plug);
            const bool held = Shown(plug, display::kGateHoldingLamp) == 1.0;
            const bool open = Shown(plug, display::kGateOpenLamp) == 1.0;
            const bool closed = Shown(plug, display::kGateClosedLamp) == 1.0;
            ASSERT_EQ(held + open + closed, 1) << "one lamp at a time";
            holding += held;
        }
        EXPECT_EQ(Shown(plug, display::kGateClosedLamp), 1.0);
        EXPECT_GE(holding, c.fewest);
        EXPECT_LE(holding, c.most);
    }
}

// A host that stops processing when its transport stops still sets values:
// the lamps and needles that follow a setting show it at once, with no block
// run after the change, and the next display update writes the same.
TEST(QuorvexParameters, SettingsShowWithoutAudio) {
    const double floorMinus6 = editor::MeterPosition(std::exp(-6.0 * 0.1151292546497));
    struct Case {
        const char* name;
        int param;
        double value;
        int slot;
        double shown;
    };
    const Case cases[] = {
        {"phaser off", kPhaserEnable, 0, display::kPhaserEnabledLamp, 0.0},
        {"phaser wet lamp", kPhaserEnable, 0, display::kTargetLamp + DisplayIndex(kTargetPhaserWet),
         0.0},
        {"phaser frequency lamp", kPhaserEnable, 0,
         display::kTargetLamp + DisplayIndex(kTargetPhaserFreq2), 0.0},
        {"chorus off", kChorusEnable, 0, display::kChorusEnabledLamp, 0.0},
        {"chorus wet lamp", kChorusEnable, 0, display::kTargetLamp + DisplayIndex(kTargetChorusWet),
         0.0},
        {"cutoff on", kCutoffEnable, 1, display::kCutoffEnabledLamp, 1.0},
        {"cutoff lamp", kCutoffEnable, 1, display::kTargetLamp + DisplayIndex(kTargetCutoff), 1.0},
        {"drive on", kDriveEnable, 1, display::kDriveEnabledLamp, 1.0},
        {"drive lamp", kDriveEnable, 1, display::kTargetLamp + DisplayIndex(kTargetDrive), 1.0},
        {"chorus wet on LFO 1 at strength 0", kChorusWetSource, kSourceLfo1,
         display::kTargetLamp + DisplayIndex(kTargetChorusWet), 0.0},
        {"floor needle", kFollowerFloor, -6.0, display::kFloorNeedle, floorMinus6},
        {"ceiling needle", kFollowerCeiling, -6.0, display::kCeilingNeedle, floorMinus6},
        {"gate on needle", kGateOnThreshold, -6.0, display::kGateOnNeedle, floorMinus6},
        {"gate off needle", kGateHysteresis, 6.0, display::kGateOffNeedle,
         editor::MeterPosition(std::exp(-18.0 * 0.1151292546497))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedQuorvex plug;
        plug.ChangeBlockSize(4096);  // a display update after every block
        plug.Open();
        Block b(256);
        b.Run(plug);
        plug.Set(c.param, c.value);
        EXPECT_NEAR(Shown(plug, c.slot), c.shown, 1e-12);
        b.Run(plug);
        EXPECT_NEAR(Shown(plug, c.slot), c.shown, 1e-12);
    }
}

// A modulated target's lamp shown between display updates scales the source
// value of the last update, as the next update does while the source holds.
TEST(QuorvexParameters, ModulatedLampShowsLastSourceValue) {
    ScriptedQuorvex plug;
    plug.ChangeBlockSize(4096);
    plug.Open();
    Block b(256);
    for (int i = 0; i < 5; ++i) b.Run(plug);
    // LFO 2 drives the phaser frequencies at full strength.
    const double lfo2 = Lamp(plug, kTargetPhaserFreq1);
    ASSERT_GT(lfo2, 0.0);
    plug.Set(kOutputStrength, 1.0);
    plug.Set(kOutputSource, kSourceLfo2);
    EXPECT_EQ(Lamp(plug, kTargetOutput), lfo2);
    plug.Set(kOutputStrength, -0.25);
    EXPECT_DOUBLE_EQ(Lamp(plug, kTargetOutput), 0.5 * lfo2);
    plug.Set(kPhaserEnable, 0);
    EXPECT_EQ(Lamp(plug, kTargetPhaserFreq1), 0.0);
    plug.Set(kPhaserEnable, 1);
    EXPECT_EQ(Lamp(plug, kTargetPhaserFreq1), lfo2);
}

}  // namespace
}  // namespace quorvex
