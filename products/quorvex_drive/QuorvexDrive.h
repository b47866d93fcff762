// The drive of the multi-effect sold on its own: an input gain, the Drive
// block with its low pass always on, then the optional brickwall limiter.
#pragma once

#include "dsp/BlockOps.h"
#include "dsp/Drive.h"
#include "products/single_effect/SingleEffect.h"

namespace quorvex {

class QuorvexDrive : public SingleEffect<QuorvexDrive, Drive> {
  public:
    QuorvexDrive();
    static const vexil::ProductInfo& Description();

    // The drive's own parameters onto the engine.
    void ApplyParam(int paramIdx, double value);
    // The input gain, then the drive.
    void ProcessEngine(double* left, double* right, int n, EnvelopeFollower& meter) {
        ScaleBlock(left, n, inputGain);
        ScaleBlock(right, n, inputGain);
        engine.ProcessBlock(left, right, n, &meter);
    }

    // The display slot of the feedback lamp.
    static constexpr int kFeedbackLampSlot = quorvex::SingleEffectOutput::kFirstProductSlot;

  private:
    void SetupParams();
    // The editor, made when a host opens it.
    vexil::IGraphics* BuildEditor(double scale);

    double inputGain = 1.0;
};

}  // namespace quorvex
