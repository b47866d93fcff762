/*
 * Sets up a five-parameter gain effect over VexilBase, using the static description that
 * Description returns. The constructor defines the parameters and the first presets. ParamChanged
 * turns each changed parameter into a cached member: a linear gain, the mute flag, the routing
 * index, the mix fraction or the trim. ProcessBlock reads only those cached members, so a
 * parameter change reaches the audio only after ParamChanged has run for that index. The public
 * counters and sideChainPeak are there for tests to read after calls.
 */
#include "tests/fixture_gain/FixtureGain.h"

const vexil::ProductInfo& FixtureGain::Description() {
    // A function-local static constexpr object lasts for the whole program, so the returned
    // reference stays valid; the constructor hands it to the base before any member exists.
    // kNumParams and kNumPresets come from the header, so the counts declared here match the
    // parameters and presets built below.
    static constexpr vexil::ProductInfo info{"Fixture Gain",
                                             "com.norvu.test.fixture-gain",
                                             "Norvu",
                                             "https://norvu.com",
                                             "support@norvu.com",
                                             "A gain stage for framework tests",
                                             0x10002,
                                             vexil::EffectKind::Utility,
                                             kNumParams,
                                             kNumPresets,
                                             "1-1 2-1 2-2 3-2 4-2",
                                             true,
                                             0,
                                             false,
                                             false,
                                             false,
                                             {"Fixture Gain", "", vexil::FourCC('Q', 'v', 'x', 'G'),
                                              vexil::FourCC('N', 'o', 'r', 'v'), false}};
    return info;
}

FixtureGain::FixtureGain() : vexil::VexilBase(Description()) {
    Param(kGain)->SetupContinuous("Gain", 0.0, -60.0, 12.0, 0.1, "dB");
    Param(kGain)->SetShapeExponent(2.0);
    Param(kMute)->SetupToggle("Mute", false);
    // kNumRoutings is 3, and the three AddValueText calls give a text to every choice index from 0
    // to 2.
    Param(kRouting)->SetupChoice("Routing", kStereo, kNumRoutings);
    Param(kRouting)->AddValueText(kStereo, "Stereo");
    Param(kRouting)->AddValueText(kSwap, "Swap");
    Param(kRouting)->AddValueText(kMono, "Mono");
    Param(kMix)->SetupContinuous("Mix", 100.0, 0.0, 100.0, 1.0, "%");
    Param(kLongName)->SetupContinuous(kLongParamName, 0.0, -12.0, 12.0, 0.01, "dB");

    AddDefaultPresets(nullptr, 1);
    // Values follow the order of the Params enum: gain -20 dB, mute off, stereo routing, mix 100 %
    // and trim 0 dB.
    AddPresetValues("Quiet", -20.0, 0, kStereo, 100.0, 0.0);
    // The 2 is the number of index-value pairs that follow: routing set to Swap and mix set to 50.
    AddPresetNamedValues("Swapped Half", 2, kRouting, kSwap, kMix, 50.0);
    // The only preset that sets both mute (1) and a non-zero trim (-3.5 dB).
    AddPresetValues("Mono Muted", -6.0, 1, kMono, 100.0, -3.5);
    // The last slot stays empty: it becomes a user preset when selected.
}

void FixtureGain::ResetState() {
    // Only counts calls; the cached gain, mix and routing stay as they are.
    ++resetCount;
}

void FixtureGain::ParamChanged(int paramIdx) {
    // Counted before the switch, so unknown indices are counted too.
    ++paramChangedCount;
    switch (paramIdx) {
        case kGain:
            gain_ = Param(kGain)->GainFromDecibels();
            break;
        case kMute:
            // Any value at or above half counts as muted.
            mute_ = Param(kMute)->Value() >= 0.5;
            break;
        case kRouting:
            // The cast truncates, so the value must already be an exact choice index.
            routing_ = static_cast<int>(Param(kRouting)->Value());
            break;
        case kMix:
            // Turns percent into a fraction: 50 % gives 0.5 wet and, below, 0.5 dry.
            mix_ = Param(kMix)->Value() / 100.0;
            break;
        case kLongName:
            trim_ = Param(kLongName)->GainFromDecibels();
            break;
        default:
            break;
    }
}

void FixtureGain::ProcessBlock(double** inputs, double** outputs, int nFrames) {
    // Gain and trim multiply. For example, -20 dB (0.1) with 0 dB trim (1.0) gives g = 0.1; mute
    // forces 0 whatever the gain is.
    const double g = mute_ ? 0.0 : gain_ * trim_;
    const double dry = 1.0 - mix_;
    double* left = outputs[0];
    double* right = outputs[1];
    // Outputs are written first and the inputs read again afterwards (as the
    // products' detectors do), so in-place processing must not change results.
    for (int i = 0; i < nFrames; ++i) {
        const double l = inputs[0][i];
        const double r = inputs[1][i];
        double wl = l, wr = r;
        if (routing_ == kSwap) {
            wl = r;
            wr = l;
        } else if (routing_ == kMono) {
            // Mono averages the two inputs: l = 1, r = 0 gives 0.5 on both sides.
            wl = wr = 0.5 * (l + r);
        }
        // The dry term uses this channel's own unrouted input. With Swap, mix 0.5 and g 1, l = 0.2
        // and r = 0.6 give 0.5·0.6 + 0.5·0.2 = 0.4.
        left[i] = mix_ * wl * g + dry * l;
    }
    // The right channel gets its own pass, which runs after every left sample has been written. It
    // reads both inputs again at that point.
    for (int i = 0; i < nFrames; ++i) {
        const double l = inputs[0][i];
        const double r = inputs[1][i];
        double wr = r;
        if (routing_ == kSwap)
            wr = l;
        else if (routing_ == kMono)
            wr = 0.5 * (l + r);
        right[i] = mix_ * wr * g + dry * r;
    }
    // What the side chain held, as a product's detector would read it.
    sideChainPeak = 0.0;
    // Channels 2 and up count as side chain. If MaxInputs() is 2 or less, the loop does not run
    // and the peak stays 0.
    for (int c = 2; c < MaxInputs(); ++c)
        for (int i = 0; i < nFrames; ++i) {
            const double a = inputs[c][i] < 0.0 ? -inputs[c][i] : inputs[c][i];
            // Written as !(a <= peak) rather than a > peak, so a NaN sample is taken as the peak.
            if (!(a <= sideChainPeak)) sideChainPeak = a;
        }
}
