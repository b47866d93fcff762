#pragma once

#include <cstdint>

#include "dsp/AdsrEnvelope.h"
#include "dsp/Biquad.h"
#include "dsp/Chorus.h"
#include "dsp/Drive.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Ladder.h"
#include "dsp/Lfo.h"
#include "dsp/OutputStage.h"
#include "dsp/Phaser.h"
#include "dsp/ThresholdGate.h"
#include "framework/core/VexilBase.h"
#include "products/quorvex/Modulation.h"
#include "products/quorvex/QuorvexParams.h"

namespace quorvex {

struct Detector;

// The modulation multi-effect: trim, cutoff filter, high pass, drive,
// phaser, chorus, output and limiter, with nine settings modulated by two
// LFOs, an envelope follower and a gated ADSR.
class Quorvex : public vexil::VexilBase {
  public:
    Quorvex();
    static const vexil::ProductInfo& Description();
    ~Quorvex() override;

    // The editor's displays and motor modes, written into the display block
    // (QuorvexDisplay.h) for the editor's timer to show.
    void UpdateEditorDisplays(double followerValue, double adsrValue, double lfo1Value,
                              double lfo2Value);
    void ApplyMotorModes();

    // The limiter lamp and the two level meters the editor shows, as
    // readouts; the meters in the editor's scale (-24 dB at 0, 0 dB at 1).
    static constexpr int kLimiterReadout = 0;
    static constexpr int kFollowerReadout = 1;
    static constexpr int kGateReadout = 2;

  protected:
    void ResetState() override;
    void ParamChanged(int paramIdx) override;
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;

    // The editor, made when a host opens it.
    vexil::IGraphics* BuildEditor(double scale);

  private:
    void SetupParameters();
    void BuildFactoryPresets();
    void UpdateLfos();
    // Makes the synced rates again when the host's tempo has moved since
    // they were made; true when it did.
    bool FollowHostTempo();
    void SetTargetRouting(int target);
    // The displays that follow the settings rather than the signal (block
    // lamps, target lamps, threshold needles), written as the next display
    // update would write them: a changed setting shows at once, also while
    // no audio runs.
    void ShowSettings();
    double Value(int paramIdx);
    void WriteSettingsDisplays(vexil::DisplayWrite& out) const;
    bool Toggle(int paramIdx);
    void ProcessChunk(double** inputs, double** outputs, int offset, int n);
    void RunFilters(const double* inL, const double* inR, double* L, double* R,
                    const BlockSources& sources, Detector detector, int n);
    void RecoverFromNonFinite(double* left, double* right, int n);
    // Gives the detectors, filters and effect blocks the sample rate, which
    // also clears their signal state (the LFOs keep their phases).
    void SetBlockSampleRates(double sr);
    // (gain * clean(left) + gain * clean(right)) * 0.75 of every frame: what
    // the follower and the gate hear.
    void DetectorInput(const double* left, const double* right, double* out, int n) const;
    // Whether any modulation target follows `source`.
    bool ModulatedBy(int source) const;
    // The block of an LFO as a modulation source, scaled to -0.5..0.5.
    static double* RenderSource(Lfo& lfo, int n);
    // Steps the synced LFOs' restart countdowns through a block of n frames.
    void CountSyncRestarts(bool sync1, bool sync2, int n);

    AdsrEnvelope envelope;
    Lfo lfo1;
    Lfo lfo2;
    Lfo lfo1Half;  // half-rate copies, feeding only the chorus delay
    Lfo lfo2Half;
    std::vector<double> followerBlock;
    std::vector<double> envelopeBlock;
    std::vector<double> detectorBlock;
    EnvelopeFollower follower;
    ThresholdGate gate;
    bool detectFromSideChain = false;
    bool cutoffEnabled = false;
    bool driveEnabled = false;
    bool chorusEnabled = true;
    bool phaserEnabled = true;
    ModTarget targets[kNumModTargets];
    int filterShape = kLowPass;
    double cutoffBase = 18000.0;
    double driveBase = 0.0;
    double phaserWetBase = 1.0;
    double chorusWetBase = 1.0;
    double chorusDelayBase = 12.5;
    double outputBase = 1.0;
    bool brickwallOn = true;
    double inputGain = 1.0;
    Drive drive;
    Phaser phaser;
    Chorus chorus;
    Chorus spareChorus;  // pristine copy that replaces a chorus gone non-finite
    LimitIndicator limitLamp;
    int editorCountdown = 0;
    // The source values of the last display update, which a target lamp
    // shown between updates scales.
    double shownLfo1 = 0.0;
    double shownLfo2 = 0.0;
    double shownFollower = 0.0;
    double shownAdsr = 0.0;
    bool motorized = false;
    int period1 = 0;
    int period2 = 0;
    int halfPeriod1 = 0;
    int halfPeriod2 = 0;
    int counter1 = 0;
    int counter2 = 0;
    int halfCounter1 = 0;
    int halfCounter2 = 0;
    std::int64_t lastSamplePos = -1;
    bool anySynced = false;
    double lfoTempo = 0.0;  // the tempo the synced rates were made from
    // Where on the host's timeline each synced LFO's restarts count from:
    // 0 until the tempo changes during play, then where the restarts the
    // LFO was counting toward fall at the new tempo.
    std::int64_t syncOrigin1 = 0;
    std::int64_t syncOrigin2 = 0;
    LadderLowPass ladderLeft;
    LadderLowPass ladderRight;
    BiquadHighPass bandLeft;  // turn the ladder into band passes
    BiquadHighPass bandRight;
    BiquadHighPass highPassLeft;
    BiquadHighPass highPassRight;
    double floorAmp = 0.0;
    double ceilingAmp = 0.0;
    double gateOnAmp = 0.0;
    double gateOffAmp = 0.0;
};

}  // namespace quorvex
