/*
 * Set-up and block drivers for the drive: both ladder low passes start at 7800 Hz with resonance
 * 0.3, and the block calls give the whole block to a SIMD kernel table when KernelsFor finds one
 * for simdLevel, else repeat Process.
 */
#include "dsp/Drive.h"

#include <initializer_list>

#include "dsp/simd/BlockKernels.h"

namespace quorvex {

Drive::Drive() {
    for (LadderLowPass* lp : {&lowPassLeft, &lowPassRight}) {
        lp->SetFrequency(7800.0);
        lp->SetResonance(0.3);
        lp->SetSampleRate(44100.0);
    }
}

void Drive::SetFilterActive(bool on) {
    filterActive = on;
    // Turning the filter off clears both ladders' state through SetSampleRate, so they start from
    // rest when turned back on.
    if (!on) {
        lowPassLeft.SetSampleRate(sampleRate);
        lowPassRight.SetSampleRate(sampleRate);
    }
}

void Drive::SetSampleRate(double sr) {
    sampleRate = sr;
    feedbackState = 0.0;
    envelope = 0.0;
    // 0.5 ms time constant at every rate.
    envelopeCoef = std::exp(-1.0 / (sr * 0.0005));
    lowPassLeft.SetSampleRate(sr);
    lowPassRight.SetSampleRate(sr);
}

void Drive::ProcessBlock(double* left, double* right, int n, EnvelopeFollower* meter) {
    if (const BlockKernels* k = KernelsFor(simdLevel)) {
        k->driveProcess(*this, left, right, n, meter);
        return;
    }
    for (int i = 0; i < n; ++i) {
        Process(left[i], right[i]);
        if (meter) meter->Process(left[i] + right[i]);
    }
}

void Drive::ProcessModulatedBlock(double* left, double* right, const double* amounts, int n) {
    if (const BlockKernels* k = KernelsFor(simdLevel)) {
        k->driveProcessModulated(*this, left, right, amounts, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        SetDrive(amounts[i]);
        Process(left[i], right[i]);
    }
}

}  // namespace quorvex
