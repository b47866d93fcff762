/*
 * Sets up the standalone phaser: its description, the parameter ranges and shapes, and how each
 * parameter reaches the phaser engine. The constructor sets up the parameters, then adds the
 * factory presets, then registers an editor factory. That factory's lambda casts the plug back to
 * QuorvexPhaser so it can call BuildEditor. The three frequency knobs feed stages 2 to 4 of the
 * engine unscaled, in hertz, while the LFO rate is scaled first.
 */
#include "products/quorvex_phaser/QuorvexPhaser.h"

#include "products/quorvex_phaser/PhaserParams.h"
#include "products/single_effect/SingleEffectEditor.h"

namespace quorvex {

using namespace phaser;

namespace {

// The phaser's LFO runs at eight times the parameter in its own rate unit
// (half-cycles per second), so the knob spans 0 to 4 cycles per second.
constexpr double kLfoRateScale = 8.0;

}  // namespace

// A function-local constant, built once; every call returns the same object, including the one
// made in the constructor's base initialiser.
const vexil::ProductInfo& QuorvexPhaser::Description() {
    static constexpr vexil::ProductInfo info =
        SingleEffectInfo("Quorvex Phaser", "com.norvu.quorvex.phaser",
                         "A four-stage phaser with feedback, its own LFO and a brickwall limiter",
                         vexil::EffectKind::Phaser, kNumParams, kNumPresets,
                         "Quorvex Phaser (no SSE2)", vexil::FourCC('Q', 'v', 'x', 'P'));
    return info;
}

// The limiter toggle's index goes to the base class. ApplyParam has no case for it.
QuorvexPhaser::QuorvexPhaser() : SingleEffect(Description(), kBrickwallLimit) {
    SetupParams();
    AddFactoryPresets();
    SetEditorFactory(
        {kSingleEditorWidth, kSingleEditorHeight, [](vexil::VexilBase& plug, double scale) {
             return static_cast<QuorvexPhaser&>(plug).BuildEditor(scale);
         }});
}

void QuorvexPhaser::SetupParams() {
    Param(kFxLevel)->SetupContinuous("fx level", 1.0, 0.0, 1.0, 0.01, "");
    Param(kLfoRate)->SetupContinuous("LFO rate", 0.25, 0.0, 1.0, 0.01, "");
    // Exponent 3 shapes the rate knob and each frequency knob.
    Param(kLfoRate)->SetShapeExponent(3.0);
    Param(kLfoDepth)->SetupContinuous("LFO depth", 1.0, 0.0, 1.0, 0.01, "");
    // Each frequency spans 10 to 18000 Hz in 1 Hz steps. The defaults are 3400, 110 and 12000 Hz.
    Param(kFrequency1)->SetupContinuous("frequency 1", 3400.0, 10.0, 18000.0, 1.0, "Hz");
    Param(kFrequency1)->SetShapeExponent(3.0);
    Param(kFrequency2)->SetupContinuous("frequency 2", 110.0, 10.0, 18000.0, 1.0, "Hz");
    Param(kFrequency2)->SetShapeExponent(3.0);
    Param(kFrequency3)->SetupContinuous("frequency 3", 12000.0, 10.0, 18000.0, 1.0, "Hz");
    Param(kFrequency3)->SetShapeExponent(3.0);
    Param(kFeedback)->SetupContinuous("feedback", 0.7, 0.0, 1.0, 0.01, "");
    Param(kSuperStereo)->SetupToggle("super stereo", true);
    Param(kBrickwallLimit)->SetupToggle("brickwall limit", true);
    Param(kEnglishLabels)->SetupToggle("english labels", true);
}

void QuorvexPhaser::ApplyParam(int paramIdx, double v) {
    // A toggle counts as on from 0.5 up.
    const bool on = v >= 0.5;
    switch (paramIdx) {
        case kFxLevel:
            engine.SetWet(v);
            break;
        case kLfoRate:
            // For example, the default 0.25 gives 2 half-cycles per second, one cycle per second.
            // Full travel gives 4 cycles per second.
            engine.SetLfoRate(kLfoRateScale * v);
            break;
        case kLfoDepth:
            engine.SetDepth(v);
            break;
        case kFrequency1:
            // The value passes through in hertz, for example the default 3400 Hz for stage 2.
            engine.SetStageFrequency(2, v);
            break;
        case kFrequency2:
            engine.SetStageFrequency(3, v);
            break;
        case kFrequency3:
            engine.SetStageFrequency(4, v);
            break;
        case kFeedback:
            engine.SetFeedback(v);
            break;
        case kSuperStereo:
            engine.SetSuperStereo(on);
            break;
        // The brickwall limit toggle also lands here.
        default:
            break;  // the label language lives in the editor's background
    }
}

}  // namespace quorvex
