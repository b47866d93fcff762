#include "dsp/OutputStage.h"

#include <initializer_list>

#include "dsp/BezierMap.h"
#include "dsp/BlockOps.h"
#include "dsp/Simd.h"

namespace quorvex {

namespace {

double LimitCurve(double a) {
    if (a >= 2.0) return kLimitCeiling;
    return BezierMap(a, 0.5, kLimitCeiling, 2.0, 0.5, kLimitCeiling, kLimitCeiling);
}

double ClipCurve(double a) {
    if (a >= 8.0) return 4.0;
    return BezierMap(a, 2.0, 4.0, 8.0, 2.0, 4.0, 4.0);
}

#if QUORVEX_HAVE_SSE2
// LimitCurve of |x| with the sign of x, in both lanes, BezierMap's
// operations on its constants; lanes at or past the top get the ceiling.
__m128d LimitLanes(__m128d x) {
    constexpr double x0 = 0.5, x1 = kLimitCeiling, x2 = 2.0;
    constexpr double y0 = 0.5, y1 = kLimitCeiling, y2 = kLimitCeiling;
    const double l = x0 - 2.0 * x1 + x2;
    const double h = 2.0 * (x1 - x0);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d a = _mm_andnot_pd(sign, x);
    const __m128d d = _mm_sub_pd(_mm_set1_pd(x0), a);
    const __m128d root =
        _mm_sqrt_pd(_mm_sub_pd(_mm_set1_pd(h * h), _mm_mul_pd(_mm_set1_pd(4.0 * l), d)));
    const __m128d t = _mm_div_pd(_mm_sub_pd(root, _mm_set1_pd(h)), _mm_set1_pd(2.0 * l));
    const __m128d u = _mm_sub_pd(_mm_set1_pd(1.0), t);
    const __m128d y = _mm_add_pd(
        _mm_add_pd(_mm_mul_pd(_mm_mul_pd(u, u), _mm_set1_pd(y0)),
                   _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(_mm_set1_pd(2.0), t), u), _mm_set1_pd(y1))),
        _mm_mul_pd(_mm_mul_pd(t, t), _mm_set1_pd(y2)));
    const __m128d top = _mm_cmpge_pd(a, _mm_set1_pd(2.0));
    const __m128d curve =
        _mm_or_pd(_mm_andnot_pd(top, y), _mm_and_pd(top, _mm_set1_pd(kLimitCeiling)));
    return _mm_or_pd(curve, _mm_and_pd(sign, x));
}
#endif

}  // namespace

double BrickwallLimit(double* buffer, int n) {
    return BrickwallLimit(buffer, n, PeakMagnitude(buffer, n));
}

double BrickwallLimit(double* buffer, int n, double blockPeak) {
    // Most blocks stay below the knee: their peak settles them.
    if (blockPeak <= 0.5) return 0.0;
    double peak = 0.0;
    int i = 0;
#if QUORVEX_HAVE_SSE2
    // Groups of eight frames: those wholly below the knee are passed over
    // with one test, the others bent in lanes with masks rather than a
    // branch per sample (the peak of the bent samples is the largest
    // magnitude above the knee, NaN never counting).
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d knee = _mm_set1_pd(0.5);
    __m128d peaks = _mm_setzero_pd();
    for (; i + 8 <= n; i += 8) {
        __m128d x[4], over[4];
        for (int k = 0; k < 4; ++k) {
            x[k] = _mm_loadu_pd(buffer + i + 2 * k);
            over[k] = _mm_cmpgt_pd(_mm_andnot_pd(sign, x[k]), knee);
        }
        const __m128d any = _mm_or_pd(_mm_or_pd(over[0], over[1]), _mm_or_pd(over[2], over[3]));
        if (_mm_movemask_pd(any) == 0) continue;
        for (int k = 0; k < 4; ++k) {
            const __m128d a = _mm_and_pd(over[k], _mm_andnot_pd(sign, x[k]));
            peaks = _mm_max_pd(peaks, a);
            const __m128d bent = LimitLanes(x[k]);
            _mm_storeu_pd(buffer + i + 2 * k,
                          _mm_or_pd(_mm_andnot_pd(over[k], x[k]), _mm_and_pd(over[k], bent)));
        }
    }
    const double lane0 = _mm_cvtsd_f64(peaks);
    const double lane1 = _mm_cvtsd_f64(_mm_unpackhi_pd(peaks, peaks));
    peak = lane0 > lane1 ? lane0 : lane1;
#endif
    for (; i < n; ++i) {
        const double x = buffer[i];
        if (x > 0.5) {
            if (x > peak) peak = x;
            buffer[i] = LimitCurve(x);
        } else if (x < -0.5) {
            if (-x > peak) peak = -x;
            buffer[i] = -LimitCurve(-x);
        }
    }
    const double amount = peak - 0.5;
    return amount <= 0.0 ? 0.0 : amount >= 1.0 ? 1.0 : amount;
}

void StageClip(double* left, double* right, int n) {
    if (PeakMagnitude(left, n) <= 2.0 && PeakMagnitude(right, n) <= 2.0) return;
    for (int i = 0; i < n; ++i) {
        for (double* x : {left + i, right + i}) {
            if (*x > 2.0) {
                *x = ClipCurve(*x);
            } else if (*x < -2.0) {
                *x = -ClipCurve(-*x);
            }
        }
    }
}

}  // namespace quorvex
