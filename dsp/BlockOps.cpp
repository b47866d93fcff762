/*
 * Block-wide guards for the signal path: clamping to a ceiling with NaN set to zero, a finiteness
 * test over two channels, in-place gain, the absolute peak of one buffer, and a one-pass survey of
 * stereo peaks and finiteness. Each routine runs its main loop over two-double SSE2 lanes when
 * QUORVEX_HAVE_SSE2 is set, then carries the index i on into a scalar loop for the remaining
 * samples, or for all of them when SSE2 is off. The scalar loops treat NaN and infinity the way
 * the lanes do, so where the split falls does not change a result.
 */
#include "dsp/BlockOps.h"

#include <cfloat>

#include "dsp/Simd.h"

namespace quorvex {

// With ceiling 1.0, 1.5 becomes 1.0, -3.0 becomes -1.0, +infinity becomes 1.0 and NaN becomes 0,
// in the lanes and in the scalar loop alike; the lanes take two samples at a time and the scalar
// loop takes the odd last one.
void GuardBlock(const double* in, double* out, int n, double ceiling) {
    int i = 0;
#if QUORVEX_HAVE_SSE2
    const __m128d hi = _mm_set1_pd(ceiling);
    const __m128d lo = _mm_set1_pd(-ceiling);
    for (; i + 2 <= n; i += 2) {
        const __m128d x = _mm_loadu_pd(in + i);
        // min/max keep the limit when x is NaN; the ordered mask then clears it.
        const __m128d held = _mm_max_pd(_mm_min_pd(x, hi), lo);
        _mm_storeu_pd(out + i, _mm_and_pd(_mm_cmpord_pd(x, x), held));
    }
#endif
    for (; i < n; ++i) {
        const double x = in[i];
        // A NaN fails all three comparisons and falls through to 0.0, matching the mask in the
        // lane loop; infinities compare like any large value and are held to plus or minus
        // ceiling.
        out[i] = x >= -ceiling && x <= ceiling ? x
                 : x > ceiling                 ? ceiling
                 : x < -ceiling                ? -ceiling
                                               : 0.0;  // NaN
    }
}

// The lanes keep two partial sums and the scalar loop extends their total; one NaN product
// survives every later add, so probe == 0.0 fails. For n <= 0 nothing is added and the result is
// true.
bool AllFinite(const double* left, const double* right, int n) {
    // x * 0 is 0 for every finite x and NaN otherwise.
    double probe = 0.0;
    int i = 0;
#if QUORVEX_HAVE_SSE2
    __m128d acc = _mm_setzero_pd();
    const __m128d zero = _mm_setzero_pd();
    for (; i + 2 <= n; i += 2) {
        acc = _mm_add_pd(acc, _mm_mul_pd(_mm_loadu_pd(left + i), zero));
        acc = _mm_add_pd(acc, _mm_mul_pd(_mm_loadu_pd(right + i), zero));
    }
    // Adds the high lane onto the low one, so probe starts the scalar loop with the sum of both
    // lanes.
    probe = _mm_cvtsd_f64(_mm_add_pd(acc, _mm_unpackhi_pd(acc, acc)));
#endif
    for (; i < n; ++i) probe += left[i] * 0.0 + right[i] * 0.0;
    return probe == 0.0;
}

// Lanes and scalar loop form the same per-sample product, so the result does not depend on where
// the pair loop stops.
void ScaleBlock(double* buffer, int n, double gain) {
    int i = 0;
#if QUORVEX_HAVE_SSE2
    const __m128d g = _mm_set1_pd(gain);
    for (; i + 2 <= n; i += 2) _mm_storeu_pd(buffer + i, _mm_mul_pd(_mm_loadu_pd(buffer + i), g));
#endif
    for (; i < n; ++i) buffer[i] *= gain;
}

// Clearing the sign bit with andnot against -0.0 gives each magnitude. Work splits three ways:
// eight samples per pass into four accumulators, then pairs into the merged one, then at most one
// scalar sample, so n = 11 splits 8, 2, 1. Every accumulator starting at 0 gives 0 for n <= 0.
double PeakMagnitude(const double* buffer, int n) {
    double peak = 0.0;
    int i = 0;
#if QUORVEX_HAVE_SSE2
    const __m128d sign = _mm_set1_pd(-0.0);
    // Four running maxima, so that no maximum waits on the one before it;
    // max keeps the running value when the sample is NaN, so none is ever
    // NaN and the order of the maxima cannot change the result.
    __m128d acc = _mm_setzero_pd();
    __m128d acc1 = acc, acc2 = acc, acc3 = acc;
    for (; i + 8 <= n; i += 8) {
        acc = _mm_max_pd(_mm_andnot_pd(sign, _mm_loadu_pd(buffer + i)), acc);
        acc1 = _mm_max_pd(_mm_andnot_pd(sign, _mm_loadu_pd(buffer + i + 2)), acc1);
        acc2 = _mm_max_pd(_mm_andnot_pd(sign, _mm_loadu_pd(buffer + i + 4)), acc2);
        acc3 = _mm_max_pd(_mm_andnot_pd(sign, _mm_loadu_pd(buffer + i + 6)), acc3);
    }
    // Merging before the pair loop lets it continue from the common maximum of all four.
    acc = _mm_max_pd(_mm_max_pd(acc, acc1), _mm_max_pd(acc2, acc3));
    for (; i + 2 <= n; i += 2) acc = _mm_max_pd(_mm_andnot_pd(sign, _mm_loadu_pd(buffer + i)), acc);
    const double lane0 = _mm_cvtsd_f64(acc);
    const double lane1 = _mm_cvtsd_f64(_mm_unpackhi_pd(acc, acc));
    // Neither lane can be NaN here, so a plain comparison picks the larger.
    peak = lane0 > lane1 ? lane0 : lane1;
#endif
    for (; i < n; ++i) {
        // A NaN sample fails the < test, stays NaN and then fails a > peak, so it is skipped just
        // as max_pd skips it in the lanes.
        const double a = buffer[i] < 0.0 ? -buffer[i] : buffer[i];
        if (a > peak) peak = a;
    }
    return peak;
}

// One pass gives PeakMagnitude of each channel and AllFinite of both: four frames per pass with
// two accumulators per channel, then a pair, then at most one scalar frame (n = 7 splits 4, 2, 1).
// NaN is tracked on its own because max drops it from the peaks, while an infinity shows up as a
// peak above DBL_MAX.
StereoSurvey SurveyBlock(const double* left, const double* right, int n) {
    double peakLeft = 0.0, peakRight = 0.0;
    bool unordered = false;
    int i = 0;
#if QUORVEX_HAVE_SSE2
    // Running maxima as in PeakMagnitude, two per channel; a NaN in either
    // channel shows in the unordered mask, an infinity in the peak.
    const __m128d sign = _mm_set1_pd(-0.0);
    __m128d left0 = _mm_setzero_pd(), left1 = left0, right0 = left0, right1 = left0;
    __m128d nan = left0;
    for (; i + 4 <= n; i += 4) {
        const __m128d a0 = _mm_loadu_pd(left + i), a1 = _mm_loadu_pd(left + i + 2);
        const __m128d b0 = _mm_loadu_pd(right + i), b1 = _mm_loadu_pd(right + i + 2);
        left0 = _mm_max_pd(_mm_andnot_pd(sign, a0), left0);
        left1 = _mm_max_pd(_mm_andnot_pd(sign, a1), left1);
        right0 = _mm_max_pd(_mm_andnot_pd(sign, b0), right0);
        right1 = _mm_max_pd(_mm_andnot_pd(sign, b1), right1);
        // cmpunord of a against b marks a lane when either channel's sample there is NaN, so one
        // compare covers both channels.
        nan = _mm_or_pd(nan, _mm_or_pd(_mm_cmpunord_pd(a0, b0), _mm_cmpunord_pd(a1, b1)));
    }
    for (; i + 2 <= n; i += 2) {
        const __m128d a = _mm_loadu_pd(left + i), b = _mm_loadu_pd(right + i);
        left0 = _mm_max_pd(_mm_andnot_pd(sign, a), left0);
        right0 = _mm_max_pd(_mm_andnot_pd(sign, b), right0);
        nan = _mm_or_pd(nan, _mm_cmpunord_pd(a, b));
    }
    left0 = _mm_max_pd(left0, left1);
    right0 = _mm_max_pd(right0, right1);
    const double l0 = _mm_cvtsd_f64(left0), l1 = _mm_cvtsd_f64(_mm_unpackhi_pd(left0, left0));
    const double r0 = _mm_cvtsd_f64(right0), r1 = _mm_cvtsd_f64(_mm_unpackhi_pd(right0, right0));
    peakLeft = l0 > l1 ? l0 : l1;
    peakRight = r0 > r1 ? r0 : r1;
    // movemask gathers the sign bits, which are set in every lane the unordered compares marked.
    unordered = _mm_movemask_pd(nan) != 0;
#endif
    for (; i < n; ++i) {
        const double a = left[i] < 0.0 ? -left[i] : left[i];
        const double b = right[i] < 0.0 ? -right[i] : right[i];
        if (a > peakLeft) peakLeft = a;
        if (b > peakRight) peakRight = b;
        // x == x is false only for NaN, and taking the magnitude keeps a NaN, so this matches the
        // lane mask.
        unordered |= !(a == a && b == b);
    }
    StereoSurvey survey;
    survey.peakLeft = peakLeft;
    survey.peakRight = peakRight;
    // An infinite sample makes its channel's peak +infinity, which fails the DBL_MAX test even
    // when no NaN was seen.
    survey.finite = !unordered && peakLeft <= DBL_MAX && peakRight <= DBL_MAX;
    return survey;
}

}  // namespace quorvex
