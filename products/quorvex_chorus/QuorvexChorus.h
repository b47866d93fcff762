// The chorus of the multi-effect sold on its own, with its own rate and depth
// controls, followed by the optional brickwall limiter.
#pragma once

#include "dsp/Chorus.h"
#include "products/single_effect/SingleEffect.h"

namespace quorvex {

class QuorvexChorus : public SingleEffect<QuorvexChorus, Chorus> {
  public:
    QuorvexChorus();
    static const vexil::ProductInfo& Description();

    // The chorus's own parameters onto the engine.
    void ApplyParam(int paramIdx, double value);

  private:
    void SetupParams();
    void AddFactoryPresets();
    // The editor, made when a host opens it.
    vexil::IGraphics* BuildEditor(double scale);
};

}  // namespace quorvex
