// The multi-effect's detector recurrences a frame at a time: the follower's
// level, the gate and the envelope it triggers.
#pragma once

#include "dsp/AdsrEnvelope.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/ThresholdGate.h"

namespace quorvex {

// Works on copies of the follower and the gate, so that their states stay in
// registers for the block and no store to the block arrays stands between
// one frame and the next; Store hands them back. The envelope is the
// engine's own, as its trigger and release are calls.
struct Detector {
    EnvelopeFollower follower;
    ThresholdGate gate;
    AdsrEnvelope& envelope;
    const double* input;  // what the follower and the gate hear, per frame
    double* levels;       // the follower's level in 0..1, per frame
    double* envelopeValues;
    double floorLevel;
    double span;

    void Frame(int i) {
        const double d = input[i];
        const double e = follower.Process(d);
        double level = (e - floorLevel) / span;
        if (!(level > 0.0)) {
            level = 0.0;  // also when the floor meets the ceiling (NaN)
        } else if (level > 1.0) {
            level = 1.0;
        }
        levels[i] = level;
        const bool wasOpen = gate.IsOpen();
        const bool open = gate.Process(d);
        if (wasOpen && !open) envelope.Release();
        if (!wasOpen && open) envelope.Trigger(1.0);
        envelopeValues[i] = envelope.Process();
    }

    void Store(EnvelopeFollower& f, ThresholdGate& g) const {
        f = follower;
        g = gate;
    }
};

}  // namespace quorvex
