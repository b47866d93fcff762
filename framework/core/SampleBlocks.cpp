/*
 * Converts blocks of samples between float and double, four samples per pass in SSE2 lanes where
 * the build has them. Each function ends with a per-sample loop that finishes the tail, or the
 * whole block without SSE2. WidenGuardedBlock holds each sample to ±ceiling and turns NaN into 0.
 * Guard and GuardLanes give that same result for one sample and for two lanes.
 */
#include "framework/core/SampleBlocks.h"

// SSE2 lanes wherever the target has them; the other builds (32-bit x86
// without SSE2) take the per-sample loops that finish every pass.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define VEXIL_SAMPLES_SSE2 1
#include <emmintrin.h>
#endif

namespace vexil {

namespace {

// With ceiling 1: 0.5 stays, 2.5 gives 1 and -3 gives -1. NaN fails every comparison and falls
// through to 0.
double Guard(double x, double ceiling) {
    return x >= -ceiling && x <= ceiling ? x
           : x > ceiling                 ? ceiling
           : x < -ceiling                ? -ceiling
                                         : 0.0;  // NaN
}

#if VEXIL_SAMPLES_SSE2
// min/max keep the limit when x is NaN; the ordered mask then clears it.
__m128d GuardLanes(__m128d x, __m128d lo, __m128d hi) {
    return _mm_and_pd(_mm_cmpord_pd(x, x), _mm_max_pd(_mm_min_pd(x, hi), lo));
}
#endif

}  // namespace

void WidenBlock(const float* in, double* out, int n) {
    int i = 0;
#if VEXIL_SAMPLES_SSE2
    // With n = 10, the lanes take samples 0–7 and the loop below takes 8 and 9. An n of 0 or less
    // runs neither loop.
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(in + i);
        _mm_storeu_pd(out + i, _mm_cvtps_pd(x));
        // movehl brings the upper two floats down, so the second conversion widens samples 2 and
        // 3.
        _mm_storeu_pd(out + i + 2, _mm_cvtps_pd(_mm_movehl_ps(x, x)));
    }
#endif
    for (; i < n; ++i) out[i] = in[i];
}

void WidenGuardedBlock(const float* in, double* out, int n, double ceiling) {
    int i = 0;
#if VEXIL_SAMPLES_SSE2
    const __m128d hi = _mm_set1_pd(ceiling);
    const __m128d lo = _mm_set1_pd(-ceiling);
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(in + i);
        _mm_storeu_pd(out + i, GuardLanes(_mm_cvtps_pd(x), lo, hi));
        _mm_storeu_pd(out + i + 2, GuardLanes(_mm_cvtps_pd(_mm_movehl_ps(x, x)), lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = Guard(in[i], ceiling);
}

void NarrowBlock(const double* in, float* out, int n) {
    int i = 0;
#if VEXIL_SAMPLES_SSE2
    for (; i + 4 <= n; i += 4) {
        const __m128 a = _mm_cvtpd_ps(_mm_loadu_pd(in + i));
        const __m128 b = _mm_cvtpd_ps(_mm_loadu_pd(in + i + 2));
        // movelh joins the two pairs of converted floats into one four-float store.
        _mm_storeu_ps(out + i, _mm_movelh_ps(a, b));
    }
#endif
    for (; i < n; ++i) out[i] = static_cast<float>(in[i]);
}

void NarrowAddBlock(const double* in, float* out, int n) {
    int i = 0;
#if VEXIL_SAMPLES_SSE2
    for (; i + 4 <= n; i += 4) {
        const __m128 held = _mm_loadu_ps(out + i);
        // The held floats are widened before the add, so the sum is taken in double exactly as in
        // the per-sample loop.
        const __m128 a = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(held), _mm_loadu_pd(in + i)));
        const __m128 b = _mm_cvtpd_ps(
            _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(held, held)), _mm_loadu_pd(in + i + 2)));
        _mm_storeu_ps(out + i, _mm_movelh_ps(a, b));
    }
#endif
    for (; i < n; ++i) out[i] = static_cast<float>(out[i] + in[i]);
}

}  // namespace vexil
