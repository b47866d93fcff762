/*
 * Exercises how the frame maps host buffers onto plug-in channels: parsing I/O configurations,
 * connecting and disconnecting channel ranges, zeroed scratch for disconnected inputs, 32- to
 * 64-bit conversion, accumulation, in-place aliasing and the input guard. FramePlug records what
 * ProcessBlock received and writes a known pattern, so each test can check both sides of the
 * frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/core/TestPlug.h"

namespace {

// Records what ProcessBlock saw and writes input + 100 * channel to outputs.
struct FramePlug : TestPlug {
    // Connects every channel and sets a 16-frame block, so tests start from a fully connected
    // plug-in.
    explicit FramePlug(const char* io) : TestPlug(0, io, 0) {
        ConnectInputs(0, MaxInputs(), true);
        ConnectOutputs(0, MaxOutputs(), true);
        ChangeBlockSize(16);
    }
    void ProcessBlock(double** in, double** out, int n) override {
        seen.assign(in, in + MaxInputs());
        firstSamples.clear();
        for (int c = 0; c < MaxInputs(); ++c) firstSamples.push_back(in[c][0]);
        // Output sample i of channel c becomes 100*(c+1)+i; channel 1, sample 3 is 203.
        for (int c = 0; c < MaxOutputs(); ++c)
            for (int i = 0; i < n; ++i) out[c][i] = 100.0 * (c + 1) + i;
    }
    std::vector<double*> seen;
    std::vector<double> firstSamples;
};

}  // namespace

// -1 acts as a wildcard in these cases: 1 input with any output count is legal, but no
// configuration has 3 outputs. 3-1 is refused because only 3-2 exists.
TEST(Channels, ParsesConfigurationsAndAnswersLegalIO) {
    FramePlug plug("1-1 2-1 2-2 3-2 4-2");
    EXPECT_EQ(plug.NIOConfigs(), 5);
    EXPECT_EQ(plug.MaxInputs(), 4);
    EXPECT_EQ(plug.MaxOutputs(), 2);
    const struct {
        int in, out;
        bool legal;
    } cases[] = {{1, -1, true}, {4, 2, true}, {3, 1, false}, {-1, 3, false}, {-1, -1, true}};
    for (const auto& c : cases) EXPECT_EQ(plug.LegalIO(c.in, c.out), c.legal) << c.in << c.out;
}

TEST(Channels, ConnectionRangesAreCut) {
    FramePlug plug("4-2");
    // Host buffers holding 1, 2, 3 and 4 go to the connected channels in
    // order; a disconnected channel reads its zeroed scratch.
    double in[4][16], outL[16], outR[16];
    for (int c = 0; c < 4; ++c)
        for (double& x : in[c]) x = c + 1;
    double* ins[] = {in[0], in[1], in[2], in[3]};
    double* outs[] = {outL, outR};
    auto firstSamples = [&] {
        plug.BindInputs(0, 4, ins);
        plug.BindOutputs(0, 2, outs, 16);
        plug.RunBlock(16);
        return plug.firstSamples;
    };
    // The range from 2 is cut at the 4 channels that exist, leaving channels 0 and 1 connected.
    plug.ConnectInputs(2, 100, false);
    EXPECT_EQ(plug.ConnectedInputs(), 2);
    EXPECT_EQ(firstSamples(), (std::vector<double>{1, 2, 0, 0}));
    plug.ConnectInputs(0, 0, false);
    // The range -3..0 is cut to channel 0. Channel 1 is then the only connected input and takes
    // the first host buffer, which holds 1.
    plug.ConnectInputs(-3, 4, false);  // reaches channel 0 only
    EXPECT_EQ(plug.ConnectedInputs(), 1);
    EXPECT_EQ(firstSamples(), (std::vector<double>{0, 1, 0, 0}));
}

TEST(Channels, DisconnectedInputsPresentZeroedScratchAndHostBuffersGoInOrder) {
    FramePlug plug("4-2");
    // Host buffers a, b and c then feed channels 0, 2 and 3.
    plug.ConnectInputs(1, 1, false);  // only input 2 of 4 disconnected
    plug.ChangeBlockSize(8);
    float a[8], b[8], c[8], outL[8] = {}, outR[8] = {};
    for (int i = 0; i < 8; ++i) a[i] = 1, b[i] = 2, c[i] = 3;
    float* ins[] = {a, b, c};
    float* outs[] = {outL, outR};
    plug.BindInputs(0, 4, ins, 8);
    plug.BindOutputs(0, 2, outs);
    plug.RunBlock32(8);
    ASSERT_EQ(plug.firstSamples.size(), 4u);
    EXPECT_EQ(plug.firstSamples[0], 1.0);
    EXPECT_EQ(plug.firstSamples[1], 0.0);  // its own scratch, zeroed by the size change
    EXPECT_EQ(plug.firstSamples[2], 2.0);  // the host's second buffer feeds channel 3
    EXPECT_EQ(plug.firstSamples[3], 3.0);
    // Channel 0 at sample 3 gives 100+3 = 103, and channel 1 at sample 0 gives 200.
    EXPECT_EQ(outL[3], 103.0f);
    EXPECT_EQ(outR[0], 200.0f);
}

TEST(Channels, AccumulatingAddsToWhatTheHostHeld) {
    FramePlug plug("2-2");
    float in[16] = {}, outL[16], outR[16];
    for (int i = 0; i < 16; ++i) outL[i] = outR[i] = 0.5f;
    float* ins[] = {in, in};
    float* outs[] = {outL, outR};
    plug.BindInputs(0, 2, ins, 16);
    plug.BindOutputs(0, 2, outs);
    plug.RunBlockAccumulating(16);
    // The held 0.5 is added to the written pattern: 0.5+100+2 = 102.5, and for the right channel
    // 0.5+200+15 = 215.5.
    EXPECT_EQ(outL[2], 102.5f);
    EXPECT_EQ(outR[15], 215.5f);
}

TEST(Channels, SameBlockSizeKeepsScratchContents) {
    FramePlug plug("2-2");
    float in[16];
    for (float& s : in) s = 9;
    float* ins[] = {in, in};
    plug.BindInputs(0, 2, ins, 16);  // slots now designate the scratch holding the nines
    // Changing to the same size must not clear the scratch, so the 64-bit run still reads 9.
    plug.ChangeBlockSize(16);
    plug.RunBlock(16);
    EXPECT_EQ(plug.firstSamples[0], 9.0);
    plug.ConnectInputs(0, 2, false);
    // A real size change re-zeroes the scratch, so the disconnected input reads 0.
    plug.ChangeBlockSize(32);
    plug.RunBlock(32);
    EXPECT_EQ(plug.firstSamples[0], 0.0);
}

TEST(Channels, AnInputTakenAwayAfter32BitAudioReadsSilence) {
    FramePlug plug("4-2");
    float in[4][16];
    for (int c = 0; c < 4; ++c)
        for (float& s : in[c]) s = float(c + 1);
    float* ins[] = {in[0], in[1], in[2], in[3]};
    plug.BindInputs(0, 4, ins, 16);
    plug.RunBlock(16);
    EXPECT_EQ(plug.firstSamples, (std::vector<double>{1, 2, 3, 4}));
    // The side chain unplugged: its inputs are silent, not the last block.
    plug.ConnectInputs(2, 2, false);
    plug.BindInputs(0, 2, ins, 16);
    plug.RunBlock(16);
    EXPECT_EQ(plug.firstSamples, (std::vector<double>{1, 2, 0, 0}));
    // Disconnecting again keeps what is there.
    plug.ConnectInputs(2, 2, false);
    plug.RunBlock(16);
    EXPECT_EQ(plug.firstSamples, (std::vector<double>{1, 2, 0, 0}));
}

TEST(Channels, NonsenseBlockSizesAreRefused) {
    FramePlug plug("2-2");
    // Each bad size must leave the earlier 16 in place.
    for (int bad : {0, -1, -1000}) {
        plug.ChangeBlockSize(bad);
        EXPECT_EQ(plug.BlockSize(), 16);
    }
}

// When outputs alias inputs, ProcessBlock must see input pointers that differ from l and r but
// still hold the original 1.0. Then l[1] = 100+1 = 101.
TEST(Channels, InPlaceOutputGivesTheInputAnUnaliasedCopy) {
    FramePlug plug("2-2");
    double l[16], r[16];
    for (int i = 0; i < 16; ++i) l[i] = r[i] = 1.0;
    double* ins[] = {l, r};
    double* outs[] = {l, r};
    plug.BindInputs(0, 2, ins);
    plug.BindOutputs(0, 2, outs, 16);
    plug.RunBlock(16);
    ASSERT_EQ(plug.seen.size(), 2u);
    EXPECT_NE(plug.seen[0], l);
    EXPECT_NE(plug.seen[1], r);
    EXPECT_EQ(plug.firstSamples[0], 1.0);
    EXPECT_EQ(l[1], 101.0);

    // Separate buffers pass straight through.
    double o1[16], o2[16];
    double* sep[] = {o1, o2};
    plug.BindInputs(0, 2, ins);
    plug.BindOutputs(0, 2, sep, 16);
    plug.RunBlock(16);
    EXPECT_EQ(plug.seen[0], l);
}

// TestPlug's own ProcessBlock is used: output 0 copies the single input, and output 1, which has
// no matching input, is zeroed over its 9s.
TEST(Channels, DefaultProcessCopiesSharedChannelsAndZeroesTheRest) {
    TestPlug plug(0, "1-2", 0);
    plug.ConnectInputs(0, 1, true);
    plug.ConnectOutputs(0, 2, true);
    plug.ChangeBlockSize(4);
    double in[4] = {1, 2, 3, 4}, o1[4] = {}, o2[4] = {9, 9, 9, 9};
    double* ins[] = {in};
    double* outs[] = {o1, o2};
    plug.BindInputs(0, 1, ins);
    plug.BindOutputs(0, 2, outs, 4);
    plug.RunBlock(4);
    EXPECT_EQ(o1[3], 4.0);
    EXPECT_EQ(o2[0], 0.0);
}

// A product that leaves its input guard to the frame: 32-bit input with an
// output of the same index arrives guarded in that output's buffer; the
// rest, 64-bit input and a product that did not ask arrive as before, and
// the promise lasts for the one block after the binding.
TEST(Channels, GuardedInputsArriveInTheirOutputs) {
    // Records, per input, whether the frame reports it guarded, whether its pointer equals the
    // same-index output, and its sample 1.
    struct GuardPlug : TestPlug {
        explicit GuardPlug(double ceiling) : TestPlug(0, "3-2", 0) {
            ConnectInputs(0, MaxInputs(), true);
            ConnectOutputs(0, MaxOutputs(), true);
            ChangeBlockSize(8);
            GuardInputsIntoOutputs(ceiling);
        }
        void ProcessBlock(double** in, double** out, int n) override {
            guarded.clear();
            shared.clear();
            seen.clear();
            for (int c = 0; c < MaxInputs(); ++c) {
                guarded.push_back(InputGuarded(c));
                shared.push_back(c < MaxOutputs() && in[c] == out[c]);
                seen.push_back(in[c][1]);
            }
            for (int c = 0; c < MaxOutputs(); ++c)
                for (int i = 0; i < n; ++i) out[c][i] = 0.5;
        }
        std::vector<bool> guarded, shared;
        std::vector<double> seen;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float a[8] = {0, 3e7f}, b[8] = {0, nan}, c[8] = {0, -3e7f}, outL[8], outR[8];
    double wa[8] = {0, 3e7}, wb[8] = {0, 0.25}, wc[8] = {0, -3e7}, wl[8], wr[8];
    float* ins[] = {a, b, c};
    float* nullSecond[] = {a, nullptr, c};
    float* outs[] = {outL, outR};
    double* wideIns[] = {wa, wb, wc};
    double* wideOuts[] = {wl, wr};
    const struct {
        const char* what;
        double ceiling;
        float** in32;  // 64-bit when null
        std::vector<bool> guarded;
        std::vector<double> seen;
    } cases[] = {
        {"32-bit", 1e6, ins, {true, true, false}, {1e6, 0.0, -3e7f}},
        {"a null buffer", 1e6, nullSecond, {true, false, false}, {1e6, 0.0, -3e7f}},
        {"64-bit", 1e6, nullptr, {false, false, false}, {3e7, 0.25, -3e7}},
        {"not asked", 0.0, ins, {false, false, false}, {3e7f, nan, -3e7f}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        GuardPlug plug(k.ceiling);
        if (k.in32) {
            plug.BindInputs(0, 3, k.in32, 8);
            plug.BindOutputs(0, 2, outs);
            plug.RunBlock32(8);
        } else {
            plug.BindInputs(0, 3, wideIns);
            plug.BindOutputs(0, 2, wideOuts, 8);
            plug.RunBlock(8);
        }
        EXPECT_EQ(plug.guarded, k.guarded);
        // Guarded inputs are expected to share their output's buffer, and unguarded ones never do.
        EXPECT_EQ(plug.shared, k.guarded);
        for (int ch = 0; ch < 3; ++ch) {
            if (std::isnan(k.seen[size_t(ch)]))
                EXPECT_TRUE(std::isnan(plug.seen[size_t(ch)])) << ch;
            else
                EXPECT_EQ(plug.seen[size_t(ch)], k.seen[size_t(ch)]) << ch;
        }
        EXPECT_EQ(k.in32 ? double(outR[7]) : wr[7], 0.5);
        // The guard must not persist past the block that followed the binding.
        for (int ch = 0; ch < 3; ++ch) EXPECT_FALSE(plug.InputGuarded(ch)) << "after the block";
    }
}
