/*
 * Sets up the standalone drive product: its description, its five parameters and how their values
 * reach the engine. Unlike the chorus and phaser constructors, this one adds no factory presets.
 * The input gain never goes to the engine. It is kept as a linear factor that ProcessEngine
 * applies to both channels before the drive.
 */
#include "products/quorvex_drive/QuorvexDrive.h"

#include "products/quorvex_drive/DriveParams.h"
#include "products/single_effect/SingleEffectEditor.h"

namespace quorvex {

using namespace drive;

const vexil::ProductInfo& QuorvexDrive::Description() {
    static constexpr vexil::ProductInfo info = SingleEffectInfo(
        "Quorvex Drive", "com.norvu.quorvex.drive",
        "A warm drive with feedback and a brickwall limiter", vexil::EffectKind::Distortion,
        kNumParams, kNumPresets, "Quorvex Drive (no SSE2)", vexil::FourCC('Q', 'v', 'x', 'D'));
    return info;
}

QuorvexDrive::QuorvexDrive() : SingleEffect(Description(), kBrickwallLimit) {
    SetupParams();
    SetEditorFactory(
        {kSingleEditorWidth, kSingleEditorHeight, [](vexil::VexilBase& plug, double scale) {
             return static_cast<QuorvexDrive&>(plug).BuildEditor(scale);
         }});
}

void QuorvexDrive::SetupParams() {
    // The range is −8 to +24 dB with a 0 dB default, so a fresh instance starts with inputGain at
    // 1 and leaves the signal unscaled.
    Param(kInputGain)->SetupContinuous("input gain", 0.0, -8.0, 24.0, 0.1, "dB");
    Param(kDrive)->SetupContinuous("drive", 0.0, 0.0, 1.0, 0.01, "");
    Param(kDriveFeedback)->SetupToggle("drive feedback", true);
    Param(kBrickwallLimit)->SetupToggle("brickwall limit", true);
    Param(kEnglishLabels)->SetupToggle("english labels", true);
}

void QuorvexDrive::ApplyParam(int paramIdx, double v) {
    // A toggle counts as on from 0.5 up.
    const bool on = v >= 0.5;
    switch (paramIdx) {
        case kInputGain:
            // v is not used here; the linear factor comes from the parameter's decibel value, so
            // +6 dB gives about 2.0.
            inputGain = Param(kInputGain)->GainFromDecibels();
            break;
        case kDrive:
            engine.SetDrive(v);
            break;
        case kDriveFeedback:
            engine.SetFeedbackEnabled(on);
            // The lamp follows the switch at once, also while no audio runs.
            vexil::DisplayWrite(Display()).Set(kFeedbackLampSlot, on ? 1.0 : 0.0);
            break;
        default:
            break;  // the label language lives in the editor's background
    }
}

}  // namespace quorvex
