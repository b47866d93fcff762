// What the single effects hand to their editors: the limiter lamp, the level
// meter at the display cadence, and the drive's feedback lamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tests/singles/SinglesTestKit.h"

using namespace singles_test;

namespace {

using quorvex::SingleEffectOutput;

// Blocks of 50 ms reach the display every one (44100 / 2205 / 18 < 2).
constexpr int kEveryBlock = 2205;

// Runs blocks of kEveryBlock frames of a sine until `seconds` have passed,
// returning the lamp the display shows after each block.
template <class Plug>
std::vector<double> LampAfterBlocks(Opened<Plug>& o, double amplitude, double seconds, double sr) {
    std::vector<double> lamp;
    const int blocks = static_cast<int>(seconds * sr / kEveryBlock);
    for (int b = 0; b < blocks; ++b) {
        auto l = Sine(kEveryBlock, amplitude, 220, sr, b * kEveryBlock), r = l;
        o.Process(l, r);
        lamp.push_back(Shown(*o.plug, SingleEffectOutput::kLampSlot));
    }
    return lamp;
}

// The meter's ballistics: a peak follower of left + right of every output
// frame, 10 ms attack and 500 ms release.
struct FollowerModel {
    explicit FollowerModel(double sr)
        : attack(std::exp(-1.0 / (10.0 * 0.001 * sr))),
          release(std::exp(-1.0 / (500.0 * 0.001 * sr))) {}
    void Feed(const std::vector<double>& l, const std::vector<double>& r) {
        for (size_t i = 0; i < l.size(); ++i) {
            const double a = std::abs(l[i] + r[i]);
            level = a + (level - a) * (a > level ? attack : release);
        }
    }
    double attack, release, level = 0.0;
};

template <class Plug>
void CheckLampFallsWithinASecond(int brickwallIndex) {
    const double sr = 44100.0;
    const int n = kEveryBlock;
    Opened<Plug> o(sr, n);
    // A loud block drives the limiter to its full amount.
    auto l = Sine(n, 3.0, 220, sr), r = l;
    o.Process(l, r);
    EXPECT_DOUBLE_EQ(Shown(*o.plug, SingleEffectOutput::kLampSlot), 1.0);
    EXPECT_LE(Peak(l), 0.98855309465694);

    // With the limiter switched off the lamp falls by 1 per second and the
    // peaks pass unlimited.
    o.Set(brickwallIndex, 0.0);
    auto lamp = LampAfterBlocks(o, 3.0, 1.0, sr);
    EXPECT_NEAR(lamp[9], 0.5, 1e-9);      // after half a second
    EXPECT_NEAR(lamp.back(), 0.0, 1e-9);  // after one second
    auto loud = Sine(n, 3.0, 220, sr), loudR = loud;
    o.Process(loud, loudR);
    EXPECT_GT(Peak(loud), 1.0);
}

}  // namespace

TEST(SinglesDisplay, LimiterLampFallsToZeroWithinOneSecondOnceTheLimiterIsOff) {
    CheckLampFallsWithinASecond<quorvex::QuorvexPhaser>(8);
    CheckLampFallsWithinASecond<quorvex::QuorvexChorus>(6);
    CheckLampFallsWithinASecond<quorvex::QuorvexDrive>(3);
}

TEST(SinglesDisplay, QuietSignalLeavesTheLampDark) {
    // The output stays below the limiter's knee for the first 0.1 s.
    const double sr = 44100.0;
    Opened<quorvex::QuorvexPhaser> ph(sr, kEveryBlock);
    for (int b = 0; b < 2; ++b) {
        auto l = Sine(kEveryBlock, 0.2, 220, sr, b * kEveryBlock), r = l;
        ph.Process(l, r);
        EXPECT_LT(std::max(Peak(l), Peak(r)), 0.5) << "block " << b;
        EXPECT_EQ(Shown(*ph.plug, SingleEffectOutput::kLampSlot), 0.0) << "block " << b;
    }
}

TEST(SinglesDisplay, LampAndMeterReachTheEditorEveryNthBlock) {
    const struct {
        double sampleRate;
        int blockSize;
        int every;
    } cases[] = {
        {44100, 512, 4}, {44100, 1024, 2}, {96000, 256, 20}, {44100, 4096, 1}, {22050, 2048, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, block " << c.blockSize);
        Opened<quorvex::QuorvexChorus> ch(c.sampleRate, c.blockSize);
        ch.Set(6, 0.0);  // the meter reads the signal ahead of the limiter
        FollowerModel follower(c.sampleRate);
        std::vector<int> publishedAt;
        std::uint64_t before = DisplayWrites(*ch.plug);
        const int blocks = 3 * c.every + 2;
        for (int b = 0; b < blocks; ++b) {
            auto l = Sine(c.blockSize, 0.5, 330, c.sampleRate, b * c.blockSize), r = l;
            ch.Process(l, r);
            follower.Feed(l, r);
            const std::uint64_t now = DisplayWrites(*ch.plug);
            if (now != before) {
                publishedAt.push_back(b);
                // The meter shows the follower's level of that very block.
                EXPECT_NEAR(Shown(*ch.plug, SingleEffectOutput::kMeterSlot), follower.level, 1e-12)
                    << "block " << b;
            }
            before = now;
        }
        ASSERT_FALSE(publishedAt.empty());
        EXPECT_EQ(publishedAt[0], 0);  // the first block after a reset
        for (size_t k = 1; k < publishedAt.size(); ++k)
            EXPECT_EQ(publishedAt[k] - publishedAt[k - 1], c.every);
    }
}

TEST(SinglesDisplay, MeterShowsAPeakFollowerOfTheOutputSum) {
    const double sr = 44100.0;
    const int n = 441;  // display every trunc(44100 / 441 / 18) = 5 blocks
    Opened<quorvex::QuorvexDrive> dr(sr, n);
    dr.SetValue(1, 0.6);
    dr.Set(3, 0.0);  // the meter reads the signal ahead of the limiter
    FollowerModel follower(sr);
    for (int b = 0; b < 16; ++b) {
        // Loud, then quiet, so both attack and release are exercised.
        auto l = Sine(n, b < 8 ? 0.45 : 0.05, 1000, sr, b * n), r = Sine(n, 0.2, 150, sr, b * n);
        dr.Process(l, r);
        follower.Feed(l, r);
    }
    // Block 15 was a display block; the meter shows the level after it, and
    // so does the level readout.
    EXPECT_NEAR(Shown(*dr.plug, SingleEffectOutput::kMeterSlot), follower.level, 1e-12);
    EXPECT_NEAR(dr.plug->Readouts().Value(quorvex::QuorvexDrive::kLevelReadout), follower.level,
                1e-12);
    EXPECT_GT(follower.level, 0.05);
}

TEST(SinglesDisplay, DriveFeedbackLampFollowsTheSwitchWithoutAudio) {
    Opened<quorvex::QuorvexDrive> dr;
    EXPECT_EQ(Shown(*dr.plug, quorvex::QuorvexDrive::kFeedbackLampSlot),
              1.0);  // on by default, set at open
    dr.Set(2, 0.0);
    EXPECT_EQ(Shown(*dr.plug, quorvex::QuorvexDrive::kFeedbackLampSlot), 0.0);
    dr.Set(2, 0.7f);
    EXPECT_EQ(Shown(*dr.plug, quorvex::QuorvexDrive::kFeedbackLampSlot), 1.0);
    // A program change reaches it through the same hook.
    dr.Set(2, 0.0);
    std::vector<std::uint8_t> chunk;
    void* data = nullptr;
    const vexil::vst2::VstIntPtr size = dr.Dispatch(vexil::vst2::effGetChunk, 1, 0, &data);
    ASSERT_GT(size, 0);
    chunk.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    double on = 1.0;
    std::memcpy(chunk.data() + 8 + 2 * 8, &on, 8);
    EXPECT_EQ(dr.Dispatch(vexil::vst2::effSetChunk, 1, size, chunk.data()), 1);
    EXPECT_EQ(Shown(*dr.plug, quorvex::QuorvexDrive::kFeedbackLampSlot), 1.0);
}
