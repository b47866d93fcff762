// The multi-effect's input trim, cutoff filter and high pass, with the
// detector's recurrences, as a run stepped a frame at a time (the pipe form of
// dsp/simd/StagePipe.inc: whole groups while f0 + kSteady <= n, each frame's
// output final once its step is done).
//
// The ladder's four saturated stages are the longest chain of the block, and
// a frame's coefficients (the shaped cutoff, the ladder's tuning, the band
// pass's section) do not depend on the signal. So each frame's coefficients
// are worked out kAhead frames ahead of the frame the chain is on, in the same
// step: the processor fills the ladder's waits with them instead of running
// them before or after it. A frame's detector values feed its cutoff, so the
// detector runs with the coefficients. Every value is computed with the same
// operations as frame-by-frame processing, so the output is the same to the
// bit.
#pragma once

#include "dsp/Simd.h"

#if QUORVEX_HAVE_SSE2

#include "dsp/Biquad.h"
#include "dsp/Ladder.h"
#include "dsp/simd/StagePipe.inc"
#include "products/quorvex/Detector.h"
#include "products/quorvex/InputGuard.h"
#include "products/quorvex/Modulation.h"
#include "products/quorvex/QuorvexParams.h"

namespace quorvex {

struct CutoffPipe {
    static constexpr int kSteady = kPipeGroup;
    // Frames the coefficients and the detector run ahead of the chains, and
    // the ring that holds the coefficients until the chains get there.
    static constexpr int kAhead = 2;
    static constexpr int kRing = 4;
    static_assert(kAhead < kRing && (kRing & (kRing - 1)) == 0);

    struct Coefficients {
        __m128d tune, res4;
        BiquadPairLanes::Coefficients band;
    };

    // The filters the run works on; the ladders and band passes only with
    // the cutoff filter on.
    struct Filters {
        LadderLowPass& ladderLeft;
        LadderLowPass& ladderRight;
        BiquadHighPass& bandLeft;
        BiquadHighPass& bandRight;
        BiquadHighPass& highPassLeft;
        BiquadHighPass& highPassRight;
    };

    const double* inL;
    const double* inR;
    double* L;
    double* R;
    int n;
    Filters f;
    // Copies, so that their states stay in registers for the block; the
    // caller stores the detector's back.
    Detector detector;
    ShapedModulation cutoff;
    bool ladderOn;
    bool bandOn;
    double bandRatio = 0.0;
    __m128d bandGain;
    __m128d gain;
    BiquadPairLanes::Coefficients hpCoefficients;
    LadderPairLanes ladders;
    BiquadPairLanes band;
    BiquadPairLanes highPass;
    Coefficients ring[kRing];

    CutoffPipe(const double* inLeft, const double* inRight, double* left, double* right, int frames,
               const Filters& filters, const Detector& d, const ShapedModulation& c,
               bool cutoffEnabled, int shape, double inputGain)
        : inL(inLeft),
          inR(inRight),
          L(left),
          R(right),
          n(frames),
          f(filters),
          detector(d),
          cutoff(c),
          ladderOn(cutoffEnabled),
          bandOn(cutoffEnabled && (shape == kWideBandPass || shape == kNarrowBandPass)),
          bandGain(_mm_set1_pd(shape == kWideBandPass ? 4.0 : 8.0)),
          gain(_mm_set1_pd(inputGain)),
          hpCoefficients(BiquadPairLanes::Coefficients::Of(f.highPassLeft, f.highPassRight)) {
        if (bandOn) bandRatio = shape == kWideBandPass ? 0.25 : 0.75;
    }

    // The detector of frame i, then the cutoff of frame i and the ladders'
    // and band passes' coefficients as SetFrequency leaves them.
    QUORVEX_INLINE void Prepare(int i) {
        detector.Frame(i);
        if (!ladderOn) return;
        const double hz = cutoff.Frame(i);
        f.ladderLeft.SetFrequency(hz);
        f.ladderRight.SetFrequencyLike(f.ladderLeft);
        Coefficients& c = ring[i & (kRing - 1)];
        c.tune = _mm_set_pd(f.ladderRight.Tune(), f.ladderLeft.Tune());
        c.res4 = _mm_set_pd(f.ladderRight.Res4(), f.ladderLeft.Res4());
        if (bandOn) {
            f.bandLeft.SetFrequency(bandRatio * hz);
            f.bandRight.SetFrequencyLike(f.bandLeft);
            c.band = BiquadPairLanes::Coefficients::Of(f.bandLeft, f.bandRight);
        }
    }

    QUORVEX_INLINE void Begin() {
        if (ladderOn) ladders.Load(f.ladderLeft, f.ladderRight);
        if (bandOn) band.Load(f.bandLeft, f.bandRight);
        highPass.Load(f.highPassLeft, f.highPassRight);
        for (int i = 0; i < n && i < kAhead; ++i) Prepare(i);
    }

    QUORVEX_INLINE void Group(int) {}

    QUORVEX_INLINE void Step(int i) {
        if (i + kAhead < n) Prepare(i + kAhead);
        __m128d x = _mm_mul_pd(CleanInputLanes(_mm_set_pd(inR[i], inL[i])), gain);
        if (ladderOn) {
            const Coefficients& c = ring[i & (kRing - 1)];
            x = ladders.Step(x, c.tune, c.res4);
            if (bandOn) x = _mm_mul_pd(band.Step(x, c.band), bandGain);
        }
        x = highPass.Step(x, hpCoefficients);
        _mm_storel_pd(L + i, x);
        _mm_storeh_pd(R + i, x);
    }

    QUORVEX_INLINE void Frame(int j, int f0) { Step(f0 + j); }

    QUORVEX_INLINE void Finish(int f0) {
        for (int i = f0; i < n; ++i) Step(i);
        if (ladderOn) {
            ladders.Store(f.ladderLeft, f.ladderRight);
            cutoff.Finish(n);
        }
        if (bandOn) band.Store(f.bandLeft, f.bandRight);
        highPass.Store(f.highPassLeft, f.highPassRight);
    }
};

}  // namespace quorvex

#endif
