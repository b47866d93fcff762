#pragma once

#include <cmath>

#include "dsp/Conversions.h"
#include "dsp/Simd.h"

namespace quorvex {

// Peak follower with separate attack and release time constants.
class EnvelopeFollower {
  public:
    // A time of 0 makes that side jump (coefficient 0) and keeps the stored time.
    void SetAttack(double ms) {
        if (ms == 0.0) {
            attackCoef = 0.0;
        } else {
            attackMs = ms;
            attackCoef = TimeConstantCoef(ms, sampleRate);
        }
    }
    void SetRelease(double ms) {
        if (ms == 0.0) {
            releaseCoef = 0.0;
        } else {
            releaseMs = ms;
            releaseCoef = TimeConstantCoef(ms, sampleRate);
        }
    }
    void SetSampleRate(double sr) {
        envelope = 0.0;
        sampleRate = sr;
        attackCoef = attackMs == 0.0 ? 0.0 : TimeConstantCoef(attackMs, sampleRate);
        releaseCoef = releaseMs == 0.0 ? 0.0 : TimeConstantCoef(releaseMs, sampleRate);
    }

    double Process(double x) {
        const double a = std::abs(x);
        envelope = a + (envelope - a) * Coefficient(a);
        return envelope;
    }

    double Envelope() const { return envelope; }
    double AttackCoef() const { return attackCoef; }
    double ReleaseCoef() const { return releaseCoef; }

  private:
    // attackCoef when a > envelope, else releaseCoef, picked without a
    // branch where SIMD lanes allow: the rises and falls of audio are beyond
    // any branch predictor, and a miss would throw away the work of the
    // blocks running alongside.
    double Coefficient(double a) const {
#if QUORVEX_HAVE_SSE2
        const __m128d rising = _mm_cmpgt_sd(_mm_set_sd(a), _mm_set_sd(envelope));
        return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(rising, _mm_set_sd(attackCoef)),
                                       _mm_andnot_pd(rising, _mm_set_sd(releaseCoef))));
#else
        return a > envelope ? attackCoef : releaseCoef;
#endif
    }

    double sampleRate = 44100.0;
    double envelope = 0.0;
    double attackMs = 0.0;
    double releaseMs = 0.0;
    double attackCoef = 0.0;
    double releaseCoef = 0.0;
};

}  // namespace quorvex
