#pragma once

// The block paths of the signal-processing blocks, one table per instruction
// set. The blocks pick their table by their SimdLevel; tests pick tables
// directly to hold each one against the straightforward formulas.

#include "dsp/SimdLevel.h"

namespace quorvex {

class Chorus;
class Drive;
class EnvelopeFollower;
class Phaser;

struct BlockKernels {
    SimdLevel level;
    void (*phaserProcess)(Phaser& p, double* left, double* right, int n, EnvelopeFollower* meter);
    void (*phaserProcessModulated)(Phaser& p, double* left, double* right, const double* wet,
                                   const double* m1, const double* m2, const double* m3, int n);
    void (*chorusProcess)(Chorus& c, double* left, double* right, int n, EnvelopeFollower* meter);
    void (*chorusProcessModulated)(Chorus& c, double* left, double* right, const double* wet,
                                   const double* delays, int n);
    void (*driveProcess)(Drive& d, double* left, double* right, int n, EnvelopeFollower* meter);
    void (*driveProcessModulated)(Drive& d, double* left, double* right, const double* amounts,
                                  int n);
};

// The table of a level, or null for Scalar (the blocks' per-sample
// formulas serve it) and for levels this build or processor lacks.
const BlockKernels* KernelsFor(SimdLevel level);

}  // namespace quorvex
