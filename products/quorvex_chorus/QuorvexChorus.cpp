/*
 * Defines the standalone chorus product: its description, the parameter ranges and shapes, and how
 * each value reaches the chorus engine. The constructor sets up the parameters, then adds the
 * factory presets, then registers an editor factory. That factory's lambda casts the plug back to
 * QuorvexChorus so it can call the private BuildEditor.
 */
#include "products/quorvex_chorus/QuorvexChorus.h"

#include "products/quorvex_chorus/ChorusParams.h"
#include "products/single_effect/SingleEffectEditor.h"

namespace quorvex {

using namespace chorus;

namespace {

// Voice 1 runs at a quarter of the knob in the LFO's half-cycle unit, so the
// knob spans 0 to 0.125 cycles per second.
constexpr double kRateScale = 0.25;
// Full travel of the "delay" knob, in milliseconds.
constexpr double kMaxDelayMs = 50.0;

}  // namespace

// A function-local constant, built once; every call returns the same object.
const vexil::ProductInfo& QuorvexChorus::Description() {
    static constexpr vexil::ProductInfo info = SingleEffectInfo(
        "Quorvex Chorus", "com.norvu.quorvex.chorus",
        "A four-tap chorus with super stereo and a brickwall limiter", vexil::EffectKind::Chorus,
        kNumParams, kNumPresets, "Quorvex Chorus (no SSE2)", vexil::FourCC('Q', 'v', 'x', 'C'));
    return info;
}

// The limiter toggle's index goes to the base class. ApplyParam has no case for it.
QuorvexChorus::QuorvexChorus() : SingleEffect(Description(), kBrickwallLimit) {
    SetupParams();
    AddFactoryPresets();
    SetEditorFactory(
        {kSingleEditorWidth, kSingleEditorHeight, [](vexil::VexilBase& plug, double scale) {
             return static_cast<QuorvexChorus&>(plug).BuildEditor(scale);
         }});
}

void QuorvexChorus::SetupParams() {
    Param(kFxLevel)->SetupContinuous("fx level", 1.0, 0.0, 1.0, 0.01, "");
    Param(kRate)->SetupContinuous("rate", 0.25, 0.0, 1.0, 0.01, "");
    // Exponent 2 here and 1.5 on the delay shape those knobs' travel. The range stays 0 to 1.
    Param(kRate)->SetShapeExponent(2.0);
    Param(kDepth)->SetupContinuous("depth", 1.0, 0.0, 1.0, 0.01, "");
    Param(kDelay)->SetupContinuous("delay", 0.35, 0.0, 1.0, 0.01, "");
    Param(kDelay)->SetShapeExponent(1.5);
    Param(kSpread)->SetupContinuous("spread", 0.5, 0.0, 1.0, 0.01, "");
    Param(kSuperStereo)->SetupToggle("super stereo", true);
    Param(kBrickwallLimit)->SetupToggle("brickwall limit", true);
    Param(kEnglishLabels)->SetupToggle("english labels", true);
}

void QuorvexChorus::ApplyParam(int paramIdx, double v) {
    switch (paramIdx) {
        case kFxLevel:
            engine.SetWet(v);
            break;
        case kRate:
            // For example, the default 0.25 sends 0.0625 half-cycles per second, 0.03125 cycles
            // per second.
            engine.SetRate(v * kRateScale);
            break;
        case kDepth:
            engine.SetDepth(v);
            break;
        case kDelay:
            // For example, the default 0.35 gives 17.5 ms, and full travel gives 50 ms.
            engine.SetDelayMs(v * kMaxDelayMs);
            break;
        case kSpread:
            engine.SetSpread(v);
            break;
        case kSuperStereo:
            engine.SetSuperStereo(v >= 0.5);
            break;
        // The brickwall limit toggle also lands here.
        default:
            break;  // the label language lives in the editor's background
    }
}

}  // namespace quorvex
