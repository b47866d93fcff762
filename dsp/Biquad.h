#pragma once

#include <cmath>

#include "dsp/Simd.h"

namespace quorvex {

// Second-order section in direct form I; subclasses supply the coefficients.
class Biquad {
  public:
    virtual ~Biquad() = default;
    virtual void ComputeCoefficients() = 0;

    void SetSampleRate(double sr) {
        sampleRate = sr;
        ComputeCoefficients();
        x1 = x2 = y1 = y2 = 0.0;
    }
    void SetFrequency(double hz) {
        if (hz != frequency) {
            frequency = hz;
            ComputeCoefficients();
        }
    }
    // The frequency of `other` (a section of the same kind), taking its
    // coefficients as they are when both share sample rate and q: the two
    // sections of a stereo pair swept together work them out once, not
    // twice.
    void SetFrequencyLike(const Biquad& other) {
        if (other.sampleRate != sampleRate || other.q != q) {
            SetFrequency(other.frequency);
            return;
        }
        frequency = other.frequency;
        a0 = other.a0;
        a1 = other.a1;
        a2 = other.a2;
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
    }
    void SetQ(double value) {
        q = value;
        ComputeCoefficients();
    }

    double Process(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // Replacing tiny outputs by a positive constant keeps the recursion
        // away from denormals; the offset is part of the output.
        if (y > -1e-10 && y < 1e-10) y = 1e-10;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    double Frequency() const { return frequency; }
    double Q() const { return q; }
    double A0() const { return a0; }
    double A1() const { return a1; }
    double A2() const { return a2; }
    double B0() const { return b0; }
    double B1() const { return b1; }
    double B2() const { return b2; }

  protected:
    friend struct BiquadPairLanes;

    double sampleRate = 44100.0;
    double frequency = 1.0;
    double q = 1.0 / std::sqrt(2.0);
    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
};

#if QUORVEX_HAVE_SSE2
// Two sections (a in lane 0, b in lane 1) held in registers for the length
// of a block: Process's operations in both lanes, so its results, with the
// coefficients of each frame handed in.
struct BiquadPairLanes {
    __m128d x1, x2, y1, y2;

    // The coefficients of a and b, a lane each.
    struct Coefficients {
        __m128d b0, b1, b2, a1, a2;
        static Coefficients Of(const Biquad& a, const Biquad& b) {
            return {_mm_set_pd(b.b0, a.b0), _mm_set_pd(b.b1, a.b1), _mm_set_pd(b.b2, a.b2),
                    _mm_set_pd(b.a1, a.a1), _mm_set_pd(b.a2, a.a2)};
        }
    };

    void Load(const Biquad& a, const Biquad& b) {
        x1 = _mm_set_pd(b.x1, a.x1);
        x2 = _mm_set_pd(b.x2, a.x2);
        y1 = _mm_set_pd(b.y1, a.y1);
        y2 = _mm_set_pd(b.y2, a.y2);
    }
    void Store(Biquad& a, Biquad& b) const {
        _mm_storel_pd(&a.x1, x1);
        _mm_storeh_pd(&b.x1, x1);
        _mm_storel_pd(&a.x2, x2);
        _mm_storeh_pd(&b.x2, x2);
        _mm_storel_pd(&a.y1, y1);
        _mm_storeh_pd(&b.y1, y1);
        _mm_storel_pd(&a.y2, y2);
        _mm_storeh_pd(&b.y2, y2);
    }
    QUORVEX_INLINE __m128d Step(__m128d x, const Coefficients& c) {
        __m128d y = _mm_add_pd(_mm_mul_pd(c.b0, x), _mm_mul_pd(c.b1, x1));
        y = _mm_add_pd(y, _mm_mul_pd(c.b2, x2));
        y = _mm_sub_pd(y, _mm_mul_pd(c.a1, y1));
        y = _mm_sub_pd(y, _mm_mul_pd(c.a2, y2));
        // (y > -1e-10 && y < 1e-10) ? 1e-10 : y, NaN passing through.
        const __m128d tiny =
            _mm_and_pd(_mm_cmpgt_pd(y, _mm_set1_pd(-1e-10)), _mm_cmplt_pd(y, _mm_set1_pd(1e-10)));
        y = _mm_or_pd(_mm_andnot_pd(tiny, y), _mm_and_pd(tiny, _mm_set1_pd(1e-10)));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
#endif

// Bilinear-transform high pass (the usual audio-EQ formulas).
class BiquadHighPass final : public Biquad {
  public:
    BiquadHighPass() { BiquadHighPass::ComputeCoefficients(); }
    void ComputeCoefficients() override;
};

}  // namespace quorvex
