// The end of every single effect's block: optional brickwall limiting, the
// limiter lamp, the level meter and the cadence at which both reach the
// editor. Shared by the phaser, chorus and drive plug-ins.
#pragma once

#include <cmath>

#include "dsp/BlockOps.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/OutputStage.h"
#include "framework/core/DisplayBlock.h"

namespace quorvex {

class SingleEffectOutput {
  public:
    // Meter ballistics of all three products.
    static constexpr double kMeterAttackMs = 10.0;
    static constexpr double kMeterReleaseMs = 500.0;
    // Display updates per second.
    static constexpr int kDisplayRate = 18;
    // Where the lamp and the meter go in the display block; a product's own
    // displays take the slots from kFirstProductSlot on.
    static constexpr int kLampSlot = 0;
    static constexpr int kMeterSlot = 1;
    static constexpr int kFirstProductSlot = 2;

    SingleEffectOutput() {
        meter.SetAttack(kMeterAttackMs);
        meter.SetRelease(kMeterReleaseMs);
    }

    void Reset(double sampleRate) {
        meter.SetSampleRate(sampleRate);
        lamp.Clear();
        countdown = 0;
    }

    void SetBrickwall(bool on) { brickwall = on; }

    // Largest input magnitude the effects take (+120 dBFS). Far beyond any
    // real signal, and far below where the all-pass saturators overflow.
    static constexpr double kInputCeiling = 1e6;

    // The block all three single effects run: the inputs copied to the
    // outputs (except a channel whose `guarded` flag says the frame already
    // did that, with the guard of CopyInput), `effect(left, right, n, meter)`
    // on the block in place, feeding the meter left + right of every output
    // frame, a block that went non-finite silenced after `rebuild` restarts
    // the engine, then the limiter, lamp and display of EndBlock.
    template <class Effect, class Rebuild>
    void RunBlock(double** inputs, double** outputs, const bool (&guarded)[2], int n,
                  double sampleRate, int blockSize, vexil::DisplayBlock& display, Effect&& effect,
                  Rebuild&& rebuild) {
        double* left = outputs[0];
        double* right = outputs[1];
        if (!guarded[0]) CopyInput(inputs[0], left, n);
        if (!guarded[1]) CopyInput(inputs[1], right, n);
        lamp.Decay(n, sampleRate);
        effect(left, right, n, meter);
        StereoSurvey survey = SurveyBlock(left, right, n);
        if (!survey.finite) {
            rebuild();
            // Silence and a clean meter, so the next block starts clean.
            for (int i = 0; i < n; ++i) left[i] = right[i] = 0.0;
            meter.SetSampleRate(sampleRate);
            survey = StereoSurvey{};
        }
        EndBlock(left, right, n, survey, sampleRate, blockSize, display);
    }

    // The values last handed to the display block.
    double PublishedLamp() const { return publishedLamp; }
    double PublishedMeter() const { return publishedMeter; }

  private:
    // Copies the host's input into the output buffers, where the effect then
    // works in place. Samples that are not finite enter as silence and
    // absurd levels are held at the ceiling, so one bad sample cannot poison
    // the recursive states of the effect.
    static void CopyInput(const double* in, double* out, int n) {
        GuardBlock(in, out, n, kInputCeiling);
    }

    // Limits the block when the brickwall is on (`survey` holds its peaks),
    // then publishes the lamp and the meter into the display block every
    // trunc(sampleRate / blockSize / 18) blocks.
    void EndBlock(double* left, double* right, int n, const StereoSurvey& survey, double sampleRate,
                  int blockSize, vexil::DisplayBlock& display);

    EnvelopeFollower meter;
    LimitIndicator lamp;
    bool brickwall = true;
    int countdown = 0;
    double publishedLamp = 0.0;
    double publishedMeter = 0.0;
};

}  // namespace quorvex
