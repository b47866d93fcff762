// What the multi-effect's editor shows from the signal chain, written into
// the display block: lamps, meters, needles and motor knob positions.
#include "products/quorvex/QuorvexDisplay.h"

#include <cmath>

#include "products/quorvex/Quorvex.h"
#include "products/quorvex/QuorvexEditorLayout.h"

namespace quorvex {

using editor::kDisplayOrder;

void Quorvex::UpdateEditorDisplays(double followerValue, double adsrValue, double lfo1Value,
                                   double lfo2Value) {
    // Saves the source values first, because WriteSettingsDisplays scales the target lamps by
    // them. ShowSettings reuses them between updates.
    shownLfo1 = lfo1Value;
    shownLfo2 = lfo2Value;
    shownFollower = followerValue;
    shownAdsr = adsrValue;

    // One DisplayWrite carries the whole update. Its write number, stored as the display stamp,
    // lets the editor order this update against motor mode changes.
    vexil::DisplayWrite out(Display());
    WriteSettingsDisplays(out);
    // A target whose block is off keeps the position of its last block.
    for (int i = 0; i < kNumModTargets; ++i)
        out.Set(display::kMotorPosition + i, targets[kDisplayOrder[i]].displayPosition);
    out.Set(display::kMotorized, motorized ? 1.0 : 0.0);

    out.Set(display::kLimiterLamp, limitLamp.Value());
    out.Set(display::kGateMeter, editor::MeterPosition(gate.Envelope()));
    out.Set(display::kFollowerMeter, editor::MeterPosition(follower.Envelope()));

    const bool holding = gate.IsHolding();
    // Holding wins over open, so exactly one of the three gate lamps lights: holding, open when
    // not holding, and closed otherwise.
    const bool open = !holding && gate.IsOpen();
    out.Set(display::kGateClosedLamp, !holding && !open ? 1.0 : 0.0);
    out.Set(display::kGateHoldingLamp, holding ? 1.0 : 0.0);
    out.Set(display::kGateOpenLamp, open ? 1.0 : 0.0);
    out.Set(display::kDisplayStamp, double(out.Number()));
}

void Quorvex::ShowSettings() {
    vexil::DisplayWrite out(Display());
    WriteSettingsDisplays(out);
}

void Quorvex::WriteSettingsDisplays(vexil::DisplayWrite& out) const {
    out.Set(display::kCutoffEnabledLamp, cutoffEnabled ? 1.0 : 0.0);
    out.Set(display::kDriveEnabledLamp, driveEnabled ? 1.0 : 0.0);
    out.Set(display::kChorusEnabledLamp, chorusEnabled ? 1.0 : 0.0);
    out.Set(display::kPhaserEnabledLamp, phaserEnabled ? 1.0 : 0.0);

    // The sources as the last display update showed them.
    const BlockSources shown{&shownLfo1, &shownLfo2, &shownFollower, &shownAdsr};
    bool enabled[kNumModTargets];
    // The enabled flags come in display order, so target i is read through kDisplayOrder to match
    // them.
    display::TargetsEnabled(enabled, cutoffEnabled, driveEnabled, chorusEnabled, phaserEnabled);
    for (int i = 0; i < kNumModTargets; ++i) {
        const ModTarget& t = targets[kDisplayOrder[i]];
        double lamp = 0.0;
        if (enabled[i]) {
            // "No modulation" and numbers outside the list light fully.
            const double* source = shown.Select(t.source);
            // The strength is softened by a square root, and the source keeps its sign. A strength
            // of 0.25 with an LFO at 0.4 gives 0.5 × 0.4 = 0.2. A target whose block is off shows
            // 0.
            lamp = source ? std::sqrt(std::fabs(t.strength)) * *source : 1.0;
        }
        out.Set(display::kTargetLamp + i, lamp);
    }

    out.Set(display::kFloorNeedle, editor::MeterPosition(floorAmp));
    out.Set(display::kCeilingNeedle, editor::MeterPosition(ceilingAmp));
    out.Set(display::kGateOffNeedle, editor::MeterPosition(gateOffAmp));
    out.Set(display::kGateOnNeedle, editor::MeterPosition(gateOnAmp));
}

void Quorvex::ApplyMotorModes() {
    bool enabled[kNumModTargets];
    display::TargetsEnabled(enabled, cutoffEnabled, driveEnabled, chorusEnabled, phaserEnabled);
    vexil::DisplayWrite out(Display());
    for (int i = 0; i < kNumModTargets; ++i)
        out.Set(display::kMotorMode + i, motorized && enabled[i] ? 1.0 : 0.0);
    // Stamped separately from the display stamp, so the editor applies a mode change and a
    // position update in the order they were written.
    out.Set(display::kModeStamp, double(out.Number()));
}

}  // namespace quorvex
