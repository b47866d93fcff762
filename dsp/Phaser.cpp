/*
 * Runs the phaser a sample or a block at a time. Both channels are summed into one input. Each
 * sample takes one LFO step, and in the modulated variant three external values as well. These
 * become per-stage frequency multipliers exp(value * sweepDepth), clamped to each stage's range,
 * which drive four all-pass sections per side. The previous chain output is fed back before stage
 * 2. The reference functions do this with scalar calls; SSE2 builds do the same arithmetic in
 * paired lanes through Lanes. Block calls use a SIMD kernel table when one exists and otherwise
 * loop over the reference functions.
 */
#include "dsp/Phaser.h"

#include <cmath>

#include "dsp/SimdExp.h"
#include "dsp/simd/BlockKernels.h"

namespace quorvex {

namespace {
// Base tuning of stages 1 to 4; only stages 2 to 4 can be retuned later.
constexpr double kStageHz[Phaser::kStages] = {880.0, 3400.0, 110.0, 12000.0};
}

Phaser::Phaser() {
    // Rate is in half-cycles per second, so this is one cycle every two seconds.
    lfo.SetRate(1.0);
    for (int i = 0; i < kStages; ++i) {
        left[i].SetFrequency(kStageHz[i]);
        right[i].SetFrequency(kStageHz[i]);
        // The limits keep every stage within 10 to 18000 Hz; for 880 Hz they are 10/880 ≈ 0.0114
        // and 18000/880 ≈ 20.45.
        minMult[i] = kMinStageHz / kStageHz[i];
        maxMult[i] = kMaxStageHz / kStageHz[i];
    }
    // These are the same 10/880 and 18000/880 ratios, written out.
    minMult[0] = 0.011363636363636364;
    maxMult[0] = 20.454545454545453;
    // Also computes the LFO increment for the rate set above and clears the feedback memories.
    SetSampleRate(44100.0);
}

void Phaser::SetStageFrequency(int stage, double hz) {
    // Stage numbers are 1-based and stage 1 is fixed, so only indexes 1 to 3 change.
    if (stage < 2 || stage > kStages) return;
    // For example, 20000 Hz becomes 18000, giving maxMult 1, so that stage can only sweep down.
    const double f = hz <= kMinStageHz ? kMinStageHz : hz >= kMaxStageHz ? kMaxStageHz : hz;
    const int i = stage - 1;
    left[i].SetFrequency(f);
    right[i].SetFrequency(f);
    minMult[i] = kMinStageHz / f;
    maxMult[i] = kMaxStageHz / f;
}

void Phaser::SetSampleRate(double sr) {
    lfo.SetSampleRate(sr);
    for (int i = 0; i < kStages; ++i) {
        left[i].SetSampleRate(sr);
        right[i].SetSampleRate(sr);
    }
    // Only the feedback memories are cleared; sections keep their state and output.
    feedbackLeft = 0.0;
    feedbackRight = 0.0;
}

void Phaser::ProcessModulatedReference(double& l, double& r, double m1, double m2, double m3) {
    const double xL = l;
    const double xR = r;
    // This variant scales the summed input by 0.75; ProcessReference uses 0.5.
    const double in = (xL + xR) * 0.75;
    const double v = lfo.Next();
    // At full depth (ln 8), an LFO value of 1 gives 8 and -1 gives 1/8, before ClampMult applies
    // the stage's range.
    const double k0 = std::exp(v * sweepDepth);
    const double k1 = std::exp(sweepDepth * m1);
    const double k2 = std::exp(sweepDepth * m2);
    const double k3 = std::exp(sweepDepth * m3);
    double y = left[0].ProcessModulated(ClampMult(k0, 0), in);
    // Feedback enters before stage 2 only, so stage 1 stays outside the loop.
    y = left[1].ProcessModulated(ClampMult(k1, 1), y + feedbackLeft * feedback);
    y = left[2].ProcessModulated(ClampMult(k2, 2), y);
    y = left[3].ProcessModulated(ClampMult(k3, 3), y);
    feedbackLeft = y;
    if (superStereo) {
        // The right chain reads half a period ahead without moving the LFO; Peek wraps only once,
        // so offsets stay below 1.
        const double vR = lfo.Peek(0.5);
        double z = right[0].ProcessModulated(ClampMult(std::exp(vR * sweepDepth), 0), in);
        // The reciprocal sweeps the right stages down by the same factor that the left stages go
        // up.
        z = right[1].ProcessModulated(ClampMult(1.0 / k1, 1), z + feedbackRight * feedback);
        z = right[2].ProcessModulated(ClampMult(1.0 / k2, 2), z);
        z = right[3].ProcessModulated(ClampMult(1.0 / k3, 3), z);
        feedbackRight = z;
        l = wet * y + dry * xL;
        r = wet * z + dry * xR;
    } else {
        // Without super stereo, both outputs share the left chain's wet signal.
        l = wet * y + dry * xL;
        r = wet * y + dry * xR;
    }
}

void Phaser::ProcessReference(double& l, double& r) {
    const double xL = l;
    const double xR = r;
    const double in = (xL + xR) * 0.5;
    const double v = lfo.Next();
    const double k0 = std::exp(v * sweepDepth);
    double y = left[0].ProcessModulated(ClampMult(k0, 0), in);
    y = left[1].ProcessModulated(ClampMult(k0, 1), y + feedbackLeft * feedback);
    y = left[2].ProcessModulated(ClampMult(k0, 2), y);
    y = left[3].ProcessModulated(ClampMult(k0, 3), y);
    feedbackLeft = y;
    if (superStereo) {
        // Here the right chain is a quarter period ahead, and one multiplier drives all four of
        // its stages.
        const double kR = std::exp(lfo.Peek(0.25) * sweepDepth);
        double z = right[0].ProcessModulated(ClampMult(kR, 0), in);
        z = right[1].ProcessModulated(ClampMult(kR, 1), z + feedbackRight * feedback);
        z = right[2].ProcessModulated(ClampMult(kR, 2), z);
        z = right[3].ProcessModulated(ClampMult(kR, 3), z);
        feedbackRight = z;
        l = wet * y + dry * xL;
        r = wet * z + dry * xR;
    } else {
        l = wet * y + dry * xL;
        r = wet * y + dry * xR;
    }
}

void Phaser::ProcessBlock(double* l, double* r, int n, EnvelopeFollower* meter) {
    // A null table for the chosen level falls back to the per-frame loop below.
    if (const BlockKernels* k = KernelsFor(simdLevel)) {
        k->phaserProcess(*this, l, r, n, meter);
        return;
    }
    for (int i = 0; i < n; ++i) {
        ProcessReference(l[i], r[i]);
        if (meter) meter->Process(l[i] + r[i]);
    }
}

void Phaser::ProcessModulatedBlock(double* l, double* r, const double* wetLevels, const double* m1,
                                   const double* m2, const double* m3, int n) {
    if (const BlockKernels* k = KernelsFor(simdLevel)) {
        k->phaserProcessModulated(*this, l, r, wetLevels, m1, m2, m3, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // After the block, wet and dry keep the last frame's level.
        SetWet(wetLevels[i]);
        ProcessModulatedReference(l[i], r[i], m1[i], m2[i], m3[i]);
    }
}

#if QUORVEX_HAVE_SSE2

// Values stay in registers from the exponentials to the chains: a round trip
// through memory with mixed widths would stall on store forwarding and tie
// the exponentials of this sample to the previous sample's chain.
struct Phaser::Lanes {
    // (1 - exp(w * multiplier)) * 112500 for two sections at once, with
    // w * multiplier held as in NonlinearAllpass::ProcessModulated.
    static __m128d Gains(__m128d w, __m128d mult) {
        // This is the same floor as NonlinearAllpass::ProcessModulated, so the lanes match the
        // scalar gains up to exponential rounding.
        const __m128d wm = _mm_max_pd(_mm_mul_pd(w, mult), _mm_set1_pd(NonlinearAllpass::kMinW));
        return _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(1.0), ExpLanes(wm)),
                          _mm_set1_pd(NonlinearAllpass::kGainScale));
    }

    // Both chains, lane 0 left and lane 1 right; k[s] holds the unclamped
    // multipliers of stage s.
    static __m128d Stereo(Phaser& p, double in, const __m128d* k) {
        // All gains are computed before the chain runs, so the exponentials never wait on the
        // recursion.
        __m128d g[kStages];
        for (int s = 0; s < kStages; ++s) {
            const __m128d m =
                _mm_min_pd(_mm_max_pd(k[s], _mm_set1_pd(p.minMult[s])), _mm_set1_pd(p.maxMult[s]));
            // _mm_set_pd takes the high lane first, so left is lane 0 and right is lane 1.
            g[s] = Gains(_mm_set_pd(p.right[s].w, p.left[s].w), m);
        }
        __m128d x = _mm_set1_pd(in);
        for (int s = 0; s < kStages; ++s) {
            if (s == 1) {
                // Each side feeds back its own previous output.
                x = _mm_add_pd(x, _mm_mul_pd(_mm_set_pd(p.feedbackRight, p.feedbackLeft),
                                             _mm_set1_pd(p.feedback)));
            }
            x = NonlinearAllpass::StepLanes(p.left[s], p.right[s], g[s], x);
        }
        return x;
    }

    // The left chain only; k01 and k23 hold the unclamped multipliers of
    // stages 1, 2 and 3, 4.
    static double Mono(Phaser& p, double in, __m128d k01, __m128d k23) {
        const __m128d m01 = _mm_min_pd(_mm_max_pd(k01, _mm_set_pd(p.minMult[1], p.minMult[0])),
                                       _mm_set_pd(p.maxMult[1], p.maxMult[0]));
        const __m128d m23 = _mm_min_pd(_mm_max_pd(k23, _mm_set_pd(p.minMult[3], p.minMult[2])),
                                       _mm_set_pd(p.maxMult[3], p.maxMult[2]));
        const __m128d g01 = Gains(_mm_set_pd(p.left[1].w, p.left[0].w), m01);
        const __m128d g23 = Gains(_mm_set_pd(p.left[3].w, p.left[2].w), m23);
        // The sections step as scalars; only the exponentials were paired.
        double y = p.left[0].Step(_mm_cvtsd_f64(g01), in);
        y = p.left[1].Step(_mm_cvtsd_f64(_mm_unpackhi_pd(g01, g01)),
                           y + p.feedbackLeft * p.feedback);
        y = p.left[2].Step(_mm_cvtsd_f64(g23), y);
        return p.left[3].Step(_mm_cvtsd_f64(_mm_unpackhi_pd(g23, g23)), y);
    }
};

void Phaser::ProcessModulated(double& l, double& r, double m1, double m2, double m3) {
    const double xL = l;
    const double xR = r;
    const double in = (xL + xR) * 0.75;
    const double v = lfo.Next();
    const __m128d depth = _mm_set1_pd(sweepDepth);
    // Lanes of k12 hold exp(depth*m1) and exp(depth*m2); k33 holds exp(depth*m3) in both.
    const __m128d k12 = ExpLanes(_mm_mul_pd(depth, _mm_set_pd(m2, m1)));
    const __m128d k33 = ExpLanes(_mm_mul_pd(depth, _mm_set1_pd(m3)));
    if (superStereo) {
        const __m128d k0 = ExpLanes(_mm_mul_pd(_mm_set_pd(lfo.Peek(0.5), v), depth));
        // The right chain takes the reciprocal of the external multipliers.
        const __m128d i12 = _mm_div_pd(_mm_set1_pd(1.0), k12);
        const __m128d i33 = _mm_div_pd(_mm_set1_pd(1.0), k33);
        // k[1] = (k1, 1/k1), k[2] = (k2, 1/k2) and k[3] = (k3, 1/k3), matching the reference's
        // right chain.
        const __m128d k[kStages] = {k0, _mm_unpacklo_pd(k12, i12), _mm_unpackhi_pd(k12, i12),
                                    _mm_unpacklo_pd(k33, i33)};
        const __m128d yz = Lanes::Stereo(*this, in, k);
        const double y = _mm_cvtsd_f64(yz);
        const double z = _mm_cvtsd_f64(_mm_unpackhi_pd(yz, yz));
        feedbackLeft = y;
        feedbackRight = z;
        l = wet * y + dry * xL;
        r = wet * z + dry * xR;
        return;
    }
    const __m128d k0 = ExpLanes(_mm_set1_pd(v * sweepDepth));
    // Shuffle mask 1 takes k12's high lane and k33's low lane, so k23 = (k2, k3) and k01 = (k0,
    // k1).
    const double y = Lanes::Mono(*this, in, _mm_unpacklo_pd(k0, k12), _mm_shuffle_pd(k12, k33, 1));
    feedbackLeft = y;
    l = wet * y + dry * xL;
    r = wet * y + dry * xR;
}

void Phaser::Process(double& l, double& r) {
    const double xL = l;
    const double xR = r;
    const double in = (xL + xR) * 0.5;
    const double v = lfo.Next();
    if (superStereo) {
        const __m128d k =
            ExpLanes(_mm_mul_pd(_mm_set_pd(lfo.Peek(0.25), v), _mm_set1_pd(sweepDepth)));
        // Every stage gets the left value from v and the right value from the quarter-period peek.
        const __m128d ks[kStages] = {k, k, k, k};
        const __m128d yz = Lanes::Stereo(*this, in, ks);
        const double y = _mm_cvtsd_f64(yz);
        const double z = _mm_cvtsd_f64(_mm_unpackhi_pd(yz, yz));
        feedbackLeft = y;
        feedbackRight = z;
        l = wet * y + dry * xL;
        r = wet * z + dry * xR;
        return;
    }
    const __m128d k = ExpLanes(_mm_set1_pd(v * sweepDepth));
    const double y = Lanes::Mono(*this, in, k, k);
    feedbackLeft = y;
    l = wet * y + dry * xL;
    r = wet * y + dry * xR;
}

#else  // no SSE2: the straightforward path is the only one

void Phaser::ProcessModulated(double& l, double& r, double m1, double m2, double m3) {
    // Without SSE2, the fast entry points are the reference functions.
    ProcessModulatedReference(l, r, m1, m2, m3);
}

void Phaser::Process(double& l, double& r) {
    ProcessReference(l, r);
}

#endif

}  // namespace quorvex
