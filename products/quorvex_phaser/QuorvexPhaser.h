// The phaser of the multi-effect sold on its own: the Phaser block with its
// own LFO sweeping all four stages, then the optional brickwall limiter.
#pragma once

#include "dsp/Phaser.h"
#include "products/single_effect/SingleEffect.h"

namespace quorvex {

class QuorvexPhaser : public SingleEffect<QuorvexPhaser, Phaser> {
  public:
    QuorvexPhaser();
    static const vexil::ProductInfo& Description();

    // The phaser's own parameters onto the engine.
    void ApplyParam(int paramIdx, double value);

  private:
    void SetupParams();
    void AddFactoryPresets();
    // The editor, made when a host opens it.
    vexil::IGraphics* BuildEditor(double scale);
};

}  // namespace quorvex
