/*
 * Turns a modulation target's selected source into one value per frame of a block, written into
 * the target's own value buffer and returned. The plain form sets base plus the source times (high
 * - low) times the target's strength, clamped to low..high. The shaped forms do the same in a 0..1
 * position that is raised to an exponent before being scaled to the range. With no source
 * selected, every frame holds base. Each form stores where its last frame lies in displayPosition,
 * and the SSE2 paths give the same results as the scalar loops after them.
 */
#include "products/quorvex/Modulation.h"

#include <cmath>

#include "dsp/Simd.h"

namespace quorvex {

const double* RenderModulation(ModTarget& target, double low, double high, double base,
                               const BlockSources& sources, int n) {
    double* values = target.values.data();
    if (n <= 0) return values;  // nothing to render; keep the last display position
    const double* s = sources.Select(target.source);
    if (s != nullptr) {
        // Example: low 20, high 200 and strength 0.5 give a depth of 90, so base 100 with a source
        // value of 0.5 gives 145, and a source value of 2 gives 280, which is clamped to 200.
        const double depth = (high - low) * target.strength;
        int i = 0;
#if QUORVEX_HAVE_SSE2
        // Two frames at a time; min then max give the limits of the loop
        // below for every finite value.
        for (; i + 2 <= n; i += 2) {
            const __m128d v =
                _mm_add_pd(_mm_set1_pd(base), _mm_mul_pd(_mm_set1_pd(depth), _mm_loadu_pd(s + i)));
            _mm_storeu_pd(values + i,
                          _mm_max_pd(_mm_min_pd(v, _mm_set1_pd(high)), _mm_set1_pd(low)));
        }
#endif
        for (; i < n; ++i) {
            double v = base + depth * s[i];
            if (v >= high) {
                v = high;
            } else if (v <= low) {
                v = low;
            }
            values[i] = v;
        }
    } else {
        for (int i = 0; i < n; ++i) values[i] = base;
    }
    target.displayPosition = (values[n - 1] - low) / (high - low);
    return values;
}

const double* RenderShapedModulation(ModTarget& target, double low, double high, double base,
                                     const BlockSources& sources, int n, double exponent) {
    // The same per-frame stepping that CutoffPipe runs inside its pipe, done here as a plain loop
    // over the block.
    ShapedModulation shaped(target, low, high, base, sources, exponent);
    for (int i = 0; i < n; ++i) shaped.Frame(i);
    return shaped.Finish(n);
}

const double* RenderShapedModulation15(ModTarget& target, double low, double high, double base,
                                       const BlockSources& sources, int n) {
    constexpr double kExponent = 1.5;
    double* values = target.values.data();
    if (n <= 0) return values;
    const double* s = sources.Select(target.source);
    if (s == nullptr) {
        for (int i = 0; i < n; ++i) values[i] = base;
    } else {
        const double range = high - low;
        // b is base taken back into the shaped space, as base's position to the power 1/1.5.
        // Example: low 0, high 100, base 51.2 gives 0.512^(2/3) = 0.64. A source value of 0.2 at
        // strength 0.5 then gives p 0.74 and a value of 0.74 * sqrt(0.74) * 100, about 63.7.
        const double b = std::pow((base - low) / range, 1.0 / kExponent);
        const double strength = target.strength;
        int i = 0;
#if QUORVEX_HAVE_SSE2
        const __m128d zero = _mm_setzero_pd();
        const __m128d one = _mm_set1_pd(1.0);
        for (; i + 2 <= n; i += 2) {
            __m128d p =
                _mm_add_pd(_mm_set1_pd(b), _mm_mul_pd(_mm_set1_pd(strength), _mm_loadu_pd(s + i)));
            // As the clamp below for every finite p: ties keep the limit.
            p = _mm_max_pd(_mm_min_pd(p, one), zero);
            // p * sqrt(p) is p to the power 1.5, with no call to pow.
            const __m128d shaped = _mm_mul_pd(p, _mm_sqrt_pd(p));
            _mm_storeu_pd(values + i,
                          _mm_add_pd(_mm_set1_pd(low), _mm_mul_pd(_mm_set1_pd(range), shaped)));
        }
#endif
        for (; i < n; ++i) {
            double p = b + strength * s[i];
            if (p <= 0.0) {
                p = 0.0;
            } else if (p >= 1.0) {
                p = 1.0;
            }
            values[i] = low + range * (p * std::sqrt(p));
        }
    }
    // The last value is mapped back through the inverse exponent, so the display shows the
    // unshaped position.
    target.displayPosition = std::pow((values[n - 1] - low) / (high - low), 1.0 / kExponent);
    return values;
}

}  // namespace quorvex
