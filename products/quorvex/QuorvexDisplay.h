// The multi-effect's display block: where UpdateEditorDisplays,
// ApplyMotorModes and ShowSettings leave what the editor shows from the
// audio and from the settings it follows. Targets are in display order
// (kDisplayOrder); meters and needles in the editor's scale (MeterPosition).
#pragma once

#include "products/quorvex/Modulation.h"

namespace quorvex::display {

inline constexpr int kTargetLamp = 0;  // nine slots
inline constexpr int kMotorPosition = kTargetLamp + kNumModTargets;
// 1 where the knob follows its modulation (ApplyMotorModes).
inline constexpr int kMotorMode = kMotorPosition + kNumModTargets;
inline constexpr int kLimiterLamp = kMotorMode + kNumModTargets;
inline constexpr int kGateClosedLamp = kLimiterLamp + 1;
inline constexpr int kGateHoldingLamp = kLimiterLamp + 2;
inline constexpr int kGateOpenLamp = kLimiterLamp + 3;
inline constexpr int kCutoffEnabledLamp = kLimiterLamp + 4;
inline constexpr int kDriveEnabledLamp = kLimiterLamp + 5;
inline constexpr int kChorusEnabledLamp = kLimiterLamp + 6;
inline constexpr int kPhaserEnabledLamp = kLimiterLamp + 7;
inline constexpr int kGateMeter = kLimiterLamp + 8;
inline constexpr int kFollowerMeter = kLimiterLamp + 9;
inline constexpr int kFloorNeedle = kLimiterLamp + 10;
inline constexpr int kCeilingNeedle = kLimiterLamp + 11;
inline constexpr int kGateOffNeedle = kLimiterLamp + 12;
inline constexpr int kGateOnNeedle = kLimiterLamp + 13;
// 1 while the knobs were motorised at the last display update; the motor
// positions are shown only then.
inline constexpr int kMotorized = kLimiterLamp + 14;
// The write numbers of the last display update and of the last motor mode
// change, so the editor applies them in the order they happened.
inline constexpr int kDisplayStamp = kLimiterLamp + 15;
inline constexpr int kModeStamp = kLimiterLamp + 16;
inline constexpr int kSlotCount = kLimiterLamp + 17;

// Whether each target's block runs, in display order; the output always does.
inline void TargetsEnabled(bool out[kNumModTargets], bool cutoff, bool drive, bool chorus,
                           bool phaser) {
    const bool on[kNumModTargets] = {cutoff, drive,  chorus, chorus, true,
                                     phaser, phaser, phaser, phaser};
    for (int i = 0; i < kNumModTargets; ++i) out[i] = on[i];
}

}  // namespace quorvex::display
