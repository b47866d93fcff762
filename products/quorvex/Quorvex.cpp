/*
 * Turns the host's parameter values into engine settings and keeps the LFO rates and sync
 * countdowns in step with the host tempo and sample rate. ParamChanged sends each parameter to the
 * members it feeds, always reading through Value, and routes the modulation parameters into the
 * targets array through SetTargetRouting. UpdateLfos rebuilds both LFOs and their half-rate copies
 * from the shape, rate and sync parameters. FollowHostTempo calls it again whenever the tempo
 * moves, rescaling the restart countdowns so that they keep their share of the cycle. ResetState
 * sizes every per-block buffer, clears the sync state, sets the sample rates and rewrites the
 * displays.
 */
#include "products/quorvex/Quorvex.h"

#include <cmath>

#include "QuorvexVersion.h"
#include "dsp/Conversions.h"
#include "dsp/LfoTable.h"
#include "products/quorvex/LfoSync.h"
#include "products/quorvex/QuorvexEditorLayout.h"

namespace quorvex {

namespace {

// Inputs 3 and 4 are the side chain; hosts that cannot feed one get them
// disconnected by the VST 2 adapter's host adjustment.
constexpr const char* kChannelIO = "1-1 2-1 2-2 3-2 4-2";
constexpr int kVersion = QUORVEX_VERSION_NUMBER;

}  // namespace

const vexil::ProductInfo& Quorvex::Description() {
    // A function-local static, so the base-class constructor and every later caller share one
    // object, and the returned reference stays valid for the life of the program.
    static constexpr vexil::ProductInfo info{
        "Quorvex",
        "com.norvu.quorvex",
        "Norvu",
        "https://norvu.com",
        "support@norvu.com",
        "A modulation multi-effect: filter, drive, phaser, chorus and limiter, modulated by two "
        "LFOs, an envelope follower and a gated ADSR",
        kVersion,
        vexil::EffectKind::MultiEffect,
        kNumQuorvexParams,
        kNumQuorvexPresets,
        kChannelIO,
        true,
        0,
        false,
        false,
        false,
        {"Quorvex (no SSE2)", "", vexil::FourCC('Q', 'v', 'x', 'R'),
         vexil::FourCC('N', 'o', 'r', 'v'), true}};
    return info;
}

Quorvex::Quorvex() : vexil::VexilBase(Description()) {
    // The gate's own follower has fixed times; only its thresholds and hold
    // are user settings.
    gate.SetAttack(10.0);
    gate.SetRelease(100.0);

    SetupParameters();
    // Readouts are numbered in the order they are added, so limiter, follower and gate must stay
    // in this order to match kLimiterReadout, kFollowerReadout and kGateReadout (0, 1, 2).
    AddReadout({"limiter", "Limiter", 0.0, 1.0});
    AddReadout({"follower", "Follower level", 0.0, 1.0});
    AddReadout({"gate", "Gate level", 0.0, 1.0});
    BuildFactoryPresets();
    SetEditorFactory(
        {editor::kEditorWidth, editor::kEditorHeight, [](vexil::VexilBase& plug, double scale) {
             // The factory gets only the base class and casts it down, so it may be called only
             // with a Quorvex instance.
             return static_cast<Quorvex&>(plug).BuildEditor(scale);
         }});

    // Every setting into the engine, then a cleared signal state (which also
    // writes the first displays).
    NotifyAllParamsChanged();
}

Quorvex::~Quorvex() = default;

double Quorvex::Value(int paramIdx) {
    // Values reach us clamped by the framework; a non-finite one (a hostile
    // host) falls back to the minimum so no coefficient ever turns NaN.
    const vexil::IParameter* p = Param(paramIdx);
    if (!p) return 0.0;
    const double v = p->Value();
    // NaN fails this test and -inf is below the minimum, so both give the minimum. +inf passes it
    // and is cut to the maximum by the next line. An index with no parameter reads 0.
    if (!(v >= p->Minimum())) return p->Minimum();
    if (v > p->Maximum()) return p->Maximum();
    return v;
}

bool Quorvex::Toggle(int paramIdx) {
    // The switch is on from 0.5 upward: 0.49 reads off and 0.5 reads on.
    return Value(paramIdx) >= 0.5;
}

void Quorvex::SetTargetRouting(int target) {
    const ModTargetInfo& info = kModTargetInfo[target];
    // The source number is truncated, so a stored 2.7 selects source 2. The target index is not
    // range-checked here; the callers pass only the enum values.
    targets[target].source = TruncToInt(Value(info.sourceParam));
    targets[target].strength = Value(info.strengthParam);
    // Redraws the target lamps at once, so a new routing shows even while no audio runs.
    ShowSettings();
}

void Quorvex::ParamChanged(int paramIdx) {
    switch (paramIdx) {
        case kSidechainDetector:
            detectFromSideChain = Toggle(paramIdx);
            break;
        case kInputTrim:
            inputGain = DbToAmp(Value(kInputTrim));
            break;
        case kLfo1Rate:
        case kLfo2Rate:
        case kLfo1TempoSync:
        case kLfo2TempoSync:
        case kLfo1Shape:
        case kLfo2Shape:
            UpdateLfos();
            break;
        case kFollowerSpeed: {
            // A speed of 1 gives attack 10 and release 100; a speed of 0.25 gives slow 0.75,
            // attack 40 and release 400.
            const double slow = 1.0 - Value(paramIdx);
            follower.SetAttack(slow * 40.0 + 10.0);
            follower.SetRelease(slow * 400.0 + 100.0);
            break;
        }
        case kFollowerFloor: {
            const double v = Value(paramIdx);
            floorAmp = DbToAmp(v);
            ShowSettings();
            break;
        }
        case kFollowerCeiling: {
            const double v = Value(paramIdx);
            ceilingAmp = DbToAmp(v);
            ShowSettings();
            break;
        }
        case kGateOnThreshold:
        case kGateHysteresis: {
            // Either parameter recomputes both thresholds from current values, so the order of
            // changes does not matter. For example, on -20 dB with hysteresis 6 puts the off
            // threshold at -26 dB, an amplitude of about 0.1 and 0.05.
            const double on = Value(kGateOnThreshold);
            gateOnAmp = DbToAmp(on);
            gateOffAmp = DbToAmp(on - Value(kGateHysteresis));
            gate.SetThresholds(gateOnAmp, gateOffAmp);
            ShowSettings();
            break;
        }
        case kGateHold:
            gate.SetHold(Value(paramIdx));
            break;
        case kAdsrAttack:
        case kAdsrDecay:
        case kAdsrSustain:
        case kAdsrRelease:
            // Any one of the four parameters resets all the times from current values. Attack,
            // decay and release are scaled by 6000, so 0.5 gives 3000. Sustain is passed unscaled.
            envelope.SetTimes(Value(kAdsrAttack) * 6000.0, Value(kAdsrDecay) * 6000.0,
                              Value(kAdsrSustain), Value(kAdsrRelease) * 6000.0);
            break;
        case kCutoffEnable:
            cutoffEnabled = Toggle(paramIdx);
            // The drive's own low pass would double the cutoff filter.
            drive.SetFilterActive(!cutoffEnabled);
            ShowSettings();
            break;
        case kCutoffShape:
            filterShape = TruncToInt(Value(paramIdx));
            break;
        case kCutoffSource:
        case kCutoffStrength:
            SetTargetRouting(kTargetCutoff);
            break;
        case kDriveSource:
        case kDriveStrength:
            SetTargetRouting(kTargetDrive);
            break;
        case kPhaserWetSource:
        case kPhaserWetStrength:
            SetTargetRouting(kTargetPhaserWet);
            break;
        case kPhaserFreq1Source:
        case kPhaserFreq1Strength:
            SetTargetRouting(kTargetPhaserFreq1);
            break;
        case kPhaserFreq2Source:
        case kPhaserFreq2Strength:
            SetTargetRouting(kTargetPhaserFreq2);
            break;
        case kPhaserFreq3Source:
        case kPhaserFreq3Strength:
            SetTargetRouting(kTargetPhaserFreq3);
            break;
        case kChorusWetSource:
        case kChorusWetStrength:
            SetTargetRouting(kTargetChorusWet);
            break;
        case kChorusDelaySource:
        case kChorusDelayStrength:
            SetTargetRouting(kTargetChorusDelay);
            break;
        case kOutputSource:
        case kOutputStrength:
            SetTargetRouting(kTargetOutput);
            break;
        case kCutoffFrequency:
            cutoffBase = Value(paramIdx);
            break;
        case kResonance: {
            const double r = Value(paramIdx);
            ladderLeft.SetResonance(r);
            ladderRight.SetResonance(r);
            // The band-pass Q grows linearly with resonance: r 0 gives Q 1 and r 0.5 gives Q 3.
            bandLeft.SetQ(4.0 * r + 1.0);
            bandRight.SetQ(4.0 * r + 1.0);
            break;
        }
        case kHighPassFrequency:
            highPassLeft.SetFrequency(Value(paramIdx));
            highPassRight.SetFrequency(Value(paramIdx));
            break;
        case kDriveEnable:
            driveEnabled = Toggle(paramIdx);
            ShowSettings();
            break;
        case kDrive:
            driveBase = Value(paramIdx);
            break;
        case kDriveFeedback:
            drive.SetFeedbackEnabled(Toggle(paramIdx));
            break;
        case kPhaserEnable:
            phaserEnabled = Toggle(paramIdx);
            ShowSettings();
            break;
        case kPhaserWet:
            phaserWetBase = Value(paramIdx);
            break;
        case kPhaserFreq1:
            // The three frequency settings drive phaser stages 2, 3 and 4; no parameter here sets
            // any other stage.
            phaser.SetStageFrequency(2, Value(paramIdx));
            break;
        case kPhaserFreq2:
            phaser.SetStageFrequency(3, Value(paramIdx));
            break;
        case kPhaserFreq3:
            phaser.SetStageFrequency(4, Value(paramIdx));
            break;
        case kPhaserFeedback:
            phaser.SetFeedback(Value(paramIdx));
            break;
        case kPhaserSuperStereo:
            phaser.SetSuperStereo(Toggle(paramIdx));
            break;
        case kChorusEnable:
            chorusEnabled = Toggle(paramIdx);
            ShowSettings();
            break;
        case kChorusWet:
            chorusWetBase = Value(paramIdx);
            break;
        case kChorusDelay:
            // A value of 0.25 gives 12.5, the member's initial value.
            chorusDelayBase = Value(paramIdx) * 50.0;
            break;
        case kChorusSpread:
            chorus.SetSpread(Value(paramIdx));
            break;
        case kChorusSuperStereo:
            chorus.SetSuperStereo(Toggle(paramIdx));
            break;
        case kOutput:
            outputBase = Value(paramIdx);
            break;
        case kMotorizedKnobs:
            motorized = Toggle(paramIdx);
            // Rewrites the per-target motor modes, since a mode is 1 only while motorized is set.
            ApplyMotorModes();
            break;
        case kBrickwallLimit:
            brickwallOn = Toggle(paramIdx);
            break;
        default:  // "unused" and anything outside the table
            break;
    }
}

void Quorvex::UpdateLfos() {
    // All four LFOs are rebuilt from current values whichever of the six parameters changed. The
    // host tempo is read again on every call and stored in lfoTempo, so FollowHostTempo can tell
    // when it has moved.
    const bool sync1 = Toggle(kLfo1TempoSync);
    const bool sync2 = Toggle(kLfo2TempoSync);
    lfo1.SetTable(LfoTableFor(TruncToInt(Value(kLfo1Shape))));
    lfo2.SetTable(LfoTableFor(TruncToInt(Value(kLfo2Shape))));

    vexil::IHostServices* host = HostServices();
    double tempo = host ? host->Tempo() : 0.0;
    // The first test rejects NaN and negative tempos, and isfinite rejects +inf. A synced LFO then
    // gets rate 0.
    if (!(tempo >= 0.0) || !std::isfinite(tempo)) tempo = 0.0;
    lfoTempo = tempo;
    anySynced = sync1 || sync2;
    // At 120 BPM this is 2 beats per second, and each synced rate is 2 times its SyncFactor.
    const double beatsPerSecond = tempo / 60.0;
    const double rate1 =
        sync1 ? beatsPerSecond * SyncFactor(Value(kLfo1Rate)) : FreeLfoRate(Value(kLfo1Rate));
    const double rate2 =
        sync2 ? beatsPerSecond * SyncFactor(Value(kLfo2Rate)) : FreeLfoRate(Value(kLfo2Rate));
    lfo1.SetRate(rate1);
    lfo2.SetRate(rate2);
    lfo1Half.SetRate(rate1 * 0.5);
    lfo2Half.SetRate(rate2 * 0.5);

    const double sr = SampleRate();
    if (sync1) {
        period1 = SyncPeriod(sr, rate1);
        halfPeriod1 = SyncPeriod(sr, rate1 * 0.5);
        // Countdowns are clamped to the new period, so no restart lies more than one period ahead.
        if (counter1 > period1) counter1 = period1;
        if (halfCounter1 > halfPeriod1) halfCounter1 = halfPeriod1;
    } else {
        // An unsynced LFO keeps all four of its period and countdown values at 0. FollowHostTempo
        // treats that 0 as "not synced" and leaves it alone.
        period1 = halfPeriod1 = counter1 = halfCounter1 = 0;
    }
    if (sync2) {
        period2 = SyncPeriod(sr, rate2);
        halfPeriod2 = SyncPeriod(sr, rate2 * 0.5);
        if (counter2 > period2) counter2 = period2;
        if (halfCounter2 > halfPeriod2) halfCounter2 = halfPeriod2;
    } else {
        period2 = halfPeriod2 = counter2 = halfCounter2 = 0;
    }
}

namespace {

// A restart countdown carried from one period to another: the same share of
// the cycle is left, so the LFO's phase and its restarts stay together.
int Rescaled(int counter, int from, int to) {
    // Keeps the same fraction of the cycle. A countdown of 300 in a period of 1000 becomes 150 in
    // a period of 500. With no valid old or new period it is only clamped: 300 with from 0 and to
    // 500 stays 300.
    if (from <= 0 || to <= 0) return counter > to ? to : counter;
    return TruncToInt(static_cast<double>(counter) * to / from);
}

}  // namespace

bool Quorvex::FollowHostTempo() {
    vexil::IHostServices* host = HostServices();
    const double tempo = host ? host->Tempo() : 0.0;
    // A host without a tempo leaves the rates as they are.
    if (!(tempo > 0.0) || !std::isfinite(tempo) || tempo == lfoTempo) return false;
    // Periods and countdowns are saved before UpdateLfos runs. UpdateLfos clamps the countdowns to
    // the new periods, which would lose the fraction that Rescaled needs.
    const int from1 = period1, from2 = period2, fromHalf1 = halfPeriod1, fromHalf2 = halfPeriod2;
    const int left1 = counter1, left2 = counter2, leftHalf1 = halfCounter1,
              leftHalf2 = halfCounter2;
    UpdateLfos();
    // Only synced LFOs have a positive period, so only their countdowns are carried over.
    if (period1 > 0) counter1 = Rescaled(left1, from1, period1);
    if (period2 > 0) counter2 = Rescaled(left2, from2, period2);
    if (halfPeriod1 > 0) halfCounter1 = Rescaled(leftHalf1, fromHalf1, halfPeriod1);
    if (halfPeriod2 > 0) halfCounter2 = Rescaled(leftHalf2, fromHalf2, halfPeriod2);
    return true;
}

// Covers the detectors, filters and effects, but not the LFOs or spareChorus; ResetState sets
// those separately.
void Quorvex::SetBlockSampleRates(double sr) {
    follower.SetSampleRate(sr);
    gate.SetSampleRate(sr);
    envelope.SetSampleRate(sr);
    ladderLeft.SetSampleRate(sr);
    ladderRight.SetSampleRate(sr);
    bandLeft.SetSampleRate(sr);
    bandRight.SetSampleRate(sr);
    highPassLeft.SetSampleRate(sr);
    highPassRight.SetSampleRate(sr);
    drive.SetSampleRate(sr);
    phaser.SetSampleRate(sr);
    chorus.SetSampleRate(sr);
}

void Quorvex::ResetState() {
    // A block size of 0 or less still gets one-frame buffers, so none of the per-block buffers is
    // ever empty.
    const int frames = BlockSize() > 0 ? BlockSize() : 1;
    const size_t size = static_cast<size_t>(frames);
    for (ModTarget& t : targets) t.values.assign(size, 0.0);
    followerBlock.assign(size, 0.0);
    envelopeBlock.assign(size, 0.0);
    detectorBlock.assign(size, 0.0);
    lfo1.ReserveBlock(frames);
    lfo2.ReserveBlock(frames);
    lfo1Half.ReserveBlock(frames);
    lfo2Half.ReserveBlock(frames);

    lastSamplePos = -1;
    counter1 = counter2 = halfCounter1 = halfCounter2 = 0;
    syncOrigin1 = syncOrigin2 = 0;
    // Runs before the LFO sample rates are set below; it reads SampleRate() itself for the sync
    // periods.
    UpdateLfos();

    const double sr = SampleRate();
    lfo1.SetSampleRate(sr);
    lfo2.SetSampleRate(sr);
    lfo1Half.SetSampleRate(sr);
    lfo2Half.SetSampleRate(sr);
    SetBlockSampleRates(sr);
    spareChorus.SetSampleRate(sr);

    limitLamp.Clear();
    editorCountdown = 0;
    // Every reset switches motor mode off, whatever kMotorizedKnobs holds, until that parameter
    // changes again.
    motorized = false;
    ApplyMotorModes();
    // Draws the first displays with every source at 0.
    UpdateEditorDisplays(0.0, 0.0, 0.0, 0.0);
}

}  // namespace quorvex
