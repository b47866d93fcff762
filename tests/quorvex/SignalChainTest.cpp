// The signal chain: stage order and clipping against a chain composed
// here from the blocks, the side-chain detector, the limit lamp and the
// editor cadence.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "QuorvexTestKit.h"

namespace quorvex {
namespace {

using test::Block;
using test::FillSignal;
using test::FillSteady;
using test::Lamp;
using test::MeterLevel;
using test::MotorPosition;
using test::ScriptedQuorvex;
using test::Shown;

struct ChainCase {
    bool cutoff, drive, phaser, chorus;
    int shape;
};

// The chain composed stage by stage from the blocks, every setting fixed.
// The settings of the reference chain that a test may move.
struct ChainSettings {
    double cutoff = 2500.0;
    double phaserFreq3 = 12000.0;
    double chorusDelayMs = 12.5;
};

class ReferenceChain {
  public:
    using Settings = ChainSettings;

    explicit ReferenceChain(const ChainCase& c, const Settings& s = {}) : c_(c), s_(s) {
        for (LadderLowPass* l : {&ladderL, &ladderR}) {
            l->SetResonance(kResonanceValue);
            l->SetSampleRate(44100.0);
        }
        for (BiquadHighPass* b : {&bandL, &bandR}) {
            b->SetQ(4.0 * kResonanceValue + 1.0);
            b->SetSampleRate(44100.0);
        }
        for (BiquadHighPass* b : {&hpL, &hpR}) {
            b->SetFrequency(kHighPass);
            b->SetSampleRate(44100.0);
        }
        drive.SetFilterActive(!c.cutoff);
        drive.SetFeedbackEnabled(true);
        drive.SetSampleRate(44100.0);
        phaser.SetStageFrequency(2, 3400.0);
        phaser.SetStageFrequency(3, 110.0);
        phaser.SetStageFrequency(4, s.phaserFreq3);
        phaser.SetSampleRate(44100.0);
        chorus.SetSpread(1.0);
        chorus.SetSampleRate(44100.0);
    }

    void Run(std::vector<double>& L, std::vector<double>& R, double gain) {
        const int n = static_cast<int>(L.size());
        for (int i = 0; i < n; ++i) {
            L[i] *= gain;
            R[i] *= gain;
        }
        bool processed = false;
        if (c_.cutoff) {
            const double bandFreq[] = {0.0, 0.25, 0.75};
            const double bandGain[] = {1.0, 4.0, 8.0};
            for (int i = 0; i < n; ++i) {
                ladderL.SetFrequency(s_.cutoff);
                ladderR.SetFrequency(s_.cutoff);
                L[i] = ladderL.Process(L[i]);
                R[i] = ladderR.Process(R[i]);
                if (c_.shape != 0) {
                    bandL.SetFrequency(bandFreq[c_.shape] * s_.cutoff);
                    bandR.SetFrequency(bandFreq[c_.shape] * s_.cutoff);
                    L[i] = bandL.Process(L[i]) * bandGain[c_.shape];
                    R[i] = bandR.Process(R[i]) * bandGain[c_.shape];
                }
            }
            processed = true;
        }
        for (int i = 0; i < n; ++i) {
            L[i] = hpL.Process(L[i]);
            R[i] = hpR.Process(R[i]);
        }
        if (c_.drive) {
            if (processed) StageClip(L.data(), R.data(), n);
            for (int i = 0; i < n; ++i) {
                drive.SetDrive(kDriveAmount);
                drive.Process(L[i], R[i]);
            }
            processed = true;
        }
        if (c_.phaser) {
            if (processed) StageClip(L.data(), R.data(), n);
            StageClip(L.data(), R.data(), n);
            processed = true;
            for (int i = 0; i < n; ++i) {
                phaser.SetWet(kPhaserWet);
                phaser.ProcessModulated(L[i], R[i], 0.0, 0.0, 0.0);
            }
        }
        if (c_.chorus) {
            if (processed) StageClip(L.data(), R.data(), n);
            for (int i = 0; i < n; ++i) {
                chorus.SetWet(kChorusWet);
                chorus.SetDelayMs(s_.chorusDelayMs);
                chorus.Process(L[i], R[i]);
            }
        }
        for (int i = 0; i < n; ++i) {
            L[i] *= kOutput;
            R[i] *= kOutput;
        }
        BrickwallLimit(L.data(), n);
        BrickwallLimit(R.data(), n);
    }

    static constexpr double kResonanceValue = 0.4;
    static constexpr double kCutoff = 2500.0;
    static constexpr double kHighPass = 40.0;
    static constexpr double kDriveAmount = 0.8;
    static constexpr double kPhaserWet = 0.6;
    static constexpr double kChorusWet = 0.7;
    static constexpr double kOutput = 1.3;

  private:
    ChainCase c_;
    Settings s_;
    LadderLowPass ladderL, ladderR;
    BiquadHighPass bandL, bandR, hpL, hpR;
    Drive drive;
    Phaser phaser;
    Chorus chorus;
};

void Configure(ScriptedQuorvex& plug, const ChainCase& c, double trimDb) {
    for (const ModTargetInfo& info : kModTargetInfo) plug.Set(info.sourceParam, kSourceNone);
    plug.Set(kInputTrim, trimDb);
    plug.Set(kCutoffEnable, c.cutoff);
    plug.Set(kCutoffShape, c.shape);
    plug.Set(kCutoffFrequency, ReferenceChain::kCutoff);
    plug.Set(kResonance, ReferenceChain::kResonanceValue);
    plug.Set(kHighPassFrequency, ReferenceChain::kHighPass);
    plug.Set(kDriveEnable, c.drive);
    plug.Set(kDrive, ReferenceChain::kDriveAmount);
    plug.Set(kPhaserEnable, c.phaser);
    plug.Set(kPhaserWet, ReferenceChain::kPhaserWet);
    plug.Set(kChorusEnable, c.chorus);
    plug.Set(kChorusWet, ReferenceChain::kChorusWet);
    plug.Set(kOutput, ReferenceChain::kOutput);
    plug.Reset();
}

// The largest difference between the plug-in and the reference over eight
// blocks of a loud signal.
double WorstDifference(ScriptedQuorvex& plug, ReferenceChain& ref, double trimDb) {
    const double gain = std::exp(trimDb * 0.1151292546497);
    double worst = 0.0;
    for (int blk = 0; blk < 8; ++blk) {
        Block b(256);
        FillSignal(b, blk * 256, 0, 2, 3.0);
        std::vector<double> L = b.in[0], R = b.in[1];
        b.Run(plug);
        ref.Run(L, R, gain);
        for (int i = 0; i < b.n; ++i) {
            worst = std::max(worst, std::fabs(b.out[0][i] - L[i]));
            worst = std::max(worst, std::fabs(b.out[1][i] - R[i]));
        }
    }
    return worst;
}

TEST(SignalChain, StagesRunInOrderWithClipsBetween) {
    const ChainCase cases[] = {
        {false, false, false, false, 0}, {false, true, false, false, 0},
        {true, true, false, false, 0},   {true, true, false, false, 1},
        {true, false, false, false, 2},  {false, false, true, false, 0},
        {true, false, false, false, 0},  {false, true, true, false, 0},
        {true, false, false, true, 0},   {false, false, true, true, 0},
        {true, true, true, true, 2},
    };
    const double trimDb = 12.0;  // loud enough for every clip to bite
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "cutoff " << c.cutoff << " shape " << c.shape << " drive " << c.drive
                     << " phaser " << c.phaser << " chorus " << c.chorus);
        ScriptedQuorvex plug;
        Configure(plug, c, trimDb);
        ReferenceChain ref(c);
        EXPECT_LT(WorstDifference(plug, ref, trimDb), 1e-12);
    }
}

// Settings reach the chain in their units: the trim in dB, the chorus
// delay's knob over 0..50 ms, a phaser frequency in Hz on both sides, the
// cutoff at the top of its range.
TEST(SignalChain, SettingsReachTheChainInTheirUnits) {
    struct Case {
        const char* what;
        int param;
        double value;
        double trimDb;  // what the reference applies
        ReferenceChain::Settings ref;
    } cases[] = {
        {"trim +6 dB", kInputTrim, 6.0, 6.0, {}},
        {"trim 0 dB", kInputTrim, 0.0, 0.0, {}},
        {"chorus delay at the end",
         kChorusDelay,
         1.0,
         12.0,
         {ReferenceChain::kCutoff, 12000.0, 50.0}},
        {"phaser frequency 3", kPhaserFreq3, 5000.0, 12.0, {ReferenceChain::kCutoff, 5000.0, 12.5}},
        {"cutoff at the top", kCutoffFrequency, 18000.0, 12.0, {18000.0, 12000.0, 12.5}},
    };
    const ChainCase everything{true, true, true, true, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedQuorvex plug;
        Configure(plug, everything, 12.0);
        plug.Set(c.param, c.value);
        ReferenceChain ref(everything, c.ref);
        EXPECT_LT(WorstDifference(plug, ref, c.trimDb), 1e-12);
    }
}

TEST(SignalChain, FullBypassIsHighPassAndLimiter) {
    ScriptedQuorvex plug;
    plug.ChangeBlockSize(4096);  // a display update after every block
    ASSERT_TRUE(plug.RecallPreset(1));
    BiquadHighPass hpL, hpR;
    hpL.SetFrequency(10.0);
    hpR.SetFrequency(10.0);
    hpL.SetSampleRate(44100.0);
    hpR.SetSampleRate(44100.0);
    Block b(512);
    FillSignal(b, 0, 0, 2, 2.5);  // partly above the knee at 0.5
    b.Run(plug);
    bool limited = false;
    for (int i = 0; i < b.n; ++i) {
        double l = hpL.Process(b.in[0][i]);
        double r = hpR.Process(b.in[1][i]);
        limited |= std::fabs(l) > 0.5;
        BrickwallLimit(&l, 1);
        BrickwallLimit(&r, 1);
        EXPECT_NEAR(b.out[0][i], l, 1e-15) << i;
        EXPECT_NEAR(b.out[1][i], r, 1e-15) << i;
        EXPECT_LE(std::fabs(b.out[0][i]), kLimitCeiling);
    }
    EXPECT_TRUE(limited);
    const double lamp = Shown(plug, display::kLimiterLamp);
    EXPECT_GT(lamp, 0.0);
    EXPECT_EQ(plug.Readouts().Value(Quorvex::kLimiterReadout), lamp);

    // Limiter off: the level passes; the lamp then only falls, by 1 per second.
    plug.Set(kBrickwallLimit, 0.0);
    b.Run(plug);
    EXPECT_NEAR(Shown(plug, display::kLimiterLamp), std::max(0.0, lamp - 512.0 / 44100.0), 1e-15);
    double peak = 0.0;
    for (double v : b.out[0]) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 1.0);
}

// Runs `blocks` blocks of 256 with the given inputs loud and the rest silent.
void Feed(ScriptedQuorvex& plug, bool mainLoud, bool sideLoud, int blocks, Block& b) {
    for (int blk = 0; blk < blocks; ++blk) {
        for (auto& ch : b.in) std::fill(ch.begin(), ch.end(), 0.0);
        if (mainLoud) FillSignal(b, blk * 256, 0, 2, 2.0);
        if (sideLoud) FillSignal(b, blk * 256, 2, 1, 2.0);  // "3-2": no fourth input
        b.Run(plug);
    }
}

// The gate opens when the detector's level rises past the on threshold and
// closes when it falls below the off threshold (-12 dB and 3 dB lower by
// default, no hold): steady levels just either side of each, two seconds
// each.
TEST(SignalChain, GateOpensAndClosesAtItsThresholds) {
    const double on = std::pow(10.0, -12.0 / 20.0);
    const double off = std::pow(10.0, -15.0 / 20.0);
    struct Case {
        const char* what;
        double first, then;  // the detector's level
        bool openFirst, openThen;
    } cases[] = {
        {"just above on", 1.01 * on, 1.01 * on, true, true},
        {"just below on", 0.99 * on, 0.99 * on, false, false},
        {"then between the two", 1.01 * on, 1.01 * off, true, true},
        {"then just below off", 1.01 * on, 0.99 * off, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedQuorvex plug;
        plug.Open();
        Block b(512);
        auto steady = [&](double heard) {
            FillSteady(b, heard / 1.5);
            for (int i = 0; i < 172; ++i) b.Run(plug);
        };
        steady(c.first);
        EXPECT_EQ(Shown(plug, display::kGateOpenLamp), c.openFirst ? 1.0 : 0.0);
        steady(c.then);
        EXPECT_EQ(Shown(plug, display::kGateOpenLamp), c.openThen ? 1.0 : 0.0);
    }
}

// The detector's gate, follower and envelope as the display shows them: the
// gate's lamps and the follower's meter, and the output driven by the
// envelope at full strength, whose lamp shows the envelope.
TEST(SignalChain, DetectorReadsMainOrSideChain) {
    struct Case {
        bool sidechain, mainLoud, sideLoud, expectOpen;
    } cases[] = {
        {false, true, false, true},
        {false, false, true, false},
        {true, true, false, false},
        {true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sidechain " << c.sidechain << " main " << c.mainLoud
                                        << " side " << c.sideLoud);
        ScriptedQuorvex plug;
        plug.ChangeBlockSize(4096);
        plug.Open();
        plug.Set(kSidechainDetector, c.sidechain);
        plug.Set(kOutputSource, kSourceAdsr);
        plug.Set(kOutputStrength, 1.0);
        Block b(256);
        Feed(plug, c.mainLoud, c.sideLoud, 20, b);
        EXPECT_EQ(Shown(plug, display::kGateClosedLamp), c.expectOpen ? 0.0 : 1.0);
        EXPECT_EQ(Lamp(plug, kTargetOutput) > 0.0, c.expectOpen);
        const double follower = Shown(plug, display::kFollowerMeter);
        EXPECT_EQ(MeterLevel(follower) > 0.1, c.expectOpen);
        if (!c.expectOpen) {
            EXPECT_EQ(follower, editor::MeterPosition(0.0));
        }
    }
}

TEST(SignalChain, SideChainSteersButDoesNotFeedTheAudio) {
    // Output ducked by the follower: loud side-chain, steady main signal.
    ScriptedQuorvex ducked, plain;
    for (ScriptedQuorvex* p : {&ducked, &plain}) {
        p->Set(kSidechainDetector, 1.0);
        p->Set(kOutputSource, kSourceFollower);
        p->Set(kOutputStrength, -0.5);
    }
    Block a(256), b(256);
    double duckedLevel = 0.0, plainLevel = 0.0;
    for (int blk = 0; blk < 20; ++blk) {
        FillSignal(a, blk * 256, 0, 2, 0.5);
        b.in[0] = a.in[0];
        b.in[1] = a.in[1];
        FillSignal(a, blk * 256, 2, 2, 2.0);
        a.Run(ducked);
        b.Run(plain);
        if (blk == 19) {
            for (int i = 0; i < 256; ++i) {
                duckedLevel += std::fabs(a.out[0][i]);
                plainLevel += std::fabs(b.out[0][i]);
            }
        }
    }
    EXPECT_LT(duckedLevel, 0.5 * plainLevel);
    EXPECT_LT(MotorPosition(ducked, kTargetOutput), 0.5);
    EXPECT_EQ(MotorPosition(plain, kTargetOutput), 0.5);
}

// Display updates come every trunc(rate / block size / 18) blocks, counted
// from the reset, which makes one with every source at 0.
TEST(SignalChain, EditorCadence) {
    struct Case {
        double sampleRate;
        int blockSize, hostBlock, blocks, expectedUpdates;
    } cases[] = {
        {44100.0, 1024, 1, 10, 5},     // trunc(44100 / 1024 / 18) = 2
        {44100.0, 4096, 64, 7, 7},     // block size above rate / 18: every block
        {96000.0, 1024, 1024, 20, 4},  // every 5 blocks
        {44100.0, 64, 64, 76, 2},      // every 38 blocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, block size " << c.blockSize);
        ScriptedQuorvex plug;
        plug.StoreSampleRate(c.sampleRate);
        plug.ChangeBlockSize(c.blockSize);
        // One source on each lamp, at full strength.
        plug.Set(kOutputSource, kSourceFollower);
        plug.Set(kChorusWetSource, kSourceAdsr);
        plug.Set(kPhaserWetSource, kSourceLfo1);
        for (int idx : {kOutputStrength, kChorusWetStrength, kPhaserWetStrength}) plug.Set(idx, 1);
        plug.Open();
        for (int t : {kTargetOutput, kTargetChorusWet, kTargetPhaserWet, kTargetPhaserFreq1})
            EXPECT_EQ(Lamp(plug, t), 0.0) << kModTargetInfo[t].name;
        int updates = 0;
        double stamp = Shown(plug, display::kDisplayStamp);
        Block b(c.hostBlock);
        for (int i = 0; i < c.blocks; ++i) {
            FillSignal(b, i * c.hostBlock);
            b.Run(plug);
            const double now = Shown(plug, display::kDisplayStamp);
            updates += now != stamp;
            stamp = now;
        }
        EXPECT_EQ(updates, c.expectedUpdates);
    }
}

// An update shows the sources' values of the block's last frame: on the
// lamps of targets they drive at full strength, and on those targets' knobs,
// whose positions come from the values the audio used.
TEST(SignalChain, EditorGetsTheLastValuesOfTheBlock) {
    ScriptedQuorvex plug;
    plug.Set(kFollowerFloor, -24.0);
    plug.Set(kFollowerCeiling, 0.0);
    // Each on a target whose knob then reads its value: output and chorus wet
    // from 0, the phaser's wet from the middle.
    plug.Set(kOutputSource, kSourceFollower);
    plug.Set(kOutput, 0.0);
    plug.Set(kChorusWetSource, kSourceAdsr);
    plug.Set(kChorusWet, 0.0);
    plug.Set(kPhaserWetSource, kSourceLfo1);
    plug.Set(kPhaserWet, 0.5);
    for (int idx : {kOutputStrength, kChorusWetStrength, kPhaserWetStrength}) plug.Set(idx, 1);
    Block b(300);
    FillSignal(b, 0, 0, 2, 4.0);
    b.Run(plug);
    const double follower = Lamp(plug, kTargetOutput);
    const double adsr = Lamp(plug, kTargetChorusWet);
    const double lfo = Lamp(plug, kTargetPhaserWet);
    const double floorAmp = std::exp(-24.0 * 0.1151292546497);
    EXPECT_GT(follower, 0.0);
    EXPECT_NEAR(follower,
                (MeterLevel(Shown(plug, display::kFollowerMeter)) - floorAmp) / (1.0 - floorAmp),
                1e-12);
    EXPECT_NEAR(MotorPosition(plug, kTargetOutput), follower, 1e-12);
    EXPECT_GT(adsr, 0.0);
    EXPECT_NEAR(MotorPosition(plug, kTargetChorusWet), adsr, 1e-12);
    EXPECT_NEAR(MotorPosition(plug, kTargetPhaserWet), lfo, 1e-12);
    // LFO values arrive as 0..1: 0.5 plus half the waveform.
    Lfo lfo1;
    lfo1.SetRate(8.0);
    for (int i = 0; i < 299; ++i) lfo1.Next();
    EXPECT_NEAR(lfo, 0.5 + 0.5 * lfo1.Next(), 1e-12);
}

TEST(SignalChain, EmptyAndOversizedBlocks) {
    ScriptedQuorvex plug;
    plug.ChangeBlockSize(128);
    plug.Open();
    // The product's own processing, without the frame: an empty block reads
    // nothing and writes nothing, and a block larger than announced is
    // processed whole, in pieces.
    auto unframed = [](ScriptedQuorvex& p, Block& b) {
        double* inputs[4] = {b.in[0].data(), b.in[1].data(), b.in[2].data(), b.in[3].data()};
        double* outputs[2] = {b.out[0].data(), b.out[1].data()};
        p.ProcessUnframed(inputs, outputs, b.n);
    };
    Block empty(0);
    unframed(plug, empty);
    Block big(1000);
    FillSignal(big, 0);
    unframed(plug, big);
    ScriptedQuorvex twin;
    twin.ChangeBlockSize(128);
    twin.Open();
    for (int start = 0; start < 1000; start += 128) {
        const int n = std::min(128, 1000 - start);
        Block part(n);
        FillSignal(part, start);
        part.Run(twin);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(part.out[0][i], big.out[0][start + i]);
            ASSERT_EQ(part.out[1][i], big.out[1][start + i]);
        }
    }
}

}  // namespace
}  // namespace quorvex
