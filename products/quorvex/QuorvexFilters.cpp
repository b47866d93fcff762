// The multi-effect's input trim, cutoff filter and high pass, run as one
// loop over the block together with the detector's recurrences.
//
// The ladder's four saturated stages are the longest chain of the block, and
// a frame's coefficients (the shaped cutoff, the ladder's tuning, the band
// pass's section) do not depend on the signal. So each frame's coefficients
// are worked out a few frames ahead of the frame the chain is on, in the
// same iteration: the processor fills the ladder's waits with them instead
// of running them before or after it. Every value is computed
// with the same operations as frame-by-frame processing, so the output is
// the same to the bit.

#include "products/quorvex/Detector.h"
#include "products/quorvex/InputGuard.h"
#include "products/quorvex/Quorvex.h"

namespace quorvex {

void Quorvex::RunFilters(const double* inL, const double* inR, double* L, double* R,
                         const BlockSources& sources, Detector& detector, int n) {
    ShapedModulation cutoff(targets[kTargetCutoff], 10.0, 18000.0, cutoffBase, sources, 2.5);
#if QUORVEX_HAVE_SSE2
    if (cutoffEnabled) {
        if (filterShape == kWideBandPass)
            RunCutoff<kWideBandPass>(inL, inR, L, R, cutoff, detector, n);
        else if (filterShape == kNarrowBandPass)
            RunCutoff<kNarrowBandPass>(inL, inR, L, R, cutoff, detector, n);
        else
            RunCutoff<kLowPass>(inL, inR, L, R, cutoff, detector, n);
        cutoff.Finish(n);
        return;
    }
    const __m128d gain = _mm_set1_pd(inputGain);
    const BiquadPairLanes::Coefficients hpCoefficients =
        BiquadPairLanes::Coefficients::Of(highPassLeft, highPassRight);
    BiquadPairLanes highPass;
    highPass.Load(highPassLeft, highPassRight);
    // The detector's recurrences and the high pass's do not depend on each
    // other: in one loop the processor runs them side by side.
    for (int i = 0; i < n; ++i) {
        detector.Frame(i);
        __m128d x = _mm_mul_pd(CleanInputLanes(_mm_set_pd(inR[i], inL[i])), gain);
        x = highPass.Step(x, hpCoefficients);
        _mm_storel_pd(L + i, x);
        _mm_storeh_pd(R + i, x);
    }
    highPass.Store(highPassLeft, highPassRight);
#else
    for (int i = 0; i < n; ++i) detector.Frame(i);
    const double gain = inputGain;
    for (int i = 0; i < n; ++i) {
        L[i] = CleanInput(inL[i]) * gain;
        R[i] = CleanInput(inR[i]) * gain;
    }
    if (cutoffEnabled) {
        for (int i = 0; i < n; ++i) {
            const double f = cutoff.Frame(i);
            ladderLeft.SetFrequency(f);
            ladderRight.SetFrequencyLike(ladderLeft);
            double yL = L[i];
            double yR = R[i];
            LadderLowPass::ProcessPair(ladderLeft, ladderRight, yL, yR);
            if (filterShape == kWideBandPass) {
                bandLeft.SetFrequency(0.25 * f);
                bandRight.SetFrequencyLike(bandLeft);
                yL = bandLeft.Process(yL) * 4.0;
                yR = bandRight.Process(yR) * 4.0;
            } else if (filterShape == kNarrowBandPass) {
                bandLeft.SetFrequency(0.75 * f);
                bandRight.SetFrequencyLike(bandLeft);
                yL = bandLeft.Process(yL) * 8.0;
                yR = bandRight.Process(yR) * 8.0;
            }
            L[i] = yL;
            R[i] = yR;
        }
        cutoff.Finish(n);
    }
    for (int i = 0; i < n; ++i) {
        L[i] = highPassLeft.Process(L[i]);
        R[i] = highPassRight.Process(R[i]);
    }
#endif
}

#if QUORVEX_HAVE_SSE2

template <int kShape>
void Quorvex::RunCutoff(const double* inL, const double* inR, double* L, double* R,
                        ShapedModulation& cutoff, Detector& detector, int n) {
    constexpr bool kBand = kShape == kWideBandPass || kShape == kNarrowBandPass;
    constexpr double kBandRatio = kShape == kWideBandPass ? 0.25 : 0.75;
    constexpr double kBandGain = kShape == kWideBandPass ? 4.0 : 8.0;
    // Frames the coefficients run ahead of the chains, and the ring that
    // holds them until the chains get there.
    constexpr int kAhead = 2;
    constexpr int kRing = 4;
    static_assert(kAhead < kRing && (kRing & (kRing - 1)) == 0);
    struct Frame {
        __m128d tune, res4;
        BiquadPairLanes::Coefficients band;
    };
    Frame ring[kRing];

    // The cutoff of frame i, and the ladders' and band passes' coefficients
    // as SetFrequency leaves them.
    auto prepare = [&](int i) {
        const double f = cutoff.Frame(i);
        ladderLeft.SetFrequency(f);
        ladderRight.SetFrequencyLike(ladderLeft);
        Frame& c = ring[i & (kRing - 1)];
        c.tune = _mm_set_pd(ladderRight.Tune(), ladderLeft.Tune());
        c.res4 = _mm_set_pd(ladderRight.Res4(), ladderLeft.Res4());
        if (kBand) {
            bandLeft.SetFrequency(kBandRatio * f);
            bandRight.SetFrequencyLike(bandLeft);
            c.band = BiquadPairLanes::Coefficients::Of(bandLeft, bandRight);
        }
    };

    const __m128d gain = _mm_set1_pd(inputGain);
    const BiquadPairLanes::Coefficients hpCoefficients =
        BiquadPairLanes::Coefficients::Of(highPassLeft, highPassRight);
    LadderPairLanes ladders;
    ladders.Load(ladderLeft, ladderRight);
    BiquadPairLanes band;
    if (kBand) band.Load(bandLeft, bandRight);
    BiquadPairLanes highPass;
    highPass.Load(highPassLeft, highPassRight);

    // A frame's detector values feed its cutoff, so the detector runs with
    // the coefficients, kAhead frames ahead of the chains.
    for (int i = 0; i < n && i < kAhead; ++i) {
        detector.Frame(i);
        prepare(i);
    }
    for (int i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            detector.Frame(i + kAhead);
            prepare(i + kAhead);
        }
        const Frame& c = ring[i & (kRing - 1)];
        __m128d x = _mm_mul_pd(CleanInputLanes(_mm_set_pd(inR[i], inL[i])), gain);
        x = ladders.Step(x, c.tune, c.res4);
        if (kBand) x = _mm_mul_pd(band.Step(x, c.band), _mm_set1_pd(kBandGain));
        x = highPass.Step(x, hpCoefficients);
        _mm_storel_pd(L + i, x);
        _mm_storeh_pd(R + i, x);
    }

    ladders.Store(ladderLeft, ladderRight);
    if (kBand) band.Store(bandLeft, bandRight);
    highPass.Store(highPassLeft, highPassRight);
}

#endif

}  // namespace quorvex
