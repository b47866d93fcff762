/*
 * Hands out the kernel table for a level, or null for levels the build or processor cannot run.
 */
#include "dsp/simd/BlockKernels.h"

#include "dsp/Simd.h"

namespace quorvex {

#if QUORVEX_HAVE_SSE2
extern const BlockKernels kSse2Kernels;
#endif
#if QUORVEX_HAVE_AVX2_KERNELS
extern const BlockKernels kAvx2Kernels;
#endif

const BlockKernels* KernelsFor(SimdLevel level) {
    // A level above the best comes back lowered and fails here; Scalar passes and reaches default.
    if (AvailableSimdLevel(level) != level) return nullptr;
    switch (level) {
#if QUORVEX_HAVE_AVX2_KERNELS
        case SimdLevel::Avx2:
            return &kAvx2Kernels;
#endif
#if QUORVEX_HAVE_SSE2
        case SimdLevel::Sse2:
            return &kSse2Kernels;
#endif
        default:
            return nullptr;
    }
}

}  // namespace quorvex
