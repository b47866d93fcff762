/*
 * Chooses the instruction-set level once per process. Detect probes the build flags and the
 * processor, and BestSimdLevel caches its answer. DefaultSimdLevel caches a level that
 * QUORVEX_SIMD may lower but never raise above the best.
 */
#include "dsp/SimdLevel.h"

#include <cstdlib>
#include <cstring>

#include "dsp/Simd.h"

namespace quorvex {

namespace {

SimdLevel Detect() {
#if QUORVEX_HAVE_AVX2_KERNELS
    __builtin_cpu_init();
    // The runtime checks the operating system's support for the wide
    // registers too, not only the processor's.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return SimdLevel::Avx2;
#endif
#if QUORVEX_HAVE_SSE2
    return SimdLevel::Sse2;
#else
    return SimdLevel::Scalar;
#endif
}

SimdLevel FromEnvironment() {
    const char* wanted = std::getenv("QUORVEX_SIMD");
    if (!wanted) return BestSimdLevel();
    if (std::strcmp(wanted, "scalar") == 0) return SimdLevel::Scalar;
    if (std::strcmp(wanted, "sse2") == 0) return AvailableSimdLevel(SimdLevel::Sse2);
    // Any other value, "avx2" included, yields the best level.
    return BestSimdLevel();
}

}  // namespace

SimdLevel BestSimdLevel() {
    static const SimdLevel level = Detect();
    return level;
}

SimdLevel DefaultSimdLevel() {
    static const SimdLevel level = FromEnvironment();
    return level;
}

SimdLevel AvailableSimdLevel(SimdLevel wanted) {
    const SimdLevel best = BestSimdLevel();
    // The enum's values order the levels, so the lower one wins: Avx2 (2) wanted on an Sse2 (1)
    // machine gives Sse2.
    return static_cast<int>(wanted) < static_cast<int>(best) ? wanted : best;
}

const char* SimdLevelName(SimdLevel level) {
    switch (level) {
        case SimdLevel::Avx2:
            return "avx2+fma";
        case SimdLevel::Sse2:
            return "sse2";
        case SimdLevel::Scalar:
            break;
    }
    return "scalar";
}

}  // namespace quorvex
