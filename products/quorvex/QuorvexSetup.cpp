// The multi-effect's parameter table.

#include <cstdio>

#include "products/quorvex/Quorvex.h"

namespace quorvex {

namespace {

// Each text's position in its array is the choice value shown with that text.
const char* const kLfoShapeTexts[] = {"sine", "tri", "nonlinear", "saw", "square"};
const char* const kFilterShapeTexts[] = {"low pass", "wide band pass", "narrow band pass"};
const char* const kSourceTexts[] = {"LFO 1", "ADSR", "no modulation", "env follower", "LFO 2"};

// Value i gets texts[i] for i from 0 to count - 1, so count must not exceed the array's length.
void SetupChoiceWithTexts(vexil::IParameter* p, const char* name, int def, const char* const* texts,
                          int count) {
    p->SetupChoice(name, def, count);
    for (int i = 0; i < count; ++i) p->AddValueText(i, texts[i]);
}

}  // namespace

void Quorvex::SetupParameters() {
    // shape defaults to 0, so a parameter set up without an exponent keeps linear travel.
    auto continuous = [this](int idx, const char* name, double def, double lo, double hi,
                             double step, const char* label, double shape = 0.0) {
        Param(idx)->SetupContinuous(name, def, lo, hi, step, label);
        Param(idx)->SetShapeExponent(shape);  // 0 keeps the linear travel
    };
    auto toggle = [this](int idx, const char* name, bool def) {
        Param(idx)->SetupToggle(name, def);
    };

    toggle(kSidechainDetector, "sidechain detector", false);
    // 0 dB is the default, so the input passes at unity gain until the trim is moved.
    continuous(kInputTrim, "input trim", 0.0, -8.0, 24.0, 0.1, "dB");
    continuous(kLfo1Rate, "LFO 1 rate", 0.5, 0.0, 1.0, 0.01, "", 2.0);
    continuous(kLfo2Rate, "LFO 2 rate", 0.2, 0.0, 1.0, 0.01, "", 2.0);
    toggle(kLfo1TempoSync, "LFO 1 tempo sync", false);
    toggle(kLfo2TempoSync, "LFO 2 tempo sync", false);
    // The default of 1 selects "tri" in kLfoShapeTexts.
    SetupChoiceWithTexts(Param(kLfo1Shape), "LFO 1 shape", 1, kLfoShapeTexts, 5);
    SetupChoiceWithTexts(Param(kLfo2Shape), "LFO 2 shape", 1, kLfoShapeTexts, 5);
    continuous(kFollowerSpeed, "envelope follower speed", 0.25, 0.0, 1.0, 0.01, "");
    continuous(kFollowerFloor, "envelope follower floor", -18.0, -24.0, 0.0, 0.01, "dB");
    // ProcessChunk hands the detector ceilingAmp - floorAmp as its span; with these defaults the
    // ceiling sits 15 dB above the floor.
    continuous(kFollowerCeiling, "envelope follower ceiling", -3.0, -24.0, 0.0, 0.01, "dB");
    continuous(kGateOnThreshold, "ADSR gate on threshold", -12.0, -24.0, 0.0, 0.01, "dB");
    continuous(kGateHysteresis, "ADSR gate hysteresis", 3.0, 0.0, 18.0, 0.01, "dB");
    continuous(kGateHold, "ADSR gate hold", 0.0, 0.0, 500.0, 1.0, "ms");
    // Times are fractions of 6 s: 400, 1000 and 500 ms.
    continuous(kAdsrAttack, "ADSR attack", 0.06666666666667, 0.0, 1.0, 0.01, "", 2.5);
    continuous(kAdsrDecay, "ADSR decay", 0.16666666666667, 0.0, 1.0, 0.01, "", 2.5);
    continuous(kAdsrSustain, "ADSR sustain", 0.75, 0.0, 1.0, 0.01, "");
    continuous(kAdsrRelease, "ADSR release", 0.08333333333333, 0.0, 1.0, 0.01, "", 2.5);

    toggle(kCutoffEnable, "cutoff filter enable", false);
    // kLowPass serves as the default index into kFilterShapeTexts.
    SetupChoiceWithTexts(Param(kCutoffShape), "cutoff filter shape", kLowPass, kFilterShapeTexts,
                         3);

    // Source and strength of every target, named after the target.
    for (const ModTargetInfo& info : kModTargetInfo) {
        // snprintf cuts off a name longer than the 64-byte buffer instead of writing past it.
        char name[64];
        std::snprintf(name, sizeof name, "%s modulation source", info.name);
        // All five entries of kSourceTexts are offered for every target; the starting source comes
        // from the target's table entry.
        SetupChoiceWithTexts(Param(info.sourceParam), name, info.defaultSource, kSourceTexts, 5);
        std::snprintf(name, sizeof name, "%s modulation strength", info.name);
        // Strength runs from -1 to 1, so a source can push a target either way from its base.
        continuous(info.strengthParam, name, info.defaultStrength, -1.0, 1.0, 0.01, "");
    }

    // The default is the top of the range, so the filter starts fully open; the range and 2.5
    // exponent match the cutoff modulation in RunFilters.
    continuous(kCutoffFrequency, "cutoff filter frequency", 18000.0, 10.0, 18000.0, 1.0, "Hz", 2.5);
    continuous(kResonance, "resonance", 0.0, 0.0, 1.0, 0.01, "", 2.0);
    // The default is the bottom of the range, so the high pass starts at its lowest setting; the
    // steep exponent of 4 spends more of the travel on low frequencies.
    continuous(kHighPassFrequency, "high pass frequency", 10.0, 10.0, 18000.0, 1.0, "Hz", 4.0);
    toggle(kDriveEnable, "drive enable", false);
    continuous(kDrive, "drive", 0.0, 0.0, 1.0, 0.01, "");
    toggle(kDriveFeedback, "drive feedback", true);
    toggle(kPhaserEnable, "phaser enable", true);
    continuous(kPhaserWet, "phaser wet", 1.0, 0.0, 1.0, 0.01, "");
    continuous(kPhaserFreq1, "phaser frequency 1", 3400.0, 10.0, 18000.0, 1.0, "Hz", 2.5);
    continuous(kPhaserFreq2, "phaser frequency 2", 110.0, 10.0, 18000.0, 1.0, "Hz", 2.5);
    continuous(kPhaserFreq3, "phaser frequency 3", 12000.0, 10.0, 18000.0, 1.0, "Hz", 2.5);
    continuous(kPhaserFeedback, "phaser feedback", 0.7, 0.0, 1.0, 0.01, "");
    toggle(kPhaserSuperStereo, "phaser super stereo", true);
    toggle(kChorusEnable, "chorus enable", true);
    continuous(kChorusWet, "chorus wet", 1.0, 0.0, 1.0, 0.01, "");
    continuous(kChorusDelay, "chorus delay", 0.25, 0.0, 1.0, 0.01, "", 1.5);
    continuous(kChorusSpread, "chorus spread", 1.0, 0.0, 1.0, 0.01, "");
    toggle(kChorusSuperStereo, "chorus super stereo", true);
    // The 0 to 2 range matches the output modulation range in ProcessChunk; the default of 1
    // leaves the block's level unchanged.
    continuous(kOutput, "output", 1.0, 0.0, 2.0, 0.01, "");
    toggle(kMotorizedKnobs, "motorized knobs", false);
    // On by default, so ProcessChunk limits each channel and updates the limiter lamp from the
    // start.
    toggle(kBrickwallLimit, "brickwall limit", true);
    toggle(kUnused, "unused", false);
}

}  // namespace quorvex
