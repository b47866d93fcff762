/*
 * Works out the high pass's coefficients from frequency, sample rate and q, dividing each by a0 so
 * Biquad::Process needs no division, with the frequency capped by kMaxFrequencyRatio.
 */
#include "dsp/Biquad.h"

#include <algorithm>

#include "dsp/FrequencyLimit.h"

namespace quorvex {

void BiquadHighPass::ComputeCoefficients() {
    const double w = std::min(frequency / sampleRate, kMaxFrequencyRatio) * 6.283185307179586;
    const double cosw = std::cos(w);
    const double sinw = std::sin(w);
    const double alpha = sinw / (2.0 * q);
    a0 = 1.0 + alpha;
    a1 = -2.0 * cosw / a0;
    a2 = (1.0 - alpha) / a0;
    b0 = 0.5 * (1.0 + cosw) / a0;
    b1 = -(1.0 + cosw) / a0;
    b2 = b0;
}

}  // namespace quorvex
