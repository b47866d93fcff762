#pragma once

#include <cmath>
#include <vector>

#include "products/quorvex/QuorvexParams.h"

namespace quorvex {

// The four control signals of one block. LFOs span -0.5..0.5, the follower
// and the ADSR 0..1. A target whose source is "no modulation" (or any number
// outside the list) gets no array.
struct BlockSources {
    const double* lfo1 = nullptr;
    const double* lfo2 = nullptr;
    const double* follower = nullptr;
    const double* adsr = nullptr;

    const double* Select(int source) const {
        switch (source) {
            case kSourceLfo1:
                return lfo1;
            case kSourceAdsr:
                return adsr;
            case kSourceFollower:
                return follower;
            case kSourceLfo2:
                return lfo2;
            default:
                return nullptr;
        }
    }
};

// One modulated setting.
struct ModTarget {
    int source = kSourceNone;
    double strength = 0.0;
    std::vector<double> values;    // modulated value of every sample of the block
    double displayPosition = 0.0;  // shown by the motor knob
};

// The nine targets in the order the engine keeps them.
enum ModTargetIndex : int {
    kTargetCutoff = 0,
    kTargetDrive,
    kTargetOutput,
    kTargetChorusWet,
    kTargetChorusDelay,
    kTargetPhaserWet,
    kTargetPhaserFreq1,
    kTargetPhaserFreq2,
    kTargetPhaserFreq3,
    kNumModTargets
};

// What each target is called and which parameters steer it.
struct ModTargetInfo {
    const char* name;
    int sourceParam;
    int strengthParam;
    int defaultSource;
    double defaultStrength;
};

inline constexpr ModTargetInfo kModTargetInfo[kNumModTargets] = {
    {"cutoff filter", kCutoffSource, kCutoffStrength, kSourceNone, 0.0},
    {"drive", kDriveSource, kDriveStrength, kSourceNone, 0.0},
    {"output", kOutputSource, kOutputStrength, kSourceNone, 0.0},
    {"chorus wet", kChorusWetSource, kChorusWetStrength, kSourceNone, 0.0},
    {"chorus delay", kChorusDelaySource, kChorusDelayStrength, kSourceNone, 0.0},
    {"phaser wet", kPhaserWetSource, kPhaserWetStrength, kSourceNone, 0.0},
    {"phaser frequency 1", kPhaserFreq1Source, kPhaserFreq1Strength, kSourceLfo2, 1.0},
    {"phaser frequency 2", kPhaserFreq2Source, kPhaserFreq2Strength, kSourceLfo2, 1.0},
    {"phaser frequency 3", kPhaserFreq3Source, kPhaserFreq3Strength, kSourceLfo2, 1.0},
};

// Linear law: the strength is a fraction of the whole range low..high.
// Fills target.values[0..n) and the display position; returns the values.
// target.values must hold at least n doubles.
const double* RenderModulation(ModTarget& target, double low, double high, double base,
                               const BlockSources& sources, int n);

// Shaped law: the strength is a fraction of the knob travel of a parameter
// whose value is low + (high - low) * position^exponent.
const double* RenderShapedModulation(ModTarget& target, double low, double high, double base,
                                     const BlockSources& sources, int n, double exponent);

// RenderShapedModulation with the exponent 1.5, p^1.5 taken as p * sqrt(p)
// (within two rounding steps of pow) for a block at a time in lanes: for a
// setting whose last bits feed no resonance, such as the chorus delay.
const double* RenderShapedModulation15(ModTarget& target, double low, double high, double base,
                                       const BlockSources& sources, int n);

// RenderShapedModulation a frame at a time, for loops that work out the
// values in the shadow of a recurrence: Frame(i) for every i in 0..n in
// order, then Finish(n). The same values, bit for bit.
class ShapedModulation {
  public:
    ShapedModulation(ModTarget& target, double lowest, double highest, double setting,
                     const BlockSources& sources, double power)
        : t(target),
          s(sources.Select(target.source)),
          low(lowest),
          range(highest - lowest),
          base(setting),
          exponent(power),
          b(s != nullptr ? std::pow((setting - lowest) / range, 1.0 / power) : 0.0) {}

    double Frame(int i) {
        double v = base;
        if (s != nullptr) {
            double p = b + t.strength * s[i];
            if (p <= 0.0) {
                p = 0.0;
            } else if (p >= 1.0) {
                p = 1.0;
            }
            // A source that holds still (a sustaining envelope, a follower
            // at either end of its range) repeats its power: reuse it.
            if (p != lastP) {
                lastP = p;
                lastV = low + range * std::pow(p, exponent);
            }
            v = lastV;
        }
        t.values[static_cast<size_t>(i)] = v;
        return v;
    }

    // The display position after a block of n frames; returns the values.
    const double* Finish(int n) {
        if (n > 0)
            t.displayPosition =
                std::pow((t.values[static_cast<size_t>(n - 1)] - low) / range, 1.0 / exponent);
        return t.values.data();
    }

  private:
    ModTarget& t;
    const double* s;
    double low;
    double range;
    double base;
    double exponent;
    double b;
    double lastP = -1.0;  // no p is below 0, so the first frame works its value out
    double lastV = 0.0;
};

}  // namespace quorvex
