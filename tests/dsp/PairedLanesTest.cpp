// The two-lane ladder and all-pass against two scalar filters: per lane its
// own settings and signal (with exact zeros, which take the anti-denormal
// offset, and a per-sample cutoff sweep on one ladder lane), within 1e-12 of
// the peak; on SSE2 builds the lanes do the same operations, so they agree
// exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Compare.h"
#include "dsp/Biquad.h"
#include "dsp/Ladder.h"
#include "dsp/NonlinearAllpass.h"

using namespace quorvex;

TEST(LadderLowPassPair, EachLaneMatchesItsScalarLadder) {
    struct Setting {
        double hzA, resA, hzB, resB, sampleRate;
    };
    const Setting settings[] = {
        {7800, 0.3, 7800, 0.3, 44100},
        {200, 0.9, 15000, 0.0, 48000},
        {20000, 1.0, 50, 0.5, 96000},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(testing::Message() << s.hzA << " " << s.hzB << " " << s.sampleRate);
        LadderLowPass a, b, refA, refB;
        for (LadderLowPass* lp : {&a, &refA}) {
            lp->SetSampleRate(s.sampleRate);
            lp->SetResonance(s.resA);
        }
        for (LadderLowPass* lp : {&b, &refB}) {
            lp->SetSampleRate(s.sampleRate);
            lp->SetResonance(s.resB);
            lp->SetFrequency(s.hzB);
        }
        std::vector<double> wantA, wantB, gotA, gotB;
        for (int i = 0; i < 4000; ++i) {
            // Lane a sweeps its cutoff every sample; lane b holds its own.
            const double hz = s.hzA * (1.0 + 0.5 * std::sin(i * 0.01));
            a.SetFrequency(hz);
            refA.SetFrequency(hz);
            const double xa = (i / 500) % 3 == 2 ? 0.0 : 0.9 * std::sin(i * 0.07);
            const double xb = (i % 700) < 100 ? 0.0 : (i % 2 ? 1.4 : -1.1) * std::cos(i * 0.003);
            wantA.push_back(refA.Process(xa));
            wantB.push_back(refB.Process(xb));
            double ya = xa, yb = xb;
            LadderLowPass::ProcessPair(a, b, ya, yb);
            gotA.push_back(ya);
            gotB.push_back(yb);
        }
        ExpectSeriesNear(wantA, gotA, 1e-12);
        ExpectSeriesNear(wantB, gotB, 1e-12);
        // The filters carry on alike after the pair: all state was written back.
        EXPECT_NEAR(a.Process(0.25), refA.Process(0.25), 1e-12);
        EXPECT_NEAR(b.Process(0.25), refB.Process(0.25), 1e-12);
    }
}

TEST(NonlinearAllpassPair, EachLaneMatchesItsScalarSection) {
    const double pairs[][3] = {{880, 880, 44100}, {3400, 40, 48000}, {12000, 110, 96000}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " " << p[2]);
        NonlinearAllpass a, b, refA, refB;
        for (NonlinearAllpass* s : {&a, &b, &refA, &refB}) s->SetSampleRate(p[2]);
        a.SetFrequency(p[0]);
        refA.SetFrequency(p[0]);
        b.SetFrequency(p[1]);
        refB.SetFrequency(p[1]);
        std::vector<double> wantA, wantB, gotA, gotB;
        for (int i = 0; i < 4000; ++i) {
            const double xa = (i / 300) % 4 == 1 ? 0.0 : 0.8 * std::sin(i * 0.11);
            const double xb = (i % 500) < 50 ? 0.0 : 2.5 * std::sin(i * 0.013) * std::cos(i * 0.2);
            wantA.push_back(refA.Process(xa));
            wantB.push_back(refB.Process(xb));
            double ya = xa, yb = xb;
            NonlinearAllpass::ProcessPair(a, b, ya, yb);
            gotA.push_back(ya);
            gotB.push_back(yb);
        }
        ExpectSeriesNear(wantA, gotA, 1e-12);
        ExpectSeriesNear(wantB, gotB, 1e-12);
        EXPECT_NEAR(a.State(), refA.State(), 1e-12 * (1 + std::abs(refA.State())));
        EXPECT_NEAR(b.Output(), refB.Output(), 1e-12 * (1 + std::abs(refB.Output())));
    }
}

// A ladder that takes its partner's cutoff matches one that worked it out
// itself, also when the two differ in resonance or sample rate.
TEST(LadderLowPassPair, FrequencyTakenFromThePartnerMatchesItsOwn) {
    const double settings[][4] = {
        {0.3, 44100, 0.3, 44100}, {0.3, 44100, 0.8, 44100}, {0.5, 48000, 0.5, 96000}};
    for (const auto& s : settings) {
        LadderLowPass leader, follower, own;
        leader.SetSampleRate(s[1]);
        leader.SetResonance(s[0]);
        for (LadderLowPass* lp : {&follower, &own}) {
            lp->SetSampleRate(s[3]);
            lp->SetResonance(s[2]);
        }
        for (int i = 0; i < 2000; ++i) {
            const double hz = 3000.0 + 2500.0 * std::sin(i * 0.02);
            leader.SetFrequency(hz);
            follower.SetFrequencyLike(leader);
            own.SetFrequency(hz);
            const double x = 0.7 * std::sin(i * 0.05);
            ASSERT_EQ(follower.Process(x), own.Process(x)) << i;
        }
        EXPECT_EQ(follower.Tune(), own.Tune());
        EXPECT_EQ(follower.Res4(), own.Res4());
        EXPECT_EQ(follower.Frequency(), own.Frequency());
    }
}

// A high pass that takes its partner's coefficients matches one that worked
// them out itself, also when the two differ in q or sample rate.
TEST(BiquadPair, FrequencyTakenFromThePartnerMatchesItsOwn) {
    const double settings[][4] = {
        {2.0, 44100, 2.0, 44100}, {2.0, 44100, 3.0, 44100}, {1.0, 48000, 1.0, 96000}};
    for (const auto& s : settings) {
        BiquadHighPass leader, follower, own;
        leader.SetSampleRate(s[1]);
        leader.SetQ(s[0]);
        for (BiquadHighPass* b : {&follower, &own}) {
            b->SetSampleRate(s[3]);
            b->SetQ(s[2]);
        }
        for (int i = 0; i < 2000; ++i) {
            const double hz = 800.0 + 600.0 * std::sin(i * 0.02);
            leader.SetFrequency(hz);
            follower.SetFrequencyLike(leader);
            own.SetFrequency(hz);
            const double x = 0.7 * std::sin(i * 0.05);
            ASSERT_EQ(follower.Process(x), own.Process(x)) << i;
        }
        EXPECT_EQ(follower.B0(), own.B0());
        EXPECT_EQ(follower.A2(), own.A2());
        EXPECT_EQ(follower.Frequency(), own.Frequency());
    }
}

#if QUORVEX_HAVE_SSE2
// The register-held pairs of a block loop against scalar filters: two
// ladders swept every frame (a band pass behind them swept with them), and a
// fixed high pass, on signals with exact zeros, tiny values and a NaN. Same
// operations, so the same bits; the state written back carries on alike.
TEST(BlockLanes, LadderAndBiquadPairsMatchTheirScalarFilters) {
    LadderLowPass a, b, refA, refB;
    BiquadHighPass bandA, bandB, refBandA, refBandB, hpA, hpB, refHpA, refHpB;
    for (LadderLowPass* lp : {&a, &b, &refA, &refB}) {
        lp->SetSampleRate(48000);
        lp->SetResonance(lp == &b || lp == &refB ? 0.9 : 0.4);
    }
    for (BiquadHighPass* s : {&bandA, &bandB, &refBandA, &refBandB, &hpA, &hpB, &refHpA, &refHpB})
        s->SetSampleRate(48000);
    for (BiquadHighPass* s : {&hpA, &hpB, &refHpA, &refHpB}) s->SetFrequency(30.0);
    LadderPairLanes ladders;
    ladders.Load(a, b);
    BiquadPairLanes band, hp;
    band.Load(bandA, bandB);
    hp.Load(hpA, hpB);
    const auto hpCoefficients = BiquadPairLanes::Coefficients::Of(hpA, hpB);
    for (int i = 0; i < 3000; ++i) {
        const double hzA = 2000.0 * (1.2 + std::sin(i * 0.013));
        const double hzB = 9000.0 * (1.1 + std::cos(i * 0.007));
        a.SetFrequency(hzA);
        b.SetFrequency(hzB);
        bandA.SetFrequency(0.25 * hzA);
        bandB.SetFrequency(0.25 * hzB);
        refA.SetFrequency(hzA);
        refB.SetFrequency(hzB);
        refBandA.SetFrequency(0.25 * hzA);
        refBandB.SetFrequency(0.25 * hzB);
        const double xa = i == 1234 ? std::nan("") : (i / 400) % 3 == 1 ? 0.0 : std::sin(i * 0.09);
        const double xb = (i % 600) < 60 ? 1e-300 : 1.3 * std::cos(i * 0.004);
        __m128d y = ladders.Step(_mm_set_pd(xb, xa), _mm_set_pd(b.Tune(), a.Tune()),
                                 _mm_set_pd(b.Res4(), a.Res4()));
        y = band.Step(y, BiquadPairLanes::Coefficients::Of(bandA, bandB));
        y = hp.Step(y, hpCoefficients);
        double got[2];
        _mm_storeu_pd(got, y);
        const double wantA = refHpA.Process(refBandA.Process(refA.Process(xa)));
        const double wantB = refHpB.Process(refBandB.Process(refB.Process(xb)));
        if (std::isnan(wantA)) {
            ASSERT_TRUE(std::isnan(got[0])) << i;
        } else {
            ASSERT_EQ(got[0], wantA) << i;
        }
        ASSERT_EQ(got[1], wantB) << i;
        if (i == 1500) {  // back to the objects, and on from them
            ladders.Store(a, b);
            band.Store(bandA, bandB);
            hp.Store(hpA, hpB);
            ladders.Load(a, b);
            band.Load(bandA, bandB);
            hp.Load(hpA, hpB);
        }
    }
    ladders.Store(a, b);
    band.Store(bandA, bandB);
    EXPECT_EQ(b.Process(0.25), refB.Process(0.25));
    EXPECT_EQ(bandB.Process(0.25), refBandB.Process(0.25));
}
#endif
