// Parameter sets of the three single effects and how their settings reach
// the signal-processing blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "tests/singles/SinglesTestKit.h"

using namespace singles_test;

namespace {

struct ParamRow {
    const char* product;
    int index;
    const char* name;
    vexil::ParamKind kind;
    double defaultValue, minimum, maximum, step;
    const char* label;
    double shape;
};

constexpr vexil::ParamKind C = vexil::ParamKind::Continuous;
constexpr vexil::ParamKind T = vexil::ParamKind::Toggle;

const ParamRow kParams[] = {
    {"phaser", 0, "fx level", C, 1, 0, 1, 0.01, "", 1},
    {"phaser", 1, "LFO rate", C, 0.25, 0, 1, 0.01, "", 3},
    {"phaser", 2, "LFO depth", C, 1, 0, 1, 0.01, "", 1},
    {"phaser", 3, "frequency 1", C, 3400, 10, 18000, 1, "Hz", 3},
    {"phaser", 4, "frequency 2", C, 110, 10, 18000, 1, "Hz", 3},
    {"phaser", 5, "frequency 3", C, 12000, 10, 18000, 1, "Hz", 3},
    {"phaser", 6, "feedback", C, 0.7, 0, 1, 0.01, "", 1},
    {"phaser", 7, "super stereo", T, 1, 0, 1, 1, "", 1},
    {"phaser", 8, "brickwall limit", T, 1, 0, 1, 1, "", 1},
    {"phaser", 9, "english labels", T, 1, 0, 1, 1, "", 1},
    {"chorus", 0, "fx level", C, 1, 0, 1, 0.01, "", 1},
    {"chorus", 1, "rate", C, 0.25, 0, 1, 0.01, "", 2},
    {"chorus", 2, "depth", C, 1, 0, 1, 0.01, "", 1},
    {"chorus", 3, "delay", C, 0.35, 0, 1, 0.01, "", 1.5},
    {"chorus", 4, "spread", C, 0.5, 0, 1, 0.01, "", 1},
    {"chorus", 5, "super stereo", T, 1, 0, 1, 1, "", 1},
    {"chorus", 6, "brickwall limit", T, 1, 0, 1, 1, "", 1},
    {"chorus", 7, "english labels", T, 1, 0, 1, 1, "", 1},
    {"drive", 0, "input gain", C, 0, -8, 24, 0.1, "dB", 1},
    {"drive", 1, "drive", C, 0, 0, 1, 0.01, "", 1},
    {"drive", 2, "drive feedback", T, 1, 0, 1, 1, "", 1},
    {"drive", 3, "brickwall limit", T, 1, 0, 1, 1, "", 1},
    {"drive", 4, "english labels", T, 1, 0, 1, 1, "", 1},
};

void CheckParams(const vexil::VexilBase& plug, const char* product, int count) {
    EXPECT_EQ(plug.NParams(), count) << product;
    for (const ParamRow& row : kParams) {
        if (std::strcmp(row.product, product) != 0) continue;
        SCOPED_TRACE(std::string(product) + " parameter " + row.name);
        const vexil::IParameter* p = plug.Param(row.index);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->Name(), row.name);
        EXPECT_STREQ(p->Label(), row.label);
        EXPECT_EQ(p->Kind(), row.kind);
        EXPECT_DOUBLE_EQ(p->Value(), row.defaultValue);
        EXPECT_DOUBLE_EQ(p->Minimum(), row.minimum);
        EXPECT_DOUBLE_EQ(p->Maximum(), row.maximum);
        EXPECT_DOUBLE_EQ(p->Step(), row.step);
        EXPECT_DOUBLE_EQ(p->ShapeExponent(), row.shape);
    }
}

}  // namespace

TEST(SinglesParameters, NamesKindsRangesAndCurvesAsDeclared) {
    Opened<quorvex::QuorvexPhaser> phaser;
    Opened<quorvex::QuorvexChorus> chorus;
    Opened<quorvex::QuorvexDrive> drive;
    CheckParams(*phaser.plug, "phaser", 10);
    CheckParams(*chorus.plug, "chorus", 8);
    CheckParams(*drive.plug, "drive", 5);
}

namespace {

double Value(const vexil::VexilBase& plug, int index) {
    return plug.Param(index)->Value();
}

// A bare phaser engine set as the plug-in's parameters describe it: the LFO
// at 4 x "LFO rate" cycles per second (the engine counts half-cycles), the
// sweep depth, "frequency 1..3" on stages 2..4 (stage 1 keeps its 880 Hz),
// the feedback, super stereo and the wet level.
void SetAsPlug(quorvex::Phaser& engine, const vexil::VexilBase& plug) {
    engine.SetWet(Value(plug, 0));
    engine.SetLfoRate(2.0 * 4.0 * Value(plug, 1));
    engine.SetDepth(Value(plug, 2));
    for (int k = 1; k <= 3; ++k) engine.SetStageFrequency(k + 1, Value(plug, 2 + k));
    engine.SetFeedback(Value(plug, 6));
    engine.SetSuperStereo(Value(plug, 7) >= 0.5);
}

// A bare chorus engine likewise: voice 1 at 0.125 x "rate" cycles per
// second, "delay" times 50 ms, the depth, spread, super stereo and wet level.
void SetAsPlug(quorvex::Chorus& engine, const vexil::VexilBase& plug) {
    engine.SetWet(Value(plug, 0));
    engine.SetRate(2.0 * 0.125 * Value(plug, 1));
    engine.SetDepth(Value(plug, 2));
    engine.SetDelayMs(50.0 * Value(plug, 3));
    engine.SetSpread(Value(plug, 4));
    engine.SetSuperStereo(Value(plug, 5) >= 0.5);
}

// One block of two tones through the plug-in, and through `engine` after
// `inputGain`; returns how far apart the two outputs get. With the limiter
// off the plug-in's output is its engine's.
template <class Plug, class Engine>
double Apart(Opened<Plug>& o, Engine& engine, int n, double sr, int start, double inputGain = 1.0) {
    auto l = Sine(n, 0.3, 440, sr, start), r = Sine(n, 0.2, 97, sr, start);
    std::vector<double> el(l), er(r);
    for (int i = 0; i < n; ++i) {
        el[size_t(i)] *= inputGain;
        er[size_t(i)] *= inputGain;
    }
    o.Process(l, r);
    engine.ProcessBlock(el.data(), er.data(), n);
    double apart = 0.0;
    for (size_t i = 0; i < l.size(); ++i)
        apart = std::max({apart, std::abs(l[i] - el[i]), std::abs(r[i] - er[i])});
    return apart;
}

}  // namespace

TEST(SinglesParameters, PhaserSoundsAsItsEngineSetFromTheParameters) {
    const double sr = 48000.0;
    const int n = 1000;
    const struct {
        const char* what;
        double ratePosition;  // below 0: left at its default
        std::vector<std::pair<int, double>> values;
    } cases[] = {
        {"defaults", -1, {}},
        {"rate at 0.3", 0.3, {}},
        {"rate at 1", 1.0, {}},
        {"rate at 0", 0.0, {}},
        {"depth 0.35", -1, {{2, 0.35}}},
        {"depth 0", -1, {{2, 0.0}}},
        {"18000 Hz sweeps only downward", -1, {{3, 3400.0}, {4, 110.0}, {5, 18000.0}}},
        {"frequencies reordered", -1, {{3, 40.0}, {4, 5000.0}, {5, 700.0}}},
        {"feedback, mono, half wet", -1, {{6, 0.2}, {7, 0.0}, {0, 0.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Opened<quorvex::QuorvexPhaser> ph(sr, n);
        ph.Set(8, 0.0);  // the limiter off
        if (c.ratePosition >= 0.0) {
            // "LFO rate": the cube of the knob position.
            ph.Set(1, c.ratePosition);
            EXPECT_NEAR(Value(*ph.plug, 1), std::pow(static_cast<float>(c.ratePosition), 3.0),
                        1e-7);
        }
        for (const auto& [index, value] : c.values) ph.SetValue(index, value);
        quorvex::Phaser engine;
        SetAsPlug(engine, *ph.plug);
        engine.SetSampleRate(sr);
        for (int b = 0; b < 6; ++b)
            EXPECT_EQ(Apart(ph, engine, n, sr, b * n), 0.0) << "block " << b;
    }
}

TEST(SinglesParameters, PhaserRateZeroFreezesTheSweep) {
    // A frozen sweep leaves a fixed filter: a tone of period 100 frames
    // comes out with that period once it has settled. The slowest sweep
    // already breaks it.
    const struct {
        double position;
        bool frozen;
    } cases[] = {{0.0, true}, {0.2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate position " << c.position);
        const int n = 4410;
        Opened<quorvex::QuorvexPhaser> ph(44100, n);
        ph.Set(8, 0.0);
        ph.Set(1, c.position);
        std::vector<double> l, r;
        for (int b = 0; b < 10; ++b) {
            l = Sine(n, 0.3, 441, 44100, b * n);
            r = l;
            ph.Process(l, r);
        }
        double drift = 0.0;
        for (size_t i = 0; i + 100 < l.size(); ++i)
            drift = std::max({drift, std::abs(l[i + 100] - l[i]), std::abs(r[i + 100] - r[i])});
        if (c.frozen)
            EXPECT_LT(drift, 1e-9);
        else
            EXPECT_GT(drift, 1e-6);
    }
}

TEST(SinglesParameters, ChorusSoundsAsItsEngineSetFromTheParameters) {
    const double sr = 44100.0;
    const int n = 1000;
    Opened<quorvex::QuorvexChorus> ch(sr, n);
    ch.Set(6, 0.0);  // the limiter off
    // Made as the opened plug-in is set, its delay at the setting (17.5 ms
    // by default) without a glide.
    quorvex::Chorus engine;
    SetAsPlug(engine, *ch.plug);
    engine.SetSampleRate(sr);
    // Each step sets one knob position, checks the value it stands for and
    // then the sound over a few blocks, through the glides of delay and depth.
    const struct {
        const char* what;
        int index;
        double position, value;
    } steps[] = {
        {"as opened", -1, 0.0, 0.0},
        {"rate: the square of the position", 1, 0.5, 0.25},
        {"spread 1", 4, 1.0, 1.0},
        {"rate 0 stops the voices", 1, 0.0, 0.0},
        {"rate 0.8", 1, 0.8, 0.64},
        {"delay 1 glides to 50 ms", 3, 1.0, 1.0},
        {"delay 0.5 is 50 x 0.5^1.5 ms", 3, 0.5, 0.35355339},
        {"depth 0 glides down", 2, 0.0, 0.0},
        {"spread 0", 4, 0.0, 0.0},
        {"mono", 5, 0.0, 0.0},
        {"half wet", 0, 0.5, 0.5},
    };
    int start = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.index >= 0) {
            ch.Set(s.index, s.position);
            EXPECT_NEAR(Value(*ch.plug, s.index), s.value, 1e-7);
        }
        SetAsPlug(engine, *ch.plug);
        for (int b = 0; b < 3; ++b, start += n)
            EXPECT_EQ(Apart(ch, engine, n, sr, start), 0.0) << "block " << b;
    }
}

TEST(SinglesParameters, DriveInputGainInDecibels) {
    const double sr = 44100.0;
    const int n = 1000;
    const struct {
        double db, gain;
    } cases[] = {{0.0, 1.0}, {24.0, 15.848931924611}, {-8.0, 0.398107170553497}, {6.0, 1.99526}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.db << " dB");
        Opened<quorvex::QuorvexDrive> dr(sr, n);
        dr.Set(3, 0.0);  // the limiter off
        dr.SetValue(1, 0.6);
        dr.SetValue(0, c.db);
        // The gain ahead of a bare drive engine, feedback on, low pass on.
        quorvex::Drive engine;
        engine.SetDrive(Value(*dr.plug, 1));
        engine.SetFeedbackEnabled(true);
        engine.SetSampleRate(sr);
        for (int b = 0; b < 3; ++b)
            EXPECT_LT(Apart(dr, engine, n, sr, b * n, c.gain), 2e-5) << "block " << b;
    }
}

TEST(SinglesParameters, VendorSpecificDisplayFormatsAnyPositionWithoutSettingIt) {
    Opened<quorvex::QuorvexPhaser> ph;
    char text[64] = "untouched";
    // frequency 1 at position 0.5: 10 + 0.125 x 17990 = 2258.75, shown without decimals.
    EXPECT_EQ(
        ph.Dispatch(vexil::vst2::effVendorSpecific, vexil::vst2::effGetParamDisplay, 3, text, 0.5f),
        0xBEEF);
    EXPECT_STREQ(text, "2258");
    EXPECT_DOUBLE_EQ(ph.plug->Param(3)->Value(), 3400.0);
    std::strcpy(text, "untouched");
    EXPECT_EQ(ph.Dispatch(vexil::vst2::effVendorSpecific, vexil::vst2::effGetParamDisplay, 10, text,
                          0.5f),
              0xBEEF);
    EXPECT_STREQ(text, "untouched");
}
