#pragma once

#include <cmath>

#include "dsp/Simd.h"

namespace quorvex {

// Input samples a host may hand us that no signal path should see: NaN and
// infinity read as silence (one bad sample must not poison filter states for
// good), magnitudes below 1e-30 (-600 dB) as exact zeros so no recursion
// starts on denormals, and finite values beyond +-1e6 (+120 dBFS) are held
// there so that no state can overflow.
inline constexpr double kInputTiny = 1e-30;
inline constexpr double kInputHuge = 1e6;
inline constexpr double kInputFinite = 1.79e308;

inline double CleanInput(double x) {
    const double a = std::fabs(x);
    if (a >= kInputTiny && a <= kInputHuge) return x;
    if (a > kInputHuge && a <= kInputFinite) return x > 0.0 ? kInputHuge : -kInputHuge;
    return 0.0;
}

#if QUORVEX_HAVE_SSE2
// CleanInput in both lanes, with masks instead of branches.
inline __m128d CleanInputLanes(__m128d x) {
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d a = _mm_andnot_pd(sign, x);
    const __m128d keep = _mm_and_pd(_mm_cmpge_pd(a, _mm_set1_pd(kInputTiny)),
                                    _mm_cmple_pd(a, _mm_set1_pd(kInputHuge)));
    const __m128d held = _mm_and_pd(_mm_cmpgt_pd(a, _mm_set1_pd(kInputHuge)),
                                    _mm_cmple_pd(a, _mm_set1_pd(kInputFinite)));
    const __m128d huge = _mm_or_pd(_mm_and_pd(sign, x), _mm_set1_pd(kInputHuge));
    return _mm_or_pd(_mm_and_pd(keep, x), _mm_and_pd(held, huge));
}
#endif

}  // namespace quorvex
