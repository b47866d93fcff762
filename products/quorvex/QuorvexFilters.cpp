// The multi-effect's input trim, cutoff filter and high pass, run as one
// loop over the block together with the detector's recurrences.

#include "products/quorvex/CutoffPipe.h"
#include "products/quorvex/Detector.h"
#include "products/quorvex/InputGuard.h"
#include "products/quorvex/Quorvex.h"

namespace quorvex {

// Takes the detector by value; each path advances its own copy and writes the state back with
// Store, so the caller's follower and gate carry into the next block.
void Quorvex::RunFilters(const double* inL, const double* inR, double* L, double* R,
                         const BlockSources& sources, Detector detector, int n) {
    // The 10 to 18000 Hz range and the 2.5 exponent are the cutoff frequency parameter's range and
    // shape exponent.
    ShapedModulation cutoff(targets[kTargetCutoff], 10.0, 18000.0, cutoffBase, sources, 2.5);
#if QUORVEX_HAVE_SSE2
    const CutoffPipe::Filters filters{ladderLeft, ladderRight,  bandLeft,
                                      bandRight,  highPassLeft, highPassRight};
    CutoffPipe pipe(inL, inR, L, R, n, filters, detector, cutoff, cutoffEnabled, filterShape,
                    inputGain);
    RunPipe(pipe, n);
    // The pipe holds its own copy of the detector, so the advanced state must be read from
    // pipe.detector, not from the parameter.
    pipe.detector.Store(follower, gate);
#else
    // The detector runs the whole block first, so the follower and envelope blocks in sources are
    // filled before cutoff.Frame can read them.
    for (int i = 0; i < n; ++i) detector.Frame(i);
    detector.Store(follower, gate);
    const double gain = inputGain;
    for (int i = 0; i < n; ++i) {
        L[i] = CleanInput(inL[i]) * gain;
        R[i] = CleanInput(inR[i]) * gain;
    }
    if (cutoffEnabled) {
        for (int i = 0; i < n; ++i) {
            const double f = cutoff.Frame(i);
            ladderLeft.SetFrequency(f);
            // The right ladder copies the left's coefficients instead of computing them a second
            // time.
            ladderRight.SetFrequencyLike(ladderLeft);
            double yL = L[i];
            double yR = R[i];
            LadderLowPass::ProcessPair(ladderLeft, ladderRight, yL, yR);
            // The band pass sits at a fixed fraction of the ladder cutoff, and its output is
            // scaled up; at f = 2000 Hz the wide band sits at 500 Hz.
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
        // Only called when the cutoff filter ran; a disabled filter leaves the modulation
        // unadvanced.
        cutoff.Finish(n);
    }
    // The high pass runs whether or not the cutoff filter is enabled.
    for (int i = 0; i < n; ++i) {
        L[i] = highPassLeft.Process(L[i]);
        R[i] = highPassRight.Process(R[i]);
    }
#endif
}

}  // namespace quorvex
