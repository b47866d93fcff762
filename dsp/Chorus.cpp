/*
 * Set-up and block drivers for the chorus: the constructor tunes the LFOs, ramps and colouring
 * all-passes, and SetSampleRate rebuilds the delay line. The block calls hand a block to a SIMD
 * kernel table when KernelsFor finds one for simdLevel, else repeat the inline Process.
 */
#include "dsp/Chorus.h"

#include "dsp/Conversions.h"
#include "dsp/simd/BlockKernels.h"

namespace quorvex {

Chorus::Chorus() {
    for (Lfo& v : voice) v.SetTable(LfoTableFor(kLfoNonlinear));
    delayRamp.Init(0.1, false);
    depthRamp.Init(0.00005, false);
    depthRamp.SetNow(1.0);
    dryAllpassLeft.SetFrequency(880.0);
    dryAllpassRight.SetFrequency(880.0);
    wetAllpassLeft.SetFrequency(3400.0);
    wetAllpassRight.SetFrequency(3400.0);
    SetSampleRate(44100.0);
    UpdateVoiceRates();
}

// With the defaults baseRate 0.0625 and spread 0.5 the rates are 0.0625, 0.0728125, 0.0834375 and
// 0.1040625.
void Chorus::UpdateVoiceRates() {
    voice[0].SetRate(baseRate);
    voice[1].SetRate(baseRate * (1.0 + 0.33 * spread));
    voice[2].SetRate(baseRate * (1.0 + 0.67 * spread));
    voice[3].SetRate(baseRate * (1.0 + 1.33 * spread));
}

void Chorus::SetSampleRate(double sr) {
    sampleRate = sr;
    for (Lfo& v : voice) v.SetSampleRate(sr);
    dryAllpassLeft.SetSampleRate(sr);
    wetAllpassLeft.SetSampleRate(sr);
    dryAllpassRight.SetSampleRate(sr);
    wetAllpassRight.SetSampleRate(sr);
    depthRamp.Snap();
    // 12.5 ms at 44100 Hz is 551.25 samples.
    delayRamp.SetNow(delayMs * 0.001 * sr);
    writePos = 0;
    // A line of at least one sample keeps a nonsense rate from writing
    // outside it.
    length = TruncToInt(sr * 0.2);
    if (length < 1) length = 1;
    // At 44100 Hz the line holds 8820 samples and the longest tap delay is 8819.
    maxDelay = length - 1;
    line.assign(static_cast<size_t>(length), 0.0);
}

void Chorus::ProcessBlock(double* left, double* right, int n, EnvelopeFollower* meter) {
    if (const BlockKernels* k = KernelsFor(simdLevel)) {
        k->chorusProcess(*this, left, right, n, meter);
        return;
    }
    for (int i = 0; i < n; ++i) {
        Process(left[i], right[i]);
        if (meter) meter->Process(left[i] + right[i]);
    }
}

void Chorus::ProcessModulatedBlock(double* left, double* right, const double* wetLevels,
                                   const double* delays, int n) {
    if (const BlockKernels* k = KernelsFor(simdLevel)) {
        k->chorusProcessModulated(*this, left, right, wetLevels, delays, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // SetDelayMs retargets the delay ramp only when the limited value changes.
        SetWet(wetLevels[i]);
        SetDelayMs(delays[i]);
        Process(left[i], right[i]);
    }
}

}  // namespace quorvex
