// Bad samples from the host must not leave the effects producing NaN or
// infinity, and the effects must keep working afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/singles/SinglesTestKit.h"

using namespace singles_test;

namespace {

// One bad sample to inject; `what` goes into the scoped trace, so a failure names the value that
// caused it.
struct BadInput {
    const char* what;
    double value;
};

// The cases cover the non-finite values and also finite extremes: a denormal, a huge magnitude and
// the largest double.
const BadInput kBadInputs[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"+inf", std::numeric_limits<double>::infinity()},
    {"-inf", -std::numeric_limits<double>::infinity()},
    {"denormal", 4.9e-320},
    {"huge", 1e300},
    {"largest", std::numeric_limits<double>::max()},
};

// `settings`: plain values applied before processing (index, value).
template <class Plug>
void CheckSurvives(std::initializer_list<std::pair<int, double>> settings, int brickwallIndex) {
    // Each bad value is tried with the brickwall switch on and off, each time in a freshly opened
    // instance, so no case inherits state left by the one before.
    for (const BadInput& bad : kBadInputs) {
        for (bool brickwall : {true, false}) {
            SCOPED_TRACE(testing::Message() << bad.what << (brickwall ? ", limiter on" : ""));
            Opened<Plug> o(44100, 256);
            // Plain settings go through each parameter's own mapping; the brickwall switch is then
            // set directly as normalized 1.0 or 0.0.
            for (const auto& [index, value] : settings) o.SetValue(index, value);
            o.Set(brickwallIndex, brickwall ? 1.0 : 0.0);
            // Both channels carry the same 0.4-amplitude 300 Hz sine, but the bad value lands at
            // frame 100 on the left and frame 200 on the right.
            auto l = Sine(256, 0.4, 300, 44100), r = l;
            l[100] = bad.value;
            r[200] = bad.value;
            // The lamp and the meter the display shows, which took the bad
            // block at once (the first after a reset) and every ninth after.
            auto shownFinite = [&o] {
                // A non-finite lamp or meter value would mean the bad sample reached the display
                // path.
                return std::isfinite(Shown(*o.plug, quorvex::SingleEffectOutput::kLampSlot)) &&
                       std::isfinite(Shown(*o.plug, quorvex::SingleEffectOutput::kMeterSlot));
            };
            // For the bad block only the display is checked; its audio output is not required to
            // be finite, but every later block's output is.
            o.Process(l, r);
            ASSERT_TRUE(shownFinite()) << "the bad block";
            for (int b = 1; b <= 20; ++b) {
                // Starting at b * 256 continues the sine's phase from the previous block, so the
                // clean input has no jump. The 20 blocks cover 5120 frames, about 0.116 s at 44100
                // Hz.
                auto bl = Sine(256, 0.4, 300, 44100, b * 256), br = bl;
                o.Process(bl, br);
                ASSERT_TRUE(AllFinite(bl) && AllFinite(br)) << "block " << b;
                ASSERT_TRUE(shownFinite()) << "block " << b;
                if (b == 20) {
                    // With 0.4 in on each channel, a combined peak above 0.01 rules out an effect
                    // that stays finite only by falling silent.
                    EXPECT_GT(Peak(bl) + Peak(br), 0.01);  // still making sound
                }
            }
        }
    }
}

}  // namespace

TEST(SinglesRobustness, PhaserSurvivesBadSamples) {
    // The last argument is the index of this effect's brickwall switch.
    CheckSurvives<quorvex::QuorvexPhaser>({{6, 1.0}, {1, 0.5}}, 8);
}

TEST(SinglesRobustness, ChorusSurvivesBadSamples) {
    CheckSurvives<quorvex::QuorvexChorus>({{3, 1.0}}, 6);
}

TEST(SinglesRobustness, DriveSurvivesBadSamples) {
    CheckSurvives<quorvex::QuorvexDrive>({{0, 24.0}, {1, 1.0}}, 3);
}

// Runs 200 blocks of 512 zeros, 102400 frames, through all three effects. Every channel must stay
// finite, and the left channels' peaks together must stay below 1e-6.
TEST(SinglesRobustness, SilenceStaysSilentAndFinite) {
    Opened<quorvex::QuorvexPhaser> ph;
    Opened<quorvex::QuorvexChorus> ch;
    Opened<quorvex::QuorvexDrive> dr;
    dr.Set(1, 1.0);
    for (int b = 0; b < 200; ++b) {
        std::vector<double> z(512, 0.0);
        // Each effect gets its own copies, because Process overwrites its vectors in place.
        auto a = z, a2 = z, c = z, c2 = z, d = z, d2 = z;
        ph.Process(a, a2);
        ch.Process(c, c2);
        dr.Process(d, d2);
        ASSERT_TRUE(AllFinite(a) && AllFinite(a2) && AllFinite(c) && AllFinite(c2) &&
                    AllFinite(d) && AllFinite(d2));
        EXPECT_LT(Peak(a) + Peak(c) + Peak(d), 1e-6);
    }
}

namespace {

// The same hostile 32-bit input through the 32-bit callbacks, where the
// frame guards it while converting, and widened through the 64-bit one,
// where the product guards it: the outputs agree bit for bit, replacing and
// accumulating, in calls the frame cuts into blocks with a short tail.
template <class Plug>
void Check32BitFrameMatches64(std::initializer_list<std::pair<int, double>> settings) {
    const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::max(),
                             -3e6f,
                             1e-40f,
                             -0.0f};
    for (bool accumulating : {false, true}) {
        SCOPED_TRACE(accumulating ? "accumulating" : "replacing");
        // Each call is 100 frames against a block size of 64, so a call splits into one full block
        // and a 36-frame tail.
        Opened<Plug> o32(44100, 64), o64(44100, 64);
        for (auto* o : {&o32, &o64})
            for (const auto& [index, value] : settings) o->SetValue(index, value);
        constexpr int kCall = 100;
        // Special values appear only in the first 3 of the 12 calls; the other 9 check that the
        // state left behind still matches.
        for (int call = 0; call < 12; ++call) {
            std::vector<float> l(kCall), r(kCall), outL(kCall, 0.125f), outR(kCall, -0.25f);
            for (int i = 0; i < kCall; ++i) {
                l[size_t(i)] = static_cast<float>(0.8 * std::sin((call * kCall + i) * 0.05));
                r[size_t(i)] = -l[size_t(i)];
            }
            if (call < 3) {
                for (int k = 0; k < 7; ++k) {
                    // Left positions are 9 + 13k + call, ranging from 9 to 89. Right positions are
                    // 70 - 9k, from 70 down to 16. The right channel's special is rotated by the
                    // call number, so each call places the specials differently.
                    l[size_t(9 + 13 * k + call)] = special[k];
                    r[size_t(70 - 9 * k)] = special[(k + call) % 7];
                }
            }
            std::vector<double> wl(l.begin(), l.end()), wr(r.begin(), r.end());
            std::vector<double> ol(kCall), orr(kCall);
            float* in32[2] = {l.data(), r.data()};
            float* out32[2] = {outL.data(), outR.data()};
            double* in64[2] = {wl.data(), wr.data()};
            double* out64[2] = {ol.data(), orr.data()};
            // processReplacing overwrites the output, while process adds to it. The outputs are
            // prefilled with 0.125 and -0.25, so accumulation shows up in the result.
            auto run = accumulating ? o32.effect->process : o32.effect->processReplacing;
            run(o32.effect, in32, out32, kCall);
            o64.effect->processDoubleReplacing(o64.effect, in64, out64, kCall);
            for (int i = 0; i < kCall; ++i) {
                // The 64-bit output plus any prefill, rounded to float, must match exactly. For
                // example, with accumulating on and ol = 0.5, the wanted left value is 0.625f.
                const float wantL =
                    static_cast<float>((accumulating ? 0.125 : 0.0) + ol[size_t(i)]);
                const float wantR =
                    static_cast<float>((accumulating ? -0.25 : 0.0) + orr[size_t(i)]);
                ASSERT_EQ(outL[size_t(i)], wantL) << "call " << call << " frame " << i;
                ASSERT_EQ(outR[size_t(i)], wantR) << "call " << call << " frame " << i;
            }
        }
    }
}

}  // namespace

TEST(SinglesRobustness, The32BitFrameGuardsAsTheProductDoes) {
    Check32BitFrameMatches64<quorvex::QuorvexPhaser>({{6, 1.0}});
    Check32BitFrameMatches64<quorvex::QuorvexChorus>({});
    Check32BitFrameMatches64<quorvex::QuorvexDrive>({{0, 24.0}, {1, 1.0}});
}
