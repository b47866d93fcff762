// The blocks' block paths against their straightforward per-sample
// formulas, at every instruction-set level this processor runs, on runs of
// odd block sizes: within 1e-12 of the signal peak, states carried from block
// to block alike.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "dsp/Chorus.h"
#include "dsp/Drive.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Phaser.h"
#include "tests/dsp/Compare.h"
#include "tests/dsp/ReferenceModels.h"

using namespace quorvex;

namespace {

// Block sizes that start and end anywhere against the paths' groups.
const int kBlocks[] = {1, 3, 37, 64, 100, 7, 512, 1000, 2, 129, 4096, 5};

// Scalar is always listed; SSE2 and AVX2 are added only when AvailableSimdLevel hands back the
// very level asked of it.
std::vector<SimdLevel> Levels() {
    std::vector<SimdLevel> levels = {SimdLevel::Scalar};
    for (SimdLevel l : {SimdLevel::Sse2, SimdLevel::Avx2})
        if (AvailableSimdLevel(l) == l) levels.push_back(l);
    return levels;
}

// Block and reference instances go through this same setup, so any output difference comes from
// the processing paths alone; the LFO rate and depth are set only for the single, unmodulated
// path.
void SetUpPhaser(Phaser& p, bool stereo, bool single, double sampleRate) {
    p.SetSampleRate(sampleRate);
    p.SetSuperStereo(stereo);
    p.SetStageFrequency(2, 3400);
    p.SetStageFrequency(3, 9.0);  // below the 10 Hz limit
    p.SetStageFrequency(4, 18000);
    p.SetFeedback(0.85);
    p.SetWet(0.7);
    if (single) {
        p.SetLfoRate(8 * 0.9);
        p.SetDepth(0.8);
    }
}

}  // namespace

TEST(BlockPaths, PhaserMatchesItsPerSampleFormulas) {
    // At 8 kHz the sections' frequency limit below half the rate acts.
    for (SimdLevel level : Levels()) {
        // Six cases: mono and stereo in both modes at 48 kHz, then stereo in both modes at 8 kHz.
        for (const auto& [stereo, single, rate] :
             {std::tuple{false, false, 48000.0}, std::tuple{true, false, 48000.0},
              std::tuple{false, true, 48000.0}, std::tuple{true, true, 48000.0},
              std::tuple{true, false, 8000.0}, std::tuple{true, true, 8000.0}}) {
            {
                SCOPED_TRACE(testing::Message() << SimdLevelName(level) << " stereo " << stereo
                                                << " single " << single << " rate " << rate);
                Phaser block, ref;
                SetUpPhaser(block, stereo, single, rate);
                SetUpPhaser(ref, stereo, single, rate);
                // ASSERT_EQ returns from the whole test, so a level the phaser does not take ends
                // every remaining case, not just this one.
                block.UseSimdLevel(level);
                ASSERT_EQ(block.UsedSimdLevel(), level);
                // The block path feeds meter itself through ProcessBlock's pointer, while refMeter
                // is fed here with the sum of each reference output pair; in the modulated mode
                // neither is fed.
                EnvelopeFollower meter, refMeter;
                for (EnvelopeFollower* m : {&meter, &refMeter}) {
                    m->SetAttack(10);
                    m->SetRelease(500);
                }
                // total is the sum of kBlocks, 5956, so the signal covers the whole run exactly
                // once.
                int total = 0;
                for (int b : kBlocks) total += b;
                const std::vector<double> x = ref::TestSignal(total, 5);
                std::vector<double> want, got, wantMeter, gotMeter;
                int at = 0;
                for (int b : kBlocks) {
                    std::vector<double> l(b), r(b), wet(b), m1(b), m2(b), m3(b);
                    for (int i = 0; i < b; ++i) {
                        const int t = at + i;
                        // The right channel reads the signal at a scrambled index, so the channels
                        // differ: at t = 1000 it reads sample 7000 % 5956 = 1044.
                        l[i] = 2 * x[t];
                        r[i] = -x[(t * 7) % total];
                        // Sweeps well past the multipliers' limits on both sides.
                        m1[i] = 1.3 * std::sin(t * 0.002);
                        m2[i] = std::cos(t * 0.0031);
                        m3[i] = -std::sin(t * 0.0007);
                        // wet swings between 0 and 1, a new value each sample.
                        wet[i] = 0.5 + 0.5 * std::sin(t * 0.01);
                    }
                    // The block calls work in place, so they get copies, and l and r stay
                    // untouched for the reference.
                    std::vector<double> gl = l, gr = r;
                    if (single)
                        block.ProcessBlock(gl.data(), gr.data(), b, &meter);
                    else
                        block.ProcessModulatedBlock(gl.data(), gr.data(), wet.data(), m1.data(),
                                                    m2.data(), m3.data(), b);
                    // The reference runs on the same input one sample at a time, carrying its
                    // state across block boundaries just as the block instance does.
                    for (int i = 0; i < b; ++i) {
                        double wl = l[i], wr = r[i];
                        if (single) {
                            ref.ProcessReference(wl, wr);
                            refMeter.Process(wl + wr);
                        } else {
                            // Setting wet before each reference sample mirrors the per-sample wet
                            // array that the modulated block path reads.
                            ref.SetWet(wet[i]);
                            ref.ProcessModulatedReference(wl, wr, m1[i], m2[i], m3[i]);
                        }
                        // want and got interleave left and right, so both channels are compared in
                        // one series.
                        want.push_back(wl);
                        want.push_back(wr);
                        got.push_back(gl[i]);
                        got.push_back(gr[i]);
                    }
                    // Meters are read only after each block, so the block path must match the
                    // reference at every block boundary, not inside a block.
                    wantMeter.push_back(refMeter.Envelope());
                    gotMeter.push_back(meter.Envelope());
                    at += b;
                }
                ExpectSeriesNear(want, got, 1e-12);
                if (single) ExpectSeriesNear(wantMeter, gotMeter, 1e-12);
                // After the run the wet setting must match exactly and the LFO phase closely, so
                // the block path leaves the same state for the next call.
                EXPECT_EQ(block.Wet(), ref.Wet());
                EXPECT_NEAR(block.GetLfo().Phase(), ref.GetLfo().Phase(), 1e-12);
            }
        }
    }
}

TEST(BlockPaths, ChorusMatchesItsPerSampleFormulas) {
    // Each case picks the width, the mode, the depth, the centre delay, the sample rate and the
    // LFO rate.
    struct Case {
        bool stereo, modulated;
        double depth;  // 5: taps reaching most of the line back
        double delayMs, sampleRate, rate;
    };
    // At 8 kHz the line (1600 samples) wraps under every kind of read and
    // write; 12.5 ms is the delay a new chorus holds, so its glides start
    // out idle; rate 400 moves the LFOs to a new table segment every frame.
    const Case cases[] = {{true, false, 1.0, 20, 48000, 2.5},   {false, false, 0.6, 20, 48000, 2.5},
                          {true, true, 1.0, 20, 48000, 2.5},    {false, true, 1.0, 20, 48000, 2.5},
                          {true, false, 5.0, 50, 48000, 2.5},   {true, false, 1.0, 12.5, 8000, 2.5},
                          {false, false, 1.0, 12.5, 8000, 400}, {true, true, 0.9, 30, 8000, 400}};
    for (SimdLevel level : Levels()) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message()
                         << SimdLevelName(level) << " stereo " << k.stereo << " modulated "
                         << k.modulated << " depth " << k.depth << " delay " << k.delayMs
                         << " sample rate " << k.sampleRate << " rate " << k.rate);
            Chorus block, ref;
            // Both choruses get identical settings before the run.
            for (Chorus* c : {&block, &ref}) {
                c->SetSampleRate(k.sampleRate);
                c->SetSuperStereo(k.stereo);
                c->SetRate(k.rate);
                c->SetSpread(0.8);
                c->SetDepth(k.depth);
                c->SetWet(0.8);
                c->SetDelayMs(k.delayMs);
            }
            block.UseSimdLevel(level);
            EnvelopeFollower meter, refMeter;
            for (EnvelopeFollower* m : {&meter, &refMeter}) {
                m->SetAttack(10);
                m->SetRelease(500);
            }
            int total = 0;
            for (int b : kBlocks) total += b;
            const std::vector<double> x = ref::TestSignal(total, 9);
            std::vector<double> want, got, wantMeter, gotMeter;
            int at = 0;
            for (int b : kBlocks) {
                std::vector<double> l(b), r(b), wet(b), delay(b);
                for (int i = 0; i < b; ++i) {
                    const int t = at + i;
                    l[i] = x[t];
                    // Right is the signal at half level read at index t * 3 % total, so it is not
                    // a copy of left.
                    r[i] = 0.5 * x[(t * 3) % total];
                    wet[i] = 0.5 + 0.5 * std::sin(t * 0.003);
                    delay[i] = 25 + 30 * std::sin(t * 0.0005);  // past the 50 ms limit
                }
                // With total 5956, the first block starting past 2978 begins at 5951, so only the
                // last five-sample block runs after the change.
                if (!k.modulated && at > total / 2) {
                    // A new setting mid-run: the centre delay glides there.
                    block.SetDelayMs(5);
                    ref.SetDelayMs(5);
                }
                std::vector<double> gl = l, gr = r;
                // The modulated path takes the wet and delay arrays sample by sample and feeds no
                // meter; the plain path feeds meter.
                if (k.modulated)
                    block.ProcessModulatedBlock(gl.data(), gr.data(), wet.data(), delay.data(), b);
                else
                    block.ProcessBlock(gl.data(), gr.data(), b, &meter);
                for (int i = 0; i < b; ++i) {
                    double wl = l[i], wr = r[i];
                    if (k.modulated) {
                        // The reference gets the same wet and delay through its setters before
                        // every sample, so per-sample setter calls must agree with the block
                        // path's arrays.
                        ref.SetWet(wet[i]);
                        ref.SetDelayMs(delay[i]);
                    }
                    ref.Process(wl, wr);
                    // refMeter is fed only when the block path also feeds meter, so in modulated
                    // cases both meters stay unfed and are still compared.
                    if (!k.modulated) refMeter.Process(wl + wr);
                    want.push_back(wl);
                    want.push_back(wr);
                    got.push_back(gl[i]);
                    got.push_back(gr[i]);
                }
                wantMeter.push_back(refMeter.Envelope());
                gotMeter.push_back(meter.Envelope());
                at += b;
            }
            ExpectSeriesNear(want, got, 1e-12);
            ExpectSeriesNear(wantMeter, gotMeter, 1e-12);
            // The delay in samples and the input gain must match exactly, and the phase of voice 3
            // closely, after the whole run.
            EXPECT_EQ(block.DelaySamples(), ref.DelaySamples());
            EXPECT_EQ(block.InputGain(), ref.InputGain());
            EXPECT_NEAR(block.Voice(3).Phase(), ref.Voice(3).Phase(), 1e-12);
        }
    }
}

TEST(BlockPaths, DriveMatchesItsPerSampleFormulas) {
    // Eight combinations of feedback, filter and modulation run at each level, all at 48 kHz with
    // drive 0.8.
    for (SimdLevel level : Levels()) {
        for (bool feedback : {false, true}) {
            for (bool filter : {false, true}) {
                for (bool modulated : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << SimdLevelName(level) << " feedback " << feedback << " filter "
                                 << filter << " modulated " << modulated);
                    Drive block, ref;
                    for (Drive* d : {&block, &ref}) {
                        d->SetSampleRate(48000);
                        d->SetFeedbackEnabled(feedback);
                        d->SetFilterActive(filter);
                        d->SetDrive(0.8);
                    }
                    block.UseSimdLevel(level);
                    EnvelopeFollower meter, refMeter;
                    for (EnvelopeFollower* m : {&meter, &refMeter}) {
                        m->SetAttack(10);
                        m->SetRelease(500);
                    }
                    int total = 0;
                    for (int b : kBlocks) total += b;
                    const std::vector<double> x = ref::TestSignal(total, 13);
                    std::vector<double> want, got, wantMeter, gotMeter;
                    int at = 0;
                    for (int b : kBlocks) {
                        std::vector<double> l(b), r(b), amount(b);
                        for (int i = 0; i < b; ++i) {
                            const int t = at + i;
                            // Every piece of the curve: below -1, both halves, above 1.
                            l[i] = 3 * x[t];
                            r[i] = -1.7 * x[(t * 5) % total];
                            // amount swings between 0 and 1; in modulated runs it replaces the
                            // drive setting each sample.
                            amount[i] = 0.5 + 0.5 * std::sin(t * 0.004);
                        }
                        std::vector<double> gl = l, gr = r;
                        if (modulated)
                            block.ProcessModulatedBlock(gl.data(), gr.data(), amount.data(), b);
                        else
                            block.ProcessBlock(gl.data(), gr.data(), b, &meter);
                        for (int i = 0; i < b; ++i) {
                            double wl = l[i], wr = r[i];
                            // Calling SetDrive before each reference sample mirrors the amount
                            // array that the modulated block path reads.
                            if (modulated) ref.SetDrive(amount[i]);
                            ref.Process(wl, wr);
                            if (!modulated) refMeter.Process(wl + wr);
                            want.push_back(wl);
                            want.push_back(wr);
                            got.push_back(gl[i]);
                            got.push_back(gr[i]);
                        }
                        wantMeter.push_back(refMeter.Envelope());
                        gotMeter.push_back(meter.Envelope());
                        at += b;
                    }
                    ExpectSeriesNear(want, got, 1e-12);
                    ExpectSeriesNear(wantMeter, gotMeter, 1e-12);
                    // The envelope, feedback state and pre-gain left behind must agree as well.
                    EXPECT_NEAR(block.Envelope(), ref.Envelope(), 1e-12);
                    EXPECT_NEAR(block.FeedbackState(), ref.FeedbackState(), 1e-12);
                    EXPECT_EQ(block.PreGain(), ref.PreGain());
                }
            }
        }
    }
}
