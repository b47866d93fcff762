/*
 * Builds the kernels with a separate multiply and add, and hands out either set, the AVX2+FMA one
 * only when the processor reports both.
 */
#include <emmintrin.h>

#define FLOOR_ISA sse2
#define FLOOR_ISA_NAME "sse2"
#define FLOOR_MULADD(a, b, c) _mm_add_pd(_mm_mul_pd(a, b), c)
#include "bench/floor/RecurrenceKernels.h"

namespace qbench::floors {

namespace fma {
extern const Kernels kKernels;
}

const Kernels& Sse2Kernels() {
    return sse2::kKernels;
}

const Kernels* FmaKernels() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return nullptr;
    return &fma::kKernels;
}

}  // namespace qbench::floors
