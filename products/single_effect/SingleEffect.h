// The frame all three single effects share: an engine from dsp/ that works
// on a block of stereo frames in place, followed by the limiter, lamp and
// meter of SingleEffectOutput. A product names its engine, says which
// parameter is the brickwall switch and maps its own parameters onto the
// engine (ApplyParam); it may replace ProcessEngine when it does more.
#pragma once

#include "QuorvexVersion.h"
#include "framework/core/VexilBase.h"
#include "products/single_effect/SingleEffectOutput.h"

namespace quorvex {

// What the three single effects have in common in their descriptions: the
// maker, the version, stereo and mono channels, no latency, MIDI or chunks.
constexpr vexil::ProductInfo SingleEffectInfo(const char* name, const char* id,
                                              const char* description, vexil::EffectKind kind,
                                              int numParams, int numPresets,
                                              const char* vst2EffectName,
                                              std::int32_t vst2UniqueId) {
    return vexil::ProductInfo{
        name,
        id,
        "Norvu",
        "https://norvu.com",
        "support@norvu.com",
        description,
        QUORVEX_VERSION_NUMBER,
        kind,
        numParams,
        numPresets,
        "1-1 2-2",
        false,
        0,
        false,
        false,
        false,
        {vst2EffectName, "", vst2UniqueId, vexil::FourCC('N', 'o', 'r', 'v'), false}};
}

template <class Product, class EngineType>
class SingleEffect : public vexil::VexilBase {
  public:
    // The lamp and the meter the editor shows, as readouts.
    static constexpr int kLimiterReadout = 0;
    static constexpr int kLevelReadout = 1;

  protected:
    void ResetState() override {
        engine.SetSampleRate(SampleRate());
        output.Reset(SampleRate());
    }

    void ParamChanged(int paramIdx) override {
        const vexil::IParameter* p = Param(paramIdx);
        if (!p) return;
        if (paramIdx == brickwallParam_)
            output.SetBrickwall(p->Value() >= 0.5);
        else
            static_cast<Product*>(this)->ApplyParam(paramIdx, p->Value());
    }

    void ProcessBlock(double** inputs, double** outputs, int nFrames) override {
        const bool guarded[2] = {InputGuarded(0), InputGuarded(1)};
        output.RunBlock(
            inputs, outputs, guarded, nFrames, SampleRate(), BlockSize(), Display(),
            [this](double* l, double* r, int n, EnvelopeFollower& meter) {
                static_cast<Product*>(this)->ProcessEngine(l, r, n, meter);
            },
            [this] { RebuildEngine(); });
        PublishReadout(kLimiterReadout, output.PublishedLamp());
        PublishReadout(kLevelReadout, output.PublishedMeter());
    }

    SingleEffect(const vexil::ProductInfo& info, int brickwallParam)
        : vexil::VexilBase(info), brickwallParam_(brickwallParam) {
        // The engine works in place on the outputs from the guarded inputs.
        GuardInputsIntoOutputs(SingleEffectOutput::kInputCeiling);
        AddReadout({"limiter", "Limiter", 0.0, 1.0});
        AddReadout({"level", "Output level", 0.0, 1.0});
    }

    // The engine on n frames in place, feeding the meter left + right of
    // every output frame.
    void ProcessEngine(double* left, double* right, int n, EnvelopeFollower& meter) {
        engine.ProcessBlock(left, right, n, &meter);
    }

    EngineType engine;
    SingleEffectOutput output;

  private:
    // A fresh engine with the current settings: the only way to clear every
    // internal state after an overflow. Runs only on that rare path.
    void RebuildEngine() {
        engine = EngineType();
        for (int i = 0; i < NParams(); ++i) ParamChanged(i);
        engine.SetSampleRate(SampleRate());
    }

    int brickwallParam_;
};

}  // namespace quorvex
