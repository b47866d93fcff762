// The floors: each recurrence the products specify, alone, with the two
// channels in the two lanes of a register and nothing else around it. Each
// kernel is the serial chain one sample must finish before the next can
// start; signal-independent inputs (gains, curve outputs, stage-1 output)
// come precomputed from arrays, so loads stay off the chain.
#pragma once

namespace qbench::floors {

// Feedback loop of the phaser: stage-1 output plus fed-back chain output
// through the all-pass sections of stages 2 to 4.
struct PhaserLoopState {
    double state[3][2] = {};
    double out[3][2] = {};
    double feedback[2] = {};
};

// The four saturated stages of the ladder with its resonance path.
struct LadderState {
    double stage[4][2] = {};
    double sat[3][2] = {};
    double last[2] = {};
    double out[2] = {};
};

// The drive's loop in feedback mode with its low pass: the smoothed curve
// sum, its magnitude on the curve outputs, the ladders, and the limited sum
// of both channels fed back.
struct DriveLoopState {
    LadderState ladder;
    double envelope = 0.0;
    double feedback = 0.0;
};

// The chorus's colouring: two independent pairs of all-pass sections (dry
// left/right and wet left/right).
struct ColourState {
    double state[2][2] = {};
    double out[2][2] = {};
};

// The multi-effect's three long chains, the ladder feeding the phaser's
// loop feeding the chorus's colouring, a frame of each per step: every chain
// takes the output its predecessor gave one step before.
struct ChainsState {
    LadderState ladder;
    PhaserLoopState phaser;
    ColourState colour;
    double ladderOut[2] = {};
    double phaserOut[2] = {};
};

struct Kernels {
    const char* isa;
    // in: 2n interleaved stage-1 outputs; gains: stages 2..4, each 2n
    // interleaved; out: 2n.
    void (*phaserLoop)(PhaserLoopState& s, const double* in, const double* const gains[3],
                       double feedback, double* out, int n);
    void (*ladder)(LadderState& s, const double* in, double tune, double res4, double* out, int n);
    // curve: 2n interleaved curve outputs.
    void (*driveLoop)(DriveLoopState& s, const double* curve, double envelopeCoef, double tune,
                      double res4, double* out, int n);
    // dry, wet: 2n interleaved each; out: 4n.
    void (*colour)(ColourState& s, const double* dry, const double* wet, double dryGain,
                   double wetGain, double* out, int n);
    // in: 2n interleaved ladder inputs; gains: the phaser's stages 2..4, each
    // 2n interleaved; out: 4n, the colouring's dry and wet pairs.
    void (*chains)(ChainsState& s, const double* in, const double* const gains[3],
                   double feedback, double tune, double res4, double dryGain, double wetGain,
                   double* out, int n);
};

const Kernels& Sse2Kernels();
// Null when the processor lacks AVX2 and FMA.
const Kernels* FmaKernels();

}  // namespace qbench::floors
