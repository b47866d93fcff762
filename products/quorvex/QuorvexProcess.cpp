// The multi-effect's signal chain, run once per host block.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "dsp/BlockOps.h"
#include "products/quorvex/Detector.h"
#include "products/quorvex/InputGuard.h"
#include "products/quorvex/LfoSync.h"
#include "products/quorvex/Quorvex.h"
#include "products/quorvex/QuorvexEditorLayout.h"

namespace quorvex {

void Quorvex::ProcessBlock(double** inputs, double** outputs, int nFrames) {
    // The frame never hands us more than the block size; should a host do
    // so, the block is run in pieces the block arrays can hold.
    const int capacity = static_cast<int>(followerBlock.size());
    if (capacity <= 0) return;
    for (int offset = 0; offset < nFrames;) {
        const int n = std::min(capacity, nFrames - offset);
        ProcessChunk(inputs, outputs, offset, n);
        offset += n;
    }
}

void Quorvex::ProcessChunk(double** inputs, double** outputs, int offset, int n) {
    double* L = outputs[0] + offset;
    double* R = outputs[1] + offset;
    const double* inL = inputs[0] + offset;
    const double* inR = inputs[1] + offset;
    const double* detL = (detectFromSideChain ? inputs[2] : inputs[0]) + offset;
    const double* detR = (detectFromSideChain ? inputs[3] : inputs[1]) + offset;
    const double sampleRate = SampleRate();

    limitLamp.Decay(n, sampleRate);

    // Synced LFOs follow the host's tempo from block to block (a tempo map,
    // a ritardando, a tempo first known with the first block).
    const bool tempoMoved = anySynced && FollowHostTempo();

    // Synced LFOs restart on multiples of their period on the host's
    // timeline; re-derive the countdowns whenever the transport moved. The
    // multiples count from 0 while the tempo holds; a tempo that changes
    // during play moves where they count from to where the running
    // countdowns end, so that the restarts go on from there at the new
    // tempo instead of jumping onto a grid the old tempo never drew.
    vexil::IHostServices* host = HostServices();
    const std::int64_t pos = host ? host->SamplePosition() : 0;
    const std::int64_t blockStart = pos - n;
    if (tempoMoved && lastSamplePos != -1) {
        syncOrigin1 = blockStart + counter1;
        syncOrigin2 = blockStart + counter2;
    }
    if (pos != lastSamplePos) {
        if (period1 > 0) counter1 = AlignedCountdown(blockStart - syncOrigin1, period1);
        if (period2 > 0) counter2 = AlignedCountdown(blockStart - syncOrigin2, period2);
        lastSamplePos = pos;
    }

    // An LFO's block is rendered only when something reads it: a target it
    // modulates, or the editor's display at the end of this block.
    const bool publishing = editorCountdown <= 1;
    double* lfo1Values = publishing || ModulatedBy(kSourceLfo1) ? RenderSource(lfo1, n) : nullptr;
    double* lfo2Values = publishing || ModulatedBy(kSourceLfo2) ? RenderSource(lfo2, n) : nullptr;

    // Detector pass. It reads the inputs before the outputs are written, so
    // a host that processes in place still feeds it the untrimmed signal:
    // first the detector's input of every frame, two frames at a time. Its
    // recurrences then run in the filters' loop, side by side with theirs.
    double* detect = detectorBlock.data();
    DetectorInput(detL, detR, detect, n);
    const bool sync1 = period1 > 0 || halfPeriod1 > 0;
    const bool sync2 = period2 > 0 || halfPeriod2 > 0;
    if (sync1 || sync2) CountSyncRestarts(sync1, sync2, n);
    Detector detector{follower,
                      gate,
                      envelope,
                      detect,
                      followerBlock.data(),
                      envelopeBlock.data(),
                      floorAmp,
                      ceilingAmp - floorAmp};
    BlockSources sources;
    sources.lfo1 = lfo1Values;
    sources.lfo2 = lfo2Values;
    sources.follower = followerBlock.data();
    sources.adsr = envelopeBlock.data();

    RunFilters(inL, inR, L, R, sources, detector, n);

    // The chorus delay's shaped values, from the half-rate LFOs.
    const double* delays = nullptr;
    if (chorusEnabled) {
        // The delay's LFO sources are the half-rate copies; only the one the
        // delay follows is rendered.
        const int delaySource = targets[kTargetChorusDelay].source;
        BlockSources delaySources = sources;
        delaySources.lfo1 = delaySource == kSourceLfo1 ? RenderSource(lfo1Half, n) : nullptr;
        delaySources.lfo2 = delaySource == kSourceLfo2 ? RenderSource(lfo2Half, n) : nullptr;
        delays = RenderShapedModulation15(targets[kTargetChorusDelay], 0.0, 50.0, chorusDelayBase,
                                          delaySources, n);
    }
    bool processed = cutoffEnabled;

    if (driveEnabled) {
        if (processed) StageClip(L, R, n);
        const double* d = RenderModulation(targets[kTargetDrive], 0.0, 1.0, driveBase, sources, n);
        drive.ProcessModulatedBlock(L, R, d, n);
        processed = true;
    }

    if (phaserEnabled) {
        if (processed) StageClip(L, R, n);
        StageClip(L, R, n);
        processed = true;
        const double* w =
            RenderModulation(targets[kTargetPhaserWet], 0.0, 1.0, phaserWetBase, sources, n);
        const double* m1 =
            RenderModulation(targets[kTargetPhaserFreq1], -1.0, 1.0, 0.0, sources, n);
        const double* m2 =
            RenderModulation(targets[kTargetPhaserFreq2], -1.0, 1.0, 0.0, sources, n);
        const double* m3 =
            RenderModulation(targets[kTargetPhaserFreq3], -1.0, 1.0, 0.0, sources, n);
        phaser.ProcessModulatedBlock(L, R, w, m1, m2, m3, n);
    }

    if (chorusEnabled) {
        if (processed) StageClip(L, R, n);
        const double* w =
            RenderModulation(targets[kTargetChorusWet], 0.0, 1.0, chorusWetBase, sources, n);
        chorus.ProcessModulatedBlock(L, R, w, delays, n);
    }

    const double* g = RenderModulation(targets[kTargetOutput], 0.0, 2.0, outputBase, sources, n);
    for (int i = 0; i < n; ++i) {
        L[i] *= g[i];
        R[i] *= g[i];
    }

    if (brickwallOn) {
        const double aL = BrickwallLimit(L, n);
        const double aR = BrickwallLimit(R, n);
        limitLamp.Update(aL, aR);
    }

    lfo1.AdvanceBlock(n);
    lfo2.AdvanceBlock(n);
    lfo1Half.AdvanceBlock(n);
    lfo2Half.AdvanceBlock(n);

    // Last line of defence: inputs are cleaned above, so only a nonsense
    // sample rate could get here. Silence the block and start the signal
    // path afresh rather than emit NaN for ever.
    if (!std::isfinite(L[n - 1]) || !std::isfinite(R[n - 1])) RecoverFromNonFinite(L, R, n);

    if (--editorCountdown <= 0) {
        const int blockSize = BlockSize();
        editorCountdown = blockSize > 0 ? TruncToInt(sampleRate / blockSize / 18.0) : 0;
        PublishReadout(kLimiterReadout, limitLamp.Value());
        PublishReadout(kFollowerReadout, editor::MeterPosition(follower.Envelope()));
        PublishReadout(kGateReadout, editor::MeterPosition(gate.Envelope()));
        UpdateEditorDisplays(followerBlock[static_cast<size_t>(n - 1)],
                             envelopeBlock[static_cast<size_t>(n - 1)], lfo1Values[n - 1] + 0.5,
                             lfo2Values[n - 1] + 0.5);
    }
}

bool Quorvex::ModulatedBy(int source) const {
    for (const ModTarget& t : targets)
        if (t.source == source) return true;
    return false;
}

double* Quorvex::RenderSource(Lfo& lfo, int n) {
    // The LFO's own block, which nothing else reads, scaled where it lies.
    double* values = lfo.RenderBlock(n);
    ScaleBlock(values, n, 0.5);
    return values;
}

void Quorvex::DetectorInput(const double* left, const double* right, double* out, int n) const {
    const double gain = inputGain;
    int i = 0;
#if QUORVEX_HAVE_SSE2
    const __m128d g = _mm_set1_pd(gain);
    for (; i + 2 <= n; i += 2) {
        const __m128d l = _mm_mul_pd(g, CleanInputLanes(_mm_loadu_pd(left + i)));
        const __m128d r = _mm_mul_pd(g, CleanInputLanes(_mm_loadu_pd(right + i)));
        _mm_storeu_pd(out + i, _mm_mul_pd(_mm_add_pd(l, r), _mm_set1_pd(0.75)));
    }
#endif
    for (; i < n; ++i) out[i] = (gain * CleanInput(left[i]) + gain * CleanInput(right[i])) * 0.75;
}

namespace {

// n frames of one restart countdown: at each frame it counts down, and on
// reaching 0 restarts the LFO's phase and begins anew at `period`.
void CountDown(int& counter, int period, Lfo& lfo, int n) {
    for (int i = 0; i < n; ++i) {
        if (--counter <= 0) {
            lfo.ResetPhase();
            counter = period;
        }
    }
}

}  // namespace

void Quorvex::CountSyncRestarts(bool sync1, bool sync2, int n) {
    // Only the phases the block leaves behind matter: the block's values
    // were rendered before, and AdvanceBlock moves on from the last restart.
    // The four countdowns do not touch each other, so each runs on its own.
    if (sync1) {
        CountDown(counter1, period1, lfo1, n);
        CountDown(halfCounter1, halfPeriod1, lfo1Half, n);
    }
    if (sync2) {
        CountDown(counter2, period2, lfo2, n);
        CountDown(halfCounter2, halfPeriod2, lfo2Half, n);
    }
}

void Quorvex::RecoverFromNonFinite(double* left, double* right, int n) {
    std::fill(left, left + n, 0.0);
    std::fill(right, right + n, 0.0);
    const double sr = SampleRate();
    // Phaser and chorus keep all-pass states that their sample-rate setters
    // leave alone; fresh copies replace them without allocating (the spare
    // chorus line fits the capacity of ours).
    phaser = Phaser();
    chorus = spareChorus;
    for (int idx :
         {kResonance, kHighPassFrequency, kDriveFeedback, kPhaserFreq1, kPhaserFreq2, kPhaserFreq3,
          kPhaserFeedback, kPhaserSuperStereo, kChorusSpread, kChorusSuperStereo}) {
        ParamChanged(idx);
    }
    SetBlockSampleRates(sr);
}

}  // namespace quorvex
