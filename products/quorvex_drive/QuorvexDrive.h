// The drive of the multi-effect sold on its own: an input gain, the Drive
// block with its low pass always on, then the optional brickwall limiter.
#pragma once

#include "dsp/BlockOps.h"
#include "dsp/Drive.h"
#include "products/single_effect/SingleEffect.h"

class QuorvexDrive : public quorvex::SingleEffect<QuorvexDrive, quorvex::Drive> {
  public:
    QuorvexDrive();
    static const ProductInfo& Description();

    // The drive's own parameters onto the engine.
    void ApplyParam(int paramIdx, double value);
    // The input gain, then the drive.
    void ProcessEngine(double* left, double* right, int n, quorvex::EnvelopeFollower& meter) {
        quorvex::ScaleBlock(left, n, inputGain);
        quorvex::ScaleBlock(right, n, inputGain);
        engine.ProcessBlock(left, right, n, &meter);
    }

    // The display slot of the feedback lamp.
    static constexpr int kFeedbackLampSlot = quorvex::SingleEffectOutput::kFirstProductSlot;

  private:
    void SetupParams();
    // The editor, made when a host opens it.
    IGraphics* BuildEditor(double scale);

    double inputGain = 1.0;
};
