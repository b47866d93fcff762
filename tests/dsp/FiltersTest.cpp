/*
 * Checks the ladder low pass, the biquad high pass and the nonlinear allpass one by one: how their
 * settings turn into coefficients, how silence and clearing behave, and that they agree with the
 * per-sample models in ReferenceModels to within 1e-12 of the peak. The last test checks the
 * shared frequency limit across all three: coefficients set at and above the limit are compared
 * against instances tuned exactly at it, and a noise run through each must stay bounded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/Biquad.h"
#include "dsp/FrequencyLimit.h"
#include "dsp/Ladder.h"
#include "dsp/NonlinearAllpass.h"
#include "tests/dsp/Compare.h"
#include "tests/dsp/ReferenceModels.h"

using namespace quorvex;

// With no SetSampleRate these cases divide by 44100; the cutoff is held to 0.5 minus the resonance
// but never below 0.25. At resonance 0.2, 18000 / 44100 ≈ 0.408 is held to 0.3; at resonance 0 the
// cap is 0.5, above 0.408.
TEST(LadderLowPass, ResonanceLimitsTheCutoff) {
    struct Case {
        double resonance, hz, expectedFc;
    };
    const Case cases[] = {
        {0.0, 18000, 18000 / 44100.0},  // no limit without resonance
        {0.1, 18000, 0.4},              // 0.5 - resonance
        {0.2, 18000, 0.3},
        {0.25, 18000, 0.25},  // from 0.25 on: a quarter of the rate
        {1.0, 18000, 0.25},
        {0.5, 1000, 1000 / 44100.0},  // below the limit: untouched
    };
    for (const Case& c : cases) {
        LadderLowPass lp;
        lp.SetResonance(c.resonance);
        lp.SetFrequency(c.hz);
        EXPECT_DOUBLE_EQ(lp.NormalisedCutoff(), c.expectedFc) << c.resonance << " " << c.hz;
    }
}

TEST(LadderLowPass, SilenceSettlesOnATinyConstant) {
    LadderLowPass lp;
    lp.SetResonance(0.5);
    lp.SetFrequency(2000);
    // prev starts at 1 but is overwritten before use; after 200000 silent samples the output must
    // be a tiny, finite, normal, non-zero value that no longer moves.
    double y = 0, prev = 1;
    for (int i = 0; i < 200000; ++i) {
        prev = y;
        y = lp.Process(0.0);
    }
    EXPECT_NE(y, 0.0);
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_LT(std::abs(y), 1e-8);
    EXPECT_NEAR(y, prev, 1e-20);
    EXPECT_FALSE(std::fpclassify(y) == FP_SUBNORMAL);
}

TEST(LadderLowPass, SetSampleRateClearsStateOthersDoNot) {
    LadderLowPass a, b;
    for (LadderLowPass* lp : {&a, &b}) {
        lp->SetResonance(0.4);
        lp->SetFrequency(3000);
        lp->SetSampleRate(48000);
    }
    // a runs 300 samples and is then reset to the same rate, while b never ran, so bit-equal
    // outputs show that SetSampleRate returns a to its fresh state.
    for (double x : ref::TestSignal(300)) a.Process(x);
    a.SetSampleRate(48000);
    for (double x : ref::TestSignal(50, 7)) EXPECT_EQ(a.Process(x), b.Process(x));
}

TEST(LadderLowPass, MatchesReferenceWithPerSampleCutoffChanges) {
    // Tolerance: 1e-12 of the peak (same operations; only the order of
    // independent terms may differ).
    const std::vector<double> x = ref::TestSignal(4000);
    for (double res : {0.0, 0.3, 0.9}) {
        LadderLowPass lp;
        lp.SetResonance(res);
        lp.SetFrequency(1500);
        ref::Ladder r(1500, res, 44100);
        std::vector<double> want, got;
        for (size_t i = 0; i < x.size(); ++i) {
            // The cutoff sweeps from 300 to 2700 Hz, changed before every sample on both sides,
            // and the input is tripled.
            const double hz = 1500 + 1200 * std::sin(i * 0.003);
            lp.SetFrequency(hz);
            r.SetF(hz);
            want.push_back(r.Run(x[i] * 3));
            got.push_back(lp.Process(x[i] * 3));
        }
        ExpectSeriesNear(want, got, 1e-12);
    }
}

TEST(BiquadHighPass, PassesAudioAndRemovesOffset) {
    BiquadHighPass hp;
    hp.SetSampleRate(44100);
    hp.SetFrequency(10);
    double peak = 0;
    for (int i = 0; i < 44100; ++i) {
        const double y = hp.Process(0.5 + std::sin(2 * ref::kPi * 1000 * i / 44100.0));
        // Only the second half-second counts, after the filter has settled; the 1 kHz sine must
        // then pass at amplitude 1 within 1e-3.
        if (i > 22050) peak = std::max(peak, std::abs(y));
    }
    EXPECT_NEAR(peak, 1.0, 1e-3);
    BiquadHighPass dc;
    dc.SetSampleRate(44100);
    dc.SetFrequency(10);
    double y = 0;
    // A constant 0.5 alone must fall below 1e-6 within one second.
    for (int i = 0; i < 44100; ++i) y = dc.Process(0.5);
    EXPECT_LT(std::abs(y), 1e-6);
}

TEST(BiquadHighPass, TinyOutputsBecomePositiveOffset) {
    BiquadHighPass hp;  // 1 Hz: the first output is about the input
    // A tiny negative output and an exact zero both come out as exactly 1e-10.
    EXPECT_EQ(hp.Process(-1e-12), 1e-10);
    BiquadHighPass hp2;
    EXPECT_EQ(hp2.Process(0.0), 1e-10);
    // Clearing by SetSampleRate: the next silent output is the offset again.
    hp2.SetFrequency(100);
    for (double x : ref::TestSignal(100)) hp2.Process(x);
    hp2.SetSampleRate(44100);
    EXPECT_EQ(hp2.Process(0.0), 1e-10);
}

TEST(BiquadHighPass, MatchesReference) {
    // Tolerance: 1e-12 of the peak.
    const std::vector<double> x = ref::TestSignal(3000);
    BiquadHighPass hp;
    hp.SetSampleRate(48000);
    hp.SetQ(2.2);
    hp.SetFrequency(750);
    ref::HighPass r(750, 2.2, 48000);
    std::vector<double> want, got;
    for (double v : x) {
        want.push_back(r.Run(v));
        got.push_back(hp.Process(v));
    }
    ExpectSeriesNear(want, got, 1e-12);
}

TEST(NonlinearAllpass, ModulatedWithUnitMultiplierEqualsProcess) {
    NonlinearAllpass a, b;
    a.SetSampleRate(44100);
    b.SetSampleRate(44100);
    // A multiplier of 1.0 must give the bit-same result as the plain path.
    for (double x : ref::TestSignal(500)) EXPECT_EQ(a.Process(x), b.ProcessModulated(1.0, x));
}

TEST(NonlinearAllpass, SetSampleRateKeepsStateAndSettingsApply) {
    NonlinearAllpass a;
    a.SetSampleRate(44100);
    for (double x : ref::TestSignal(100)) a.Process(x);
    const double state = a.State(), out = a.Output();
    a.SetSampleRate(96000);
    EXPECT_EQ(a.State(), state);
    EXPECT_EQ(a.Output(), out);
    // SetFrequency has not been called, yet W must equal the value for 5000 Hz at the new rate:
    // -2π·5000/96000 ≈ -0.327.
    EXPECT_DOUBLE_EQ(a.W(), -6.283185307179586 * 5000 / 96000);
    a.SetFrequency(880);
    // Gain follows (1 - exp(-2π f / rate)) times 112500, computed with the new rate.
    EXPECT_DOUBLE_EQ(a.Gain(), (1 - std::exp(-6.283185307179586 * 880 / 96000)) * 112500);
}

TEST(NonlinearAllpass, SmallSignalsSeeUnitGain) {
    NonlinearAllpass a;
    a.SetSampleRate(44100);
    a.SetFrequency(1000);
    double peak = 0;
    for (int i = 0; i < 20000; ++i) {
        // A 0.01 sine at 3 kHz must come out at 0.01 within 1e-5 once past sample 10000.
        const double y = a.Process(0.01 * std::sin(2 * ref::kPi * 3000 * i / 44100.0));
        if (i > 10000) peak = std::max(peak, std::abs(y));
    }
    EXPECT_NEAR(peak, 0.01, 1e-5);
}

TEST(NonlinearAllpass, MatchesReferenceUnderModulation) {
    // Tolerance: 1e-12 of the peak.
    const std::vector<double> x = ref::TestSignal(4000);
    NonlinearAllpass a;
    a.SetSampleRate(44100);
    a.SetFrequency(880);
    ref::Allpass r(880, 44100);
    std::vector<double> want, got;
    for (size_t i = 0; i < x.size(); ++i) {
        // m is the exponential of a slow sine, so it rises above 1 and falls below it by the same
        // factor.
        const double m = std::exp(2.07944154167984 * std::sin(i * 0.01));
        want.push_back(r.Run(m, x[i] * 2));
        got.push_back(a.ProcessModulated(m, x[i] * 2));
    }
    ExpectSeriesNear(want, got, 1e-12);
}

// Every section is tuned no higher than 0.45 of its sample rate: at and
// above that frequency it is tuned as at the limit, below it nothing changes,
// and noise through a section set anywhere up there stays bounded (the high
// pass turned unstable above half the rate).
TEST(FrequencyLimit, SectionsAreTunedNoHigherThanTheLimit) {
    const double sr = 8000.0;
    // With the 0.45 ratio the comment gives, the limit here is 3600 Hz; of the tested frequencies,
    // only 0.44 · 8000 = 3520 Hz lies below it.
    const double limit = kMaxFrequencyRatio * sr;
    BiquadHighPass hpAtLimit;
    hpAtLimit.SetSampleRate(sr);
    hpAtLimit.SetQ(5.0);
    hpAtLimit.SetFrequency(limit);
    LadderLowPass lpAtLimit;
    lpAtLimit.SetResonance(0.0);
    lpAtLimit.SetSampleRate(sr);
    lpAtLimit.SetFrequency(limit);
    NonlinearAllpass apAtLimit;
    apAtLimit.SetSampleRate(sr);
    apAtLimit.SetFrequency(limit);
    const std::vector<double> noise = ref::TestSignal(20000);
    for (double hz : {0.44 * sr, limit, 0.5 * sr, 0.75 * sr, 18000.0}) {
        SCOPED_TRACE(hz);
        const bool limited = hz >= limit;
        BiquadHighPass hp;
        hp.SetSampleRate(sr);
        hp.SetQ(5.0);
        hp.SetFrequency(hz);
        LadderLowPass lp;
        lp.SetResonance(0.0);
        lp.SetSampleRate(sr);
        lp.SetFrequency(hz);
        NonlinearAllpass ap, swept;
        ap.SetSampleRate(sr);
        ap.SetFrequency(hz);
        swept.SetSampleRate(sr);
        swept.SetFrequency(hz / 20.0);
        // Limited sections must carry the same coefficients as the ones set exactly at the limit;
        // the one below must follow its formulas at 0.44.
        if (limited) {
            EXPECT_DOUBLE_EQ(hp.A1(), hpAtLimit.A1());
            EXPECT_DOUBLE_EQ(hp.A2(), hpAtLimit.A2());
            EXPECT_DOUBLE_EQ(hp.B0(), hpAtLimit.B0());
            EXPECT_DOUBLE_EQ(lp.NormalisedCutoff(), kMaxFrequencyRatio);
            EXPECT_DOUBLE_EQ(lp.Tune(), lpAtLimit.Tune());
            EXPECT_DOUBLE_EQ(ap.Gain(), apAtLimit.Gain());
        } else {
            EXPECT_DOUBLE_EQ(hp.A1(), -2.0 * std::cos(2 * ref::kPi * 0.44) / hp.A0());
            EXPECT_DOUBLE_EQ(lp.NormalisedCutoff(), 0.44);
            EXPECT_DOUBLE_EQ(ap.Gain(), (1 - std::exp(-2 * ref::kPi * 0.44)) * 112500);
        }
        double peak = 0.0;
        for (double x : noise) {
            // The swept section is multiplied back up to hz.
            for (double y :
                 {hp.Process(x), lp.Process(x), ap.Process(x), swept.ProcessModulated(20.0, x)})
                peak = std::max(peak, std::abs(y));
        }
        // Sixteen bounds the largest output of all four sections over the 20000 noise samples at
        // every tested frequency.
        EXPECT_LT(peak, 16.0);
    }
    // A multiplied frequency past the limit is held at it too.
    NonlinearAllpass a, b;
    a.SetSampleRate(sr);
    b.SetSampleRate(sr);
    // a at 1000 Hz multiplied by 18 asks for 18000 Hz, past the limit, so it must track b tuned at
    // the limit.
    a.SetFrequency(1000.0);
    b.SetFrequency(limit);
    for (double x : ref::TestSignal(200))
        EXPECT_NEAR(a.ProcessModulated(18.0, x), b.Process(x), 1e-9);
}
