/*
 * Checks the output stage's brickwall limiter, stage clipper, limit indicator and block surveys
 * against plain per-sample formulas. The limiter leaves samples within ±0.5 alone, bends larger
 * ones toward kLimitCeiling, and returns an amount of peak minus 0.5 held between 0 and 1. The
 * clipper leaves ±2 alone and reaches ±4 at 8. NaN and infinite samples are placed in the blocks
 * to check that they neither spread to nor hide the other samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/BezierMap.h"
#include "dsp/BlockOps.h"
#include "dsp/OutputStage.h"
#include "tests/dsp/Compare.h"
#include "tests/dsp/ReferenceModels.h"

using namespace quorvex;

TEST(BrickwallLimit, SamplesAndAmounts) {
    struct Case {
        double in, out, amount;
    };
    // The amount is peak minus 0.5: 0.6 gives 0.1, 1.0 gives 0.5, and any peak from 1.5 up gives
    // 1.
    const Case cases[] = {
        {0.5, 0.5, 0},
        {-0.5, -0.5, 0},
        {0.3, 0.3, 0},
        {0.6, 0.59043, 0.1},
        {1.0, 0.82315, 0.5},
        {3.0, kLimitCeiling, 1},
        {-2.5, -kLimitCeiling, 1},
        {2.0, kLimitCeiling, 1},
    };
    for (const Case& c : cases) {
        double x = c.in;
        const double amount = BrickwallLimit(&x, 1);
        EXPECT_NEAR(x, c.out, 1e-5) << c.in;
        EXPECT_NEAR(amount, c.amount, 1e-15) << c.in;
    }
    double x = 3.0;
    BrickwallLimit(&x, 1);
    // This pins the exact double written for an input of 3.0.
    EXPECT_EQ(x, 0.98855309465694);
    // An empty block with a null pointer must give amount 0.
    EXPECT_EQ(BrickwallLimit(nullptr, 0), 0.0);
}

TEST(BrickwallLimit, MatchesReferenceOnABlock) {
    // Tolerance: 1e-12 of the peak.
    std::vector<double> buf = ref::TestSignal(4096);
    double peak = 0;
    for (double& v : buf) {
        v *= 3;
        peak = std::max(peak, std::abs(v));
    }
    std::vector<double> want = buf;
    for (double& v : want) {
        if (v > 0.5) v = ref::LimitCurve(v);
        if (v < -0.5) v = -ref::LimitCurve(-v);
    }
    const double amount = BrickwallLimit(buf.data(), static_cast<int>(buf.size()));
    ExpectSeriesNear(want, buf, 1e-12);
    // The amount must equal min(1, peak - 0.5) exactly, with peak taken from the tripled input.
    EXPECT_EQ(amount, std::min(1.0, peak - 0.5));
}

TEST(BrickwallLimit, NonNumbersDoNotDisturbTheRest) {
    double buf[3] = {std::nan(""), 0.7, -INFINITY};
    const double amount = BrickwallLimit(buf, 3);
    EXPECT_TRUE(std::isnan(buf[0]));
    EXPECT_NEAR(buf[1], ref::LimitCurve(0.7), 1e-15);
    // Minus infinity comes out at the negative ceiling and pushes the amount to its cap of 1,
    // while the NaN stays NaN without affecting the 0.7 beside it.
    EXPECT_EQ(buf[2], -kLimitCeiling);
    EXPECT_EQ(amount, 1.0);
}

TEST(StageClip, KneeFromTwoToEight) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {{2, 2}, {-2, -2}, {1.5, 1.5}, {3, 2.79796}, {-3, -2.79796},
                          {8, 4}, {9, 4},   {-8, -4},   {-100, -4}};
    for (const Case& c : cases) {
        double l = c.in, r = -c.in;
        StageClip(&l, &r, 1);
        EXPECT_NEAR(l, c.out, 1e-5) << c.in;
        // The right channel gets the negated input, so equality with -l checks that the clip is
        // odd-symmetric.
        EXPECT_EQ(r, -l) << c.in;
    }
    std::vector<double> l = ref::TestSignal(1000), r = l;
    for (double& v : l) v *= 10;
    for (double& v : r) v *= -7;
    std::vector<double> wl = l, wr = r;
    for (std::vector<double>* w : {&wl, &wr}) {
        for (double& v : *w) {
            const double a = std::abs(v);
            if (a > 2) v = std::copysign(a >= 8 ? 4 : ref::Bezier(a, 2, 4, 8, 2, 4, 4), v);
        }
    }
    StageClip(l.data(), r.data(), 1000);
    ExpectSeriesNear(wl, l, 1e-12);
    ExpectSeriesNear(wr, r, 1e-12);
}

// 4410 samples at 44100 is 0.1 s, taking the held 1.0 down to 0.9; a full second from 0.9 ends at
// 0, not below, and an Update with a lower value leaves the held one.
TEST(LimitIndicator, HoldsTheLargestAndFallsOnePerSecond) {
    LimitIndicator lamp;
    lamp.Update(0.3, 1.0);
    EXPECT_EQ(lamp.Value(), 1.0);
    lamp.Decay(4410, 44100);
    EXPECT_DOUBLE_EQ(lamp.Value(), 0.9);
    lamp.Update(0.2, 0.5);
    EXPECT_DOUBLE_EQ(lamp.Value(), 0.9);
    lamp.Decay(44100, 44100);
    EXPECT_EQ(lamp.Value(), 0.0);
    lamp.Update(0.4, 0.1);
    lamp.Clear();
    EXPECT_EQ(lamp.Value(), 0.0);
}

// The block peak against a plain scan, at every length up to a few vectors
// (the tails) and with the peak in each position, its sign either way, and a
// NaN that must not hide it.
TEST(PeakMagnitude, LargestMagnitudeAtEveryLengthAndPosition) {
    for (int n = 0; n <= 21; ++n) {
        for (int at = 0; at < n; ++at) {
            std::vector<double> x(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) x[size_t(i)] = 0.25 * std::sin(i * 1.7);
            // The peak, 1.5 + at with alternating sign, always exceeds the 0.25 sine around it; a
            // NaN follows it, wrapping to index 0 at the end.
            x[size_t(at)] = (at % 2 ? -1.0 : 1.0) * (1.5 + at);
            if (n > 1) x[size_t((at + 1) % n)] = std::nan("");
            double want = 0.0;
            for (double v : x)
                if (std::fabs(v) > want) want = std::fabs(v);
            EXPECT_EQ(PeakMagnitude(x.data(), n), want) << n << " " << at;
        }
    }
}

// The one-pass survey against PeakMagnitude and AllFinite on each channel,
// at every length up to a few vectors and with a bad sample in each position
// of either channel.
TEST(SurveyBlock, MatchesPeakMagnitudeAndAllFinite) {
    const double bad[] = {0.0, std::nan(""), INFINITY, -INFINITY, -3.0};
    for (int n = 0; n <= 19; ++n) {
        // Positions below n go into left, the rest into right at at % n; with n = 0, one pass
        // checks an empty block.
        for (int at = 0; at < (n > 0 ? 2 * n : 1); ++at) {
            for (double b : bad) {
                std::vector<double> l(size_t(n) + 1), r(size_t(n) + 1);
                for (int i = 0; i < n; ++i) {
                    l[size_t(i)] = 0.3 * std::sin(i * 1.3);
                    r[size_t(i)] = -0.45 * std::cos(i * 0.7);
                }
                if (n > 0) (at < n ? l : r)[size_t(at % n)] = b;
                // A NaN one past the end makes any read beyond n able to change the result.
                l[size_t(n)] = r[size_t(n)] = std::nan("");  // past the end
                const StereoSurvey s = SurveyBlock(l.data(), r.data(), n);
                EXPECT_EQ(s.peakLeft, PeakMagnitude(l.data(), n)) << n << " " << at << " " << b;
                EXPECT_EQ(s.peakRight, PeakMagnitude(r.data(), n)) << n << " " << at << " " << b;
                EXPECT_EQ(s.finite, AllFinite(l.data(), r.data(), n)) << n << " " << at << " " << b;
            }
        }
    }
}

// The limiter against the curve applied sample by sample, bit for bit, on
// blocks whose lengths leave every tail, with stretches below the knee,
// single loud samples, both signs, the top of the knee and beyond, and
// numbers that are not numbers.
TEST(BrickwallLimit, BlockPassMatchesTheCurveSampleBySample) {
    const double c = kLimitCeiling;
    // Below 2 the curve is the Bézier from 0.5 to the ceiling; from 2 up it is the ceiling itself.
    auto curve = [c](double a) { return a >= 2.0 ? c : BezierMap(a, 0.5, c, 2.0, 0.5, c, c); };
    for (int n : {1, 7, 8, 9, 33, 517}) {
        std::vector<double> x(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double s = 0.3 * std::sin(i * 0.37);
            // Every 29th sample from index 3 sits near the top of the knee at 1.9 - s, every 17th
            // from index 5 just beyond -0.5, and the rest within ±0.3.
            x[size_t(i)] = i % 29 == 3 ? 1.9 - s : i % 17 == 5 ? -0.5000001 - s * s : s;
        }
        // Longer blocks also get exactly 2.0, a loud negative, a NaN, exactly 0.5 (left alone, as
        // only values above 0.5 are bent) and minus infinity.
        if (n > 20) {
            x[10] = 2.0;
            x[11] = -7.5;
            x[12] = std::nan("");
            x[13] = 0.5;
            x[14] = -INFINITY;
        }
        std::vector<double> want = x;
        double peak = 0.0;
        // NaN passes neither test, so it neither changes nor counts toward the reference peak;
        // minus infinity makes the peak infinite and the amount 1.
        for (double& v : want) {
            if (v > 0.5) {
                peak = std::max(peak, v);
                v = curve(v);
            } else if (v < -0.5) {
                peak = std::max(peak, -v);
                v = -curve(-v);
            }
        }
        const double amount = BrickwallLimit(x.data(), n);
        for (int i = 0; i < n; ++i) {
            // NaN never equals itself, so NaN positions are checked with isnan.
            if (std::isnan(want[size_t(i)])) {
                EXPECT_TRUE(std::isnan(x[size_t(i)])) << n << " " << i;
            } else {
                EXPECT_EQ(x[size_t(i)], want[size_t(i)]) << n << " " << i;
            }
        }
        EXPECT_EQ(amount, std::clamp(peak - 0.5, 0.0, 1.0)) << n;
    }
}
