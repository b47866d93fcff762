// A small gain plug-in that drives the whole adapter in tests: parameters of
// every kind, value texts, a shape exponent, several presets and a four-input
// channel configuration. A fixture, not a product.
#pragma once

#include "framework/core/VexilBase.h"

class FixtureGain : public vexil::VexilBase {
  public:
    enum Params { kGain, kMute, kRouting, kMix, kLongName, kNumParams };
    enum Routing { kStereo, kSwap, kMono, kNumRoutings };
    static constexpr int kNumPresets = 5;
    static constexpr const char* kLongParamName = "Output Trim Of The Very Long Named Stage";

    FixtureGain();
    static const vexil::ProductInfo& Description();

    // Counters for tests.
    int resetCount = 0;
    int paramChangedCount = 0;
    // The largest magnitude on inputs 2 and up in the last block (NaN if any
    // was NaN).
    double sideChainPeak = 0.0;

  protected:
    void ResetState() override;
    void ParamChanged(int paramIdx) override;
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;

  private:
    double gain_ = 1.0;
    double trim_ = 1.0;
    double mix_ = 1.0;
    bool mute_ = false;
    int routing_ = kStereo;
};
