/*
 * Finishes each block of a single effect: it applies the brickwall limiter and lamp when enabled,
 * then publishes the lamp and meter to the display at a throttled cadence.
 */
#include "products/single_effect/SingleEffectOutput.h"

namespace quorvex {

void SingleEffectOutput::EndBlock(double* left, double* right, int n, const StereoSurvey& survey,
                                  double sampleRate, int blockSize, vexil::DisplayBlock& display) {
    if (brickwall) {
        const double a = BrickwallLimit(left, n, survey.peakLeft);
        const double b = BrickwallLimit(right, n, survey.peakRight);
        lamp.Update(a, b);
    }
    // After Reset, countdown is 0, so the first block publishes. At 48000 Hz with 512-frame
    // blocks, trunc(48000/512/18) = 5, so the display updates every fifth block. A block size of 0
    // makes it publish every block.
    if (--countdown > 0) return;
    countdown = blockSize > 0 ? TruncToInt(sampleRate / blockSize / kDisplayRate) : 0;
    publishedLamp = lamp.Value();
    publishedMeter = meter.Envelope();
    vexil::DisplayWrite out(display);
    out.Set(kLampSlot, publishedLamp);
    out.Set(kMeterSlot, publishedMeter);
}

}  // namespace quorvex
