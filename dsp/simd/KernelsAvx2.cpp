// The block kernels for processors with AVX2 and FMA: vectors of four
// frames, and fused multiply-adds wherever the compiler finds a product and a
// sum (the sections' recurrences included). Everything defined below the
// target pragma is compiled for AVX2/FMA and reached only through
// KernelsFor(SimdLevel::Avx2), which asks the processor first; the headers
// above it keep the baseline instruction set for their own copies.
#include "dsp/Simd.h"

#if QUORVEX_HAVE_AVX2_KERNELS

#include <immintrin.h>

#include "dsp/Chorus.h"
#include "dsp/Drive.h"
#include "dsp/Phaser.h"
#include "dsp/SimdExp.h"
#include "dsp/simd/BlockKernels.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC target("avx2,fma")
#endif

#include "dsp/simd/ChorusBlock.inc"
#include "dsp/simd/DriveBlock.inc"
#include "dsp/simd/OpsAvx2.inc"
#include "dsp/simd/PhaserBlock.inc"

namespace quorvex {

extern const BlockKernels kAvx2Kernels;
const BlockKernels kAvx2Kernels = {
    SimdLevel::Avx2,
    PhaserBlock<Avx2Ops>::Process,
    PhaserBlock<Avx2Ops>::ProcessModulated,
    ChorusBlock<Avx2Ops>::Process,
    ChorusBlock<Avx2Ops>::ProcessModulated,
    DriveBlock<Avx2Ops>::Process,
    DriveBlock<Avx2Ops>::ProcessModulated,
};

}  // namespace quorvex

#if defined(__clang__)
#pragma clang attribute pop
#endif

#endif
