// Body of the floor kernels, compiled once per instruction set: the including
// file defines FLOOR_ISA (a namespace name) and FLOOR_MULADD(a, b, c), the
// product a * b plus c in that instruction set. Everything here lives in that
// namespace, so no inline function compiled for one set can stand in for the
// other at link time.
#include <emmintrin.h>

#include "bench/floor/Recurrences.h"

namespace qbench::floors::FLOOR_ISA {

namespace {

// Every recurrence goes through this, so the two builds differ only in how a product and sum are
// formed.
inline __m128d MulAdd(__m128d a, __m128d b, __m128d c) {
    return FLOOR_MULADD(a, b, c);
}

// Exact zeros become 1e-10, as the filters keep their recursions off denormals.
inline __m128d NonZero(__m128d x) {
    // The compare gives an all-ones lane where x is exactly zero (−0.0 included); the and/andnot
    // pair then picks 1e-10 there and x elsewhere, with no branch.
    const __m128d zero = _mm_cmpeq_pd(x, _mm_setzero_pd());
    return _mm_or_pd(_mm_andnot_pd(zero, x), _mm_and_pd(zero, _mm_set1_pd(1e-10)));
}

// E / (E + 12), E = w (w (w + 3) + 6), with E and E + 12 formed side by side.
inline __m128d Sat(__m128d w) {
    // w²(w + 3) + 6w equals w(w(w + 3) + 6), and the denominator adds 12 to the same sum, so the
    // two MulAdds are independent. Example w = 1: 1·4 + 6 = 10 over 1·4 + 18 = 22, about 0.4545.
    const __m128d w2 = _mm_mul_pd(w, w);
    const __m128d w3 = _mm_add_pd(w, _mm_set1_pd(3.0));
    const __m128d six = _mm_mul_pd(_mm_set1_pd(6.0), w);
    return _mm_div_pd(MulAdd(w2, w3, six), MulAdd(w2, w3, _mm_add_pd(six, _mm_set1_pd(12.0))));
}

// Unaligned: the pointers land on any even offset into a vector.
inline __m128d Load(const double* p) {
    return _mm_loadu_pd(p);
}

// state accumulates g times the saturated input; out, the input plus state, feeds back into the
// next step's w.
struct Allpass {
    __m128d state, out;
    __m128d Step(__m128d x, __m128d g) {
        const __m128d in = NonZero(x);
        const __m128d w = _mm_mul_pd(_mm_add_pd(in, out), _mm_set1_pd(-1.77777778e-05));
        state = MulAdd(g, Sat(w), state);
        out = _mm_add_pd(in, state);
        return out;
    }
};

struct Ladder {
    // st holds the four stage values; sat holds stages 0–2's saturations from the step before;
    // last holds the previous st[3].
    __m128d st[4], sat[3], last, out;
    void Load(const LadderState& s) {
        for (int i = 0; i < 4; ++i) st[i] = floors::FLOOR_ISA::Load(s.stage[i]);
        for (int i = 0; i < 3; ++i) sat[i] = floors::FLOOR_ISA::Load(s.sat[i]);
        last = floors::FLOOR_ISA::Load(s.last);
        out = floors::FLOOR_ISA::Load(s.out);
    }
    void Store(LadderState& s) const {
        for (int i = 0; i < 4; ++i) _mm_storeu_pd(s.stage[i], st[i]);
        for (int i = 0; i < 3; ++i) _mm_storeu_pd(s.sat[i], sat[i]);
        _mm_storeu_pd(s.last, last);
        _mm_storeu_pd(s.out, out);
    }
    // The four bases use the previous step's saturations, so they need nothing from this step;
    // then each stage updates on the saturation of the one just updated, which is the serial
    // chain. u subtracts res4 times the previous output from the input.
    __m128d Step(__m128d x, __m128d tune, __m128d res4) {
        const __m128d scale = _mm_set1_pd(1.0 / 20000.0);
        const __m128d negTune = _mm_sub_pd(_mm_setzero_pd(), tune);
        const __m128d u = MulAdd(_mm_sub_pd(_mm_setzero_pd(), res4), out, NonZero(x));
        const __m128d base0 = MulAdd(negTune, sat[0], st[0]);
        const __m128d base1 = MulAdd(negTune, sat[1], st[1]);
        const __m128d base2 = MulAdd(negTune, sat[2], st[2]);
        const __m128d base3 = MulAdd(negTune, Sat(_mm_mul_pd(st[3], scale)), st[3]);
        st[0] = MulAdd(tune, Sat(_mm_mul_pd(u, scale)), base0);
        sat[0] = Sat(_mm_mul_pd(st[0], scale));
        st[1] = MulAdd(tune, sat[0], base1);
        sat[1] = Sat(_mm_mul_pd(st[1], scale));
        st[2] = MulAdd(tune, sat[1], base2);
        sat[2] = Sat(_mm_mul_pd(st[2], scale));
        st[3] = MulAdd(tune, sat[2], base3);
        // Output averages the last stage's new and previous values.
        out = _mm_mul_pd(_mm_add_pd(st[3], last), _mm_set1_pd(0.5));
        last = st[3];
        return out;
    }
};

void PhaserLoop(PhaserLoopState& s, const double* in, const double* const gains[3], double feedback,
                double* out, int n) {
    Allpass stage[3];
    // Aggregate order: state, then out.
    for (int k = 0; k < 3; ++k) stage[k] = {Load(s.state[k]), Load(s.out[k])};
    __m128d fb = Load(s.feedback);
    const __m128d gain = _mm_set1_pd(feedback);
    for (int i = 0; i < n; ++i) {
        __m128d x = MulAdd(fb, gain, Load(in + 2 * i));
        for (int k = 0; k < 3; ++k) x = stage[k].Step(x, Load(gains[k] + 2 * i));
        // This frame's final output enters the next frame's input, so frames cannot overlap.
        fb = x;
        _mm_storeu_pd(out + 2 * i, x);
    }
    // Written back so the next block continues the recurrence.
    for (int k = 0; k < 3; ++k) {
        _mm_storeu_pd(s.state[k], stage[k].state);
        _mm_storeu_pd(s.out[k], stage[k].out);
    }
    _mm_storeu_pd(s.feedback, fb);
}

void LadderChain(LadderState& s, const double* in, double tune, double res4, double* out, int n) {
    Ladder lp;
    lp.Load(s);
    const __m128d t = _mm_set1_pd(tune);
    const __m128d r = _mm_set1_pd(res4);
    for (int i = 0; i < n; ++i) _mm_storeu_pd(out + 2 * i, lp.Step(Load(in + 2 * i), t, r));
    lp.Store(s);
}

void DriveLoop(DriveLoopState& s, const double* curve, double envelopeCoef, double tune,
               double res4, double* out, int n) {
    Ladder lp;
    lp.Load(s.ladder);
    const __m128d t = _mm_set1_pd(tune);
    const __m128d r = _mm_set1_pd(res4);
    const __m128d coef = _mm_set1_pd(envelopeCoef);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d signBit = _mm_set1_pd(-0.0);
    // Both lanes of env and fb stay equal: they are built only from lane sums, so storing lane 0
    // keeps the whole value.
    __m128d env = _mm_set1_pd(s.envelope);
    __m128d fb = _mm_set1_pd(s.feedback);
    for (int i = 0; i < n; ++i) {
        const __m128d c = Load(curve + 2 * i);
        const __m128d both = _mm_add_pd(c, _mm_shuffle_pd(c, c, 1));  // sL + sR in each lane
        const __m128d sum = MulAdd(half, fb, both);
        env = MulAdd(coef, _mm_sub_pd(env, sum), sum);
        // Clearing the sign bit takes the envelope's magnitude, which scales each channel's curve
        // value.
        const __m128d v = lp.Step(_mm_mul_pd(c, _mm_andnot_pd(signBit, env)), t, r);
        const __m128d total = _mm_add_pd(v, _mm_shuffle_pd(v, v, 1));
        // Limits the channels' summed output to [−1, 1] before it feeds back.
        fb = _mm_min_pd(_mm_max_pd(total, _mm_set1_pd(-1.0)), _mm_set1_pd(1.0));
        _mm_storeu_pd(out + 2 * i, v);
    }
    lp.Store(s.ladder);
    s.envelope = _mm_cvtsd_f64(env);
    s.feedback = _mm_cvtsd_f64(fb);
}

void Colour(ColourState& s, const double* dry, const double* wet, double dryGain, double wetGain,
            double* out, int n) {
    // Dry and wet are independent, so their two steps can overlap within a frame.
    Allpass d{Load(s.state[0]), Load(s.out[0])};
    Allpass w{Load(s.state[1]), Load(s.out[1])};
    const __m128d gd = _mm_set1_pd(dryGain);
    const __m128d gw = _mm_set1_pd(wetGain);
    for (int i = 0; i < n; ++i) {
        _mm_storeu_pd(out + 4 * i, d.Step(Load(dry + 2 * i), gd));
        _mm_storeu_pd(out + 4 * i + 2, w.Step(Load(wet + 2 * i), gw));
    }
    _mm_storeu_pd(s.state[0], d.state);
    _mm_storeu_pd(s.out[0], d.out);
    _mm_storeu_pd(s.state[1], w.state);
    _mm_storeu_pd(s.out[1], w.out);
}

// The loop runs the chains backwards: colouring on the phaser's previous output, the phaser on the
// ladder's previous output, then the ladder on new input, so no step waits on another. The output
// thus lags: out at frame i comes from input frame i − 2.
void Chains(ChainsState& s, const double* in, const double* const gains[3], double feedback,
            double tune, double res4, double dryGain, double wetGain, double* out, int n) {
    Ladder lp;
    lp.Load(s.ladder);
    Allpass stage[3];
    for (int k = 0; k < 3; ++k) stage[k] = {Load(s.phaser.state[k]), Load(s.phaser.out[k])};
    Allpass d{Load(s.colour.state[0]), Load(s.colour.out[0])};
    Allpass w{Load(s.colour.state[1]), Load(s.colour.out[1])};
    __m128d fb = Load(s.phaser.feedback);
    // Carried in state so the two-frame lag continues across blocks.
    __m128d ladderOut = Load(s.ladderOut);
    __m128d phaserOut = Load(s.phaserOut);
    const __m128d t = _mm_set1_pd(tune);
    const __m128d r = _mm_set1_pd(res4);
    const __m128d gain = _mm_set1_pd(feedback);
    const __m128d gd = _mm_set1_pd(dryGain);
    const __m128d gw = _mm_set1_pd(wetGain);
    for (int i = 0; i < n; ++i) {
        // Each chain reads what the one before it left in the previous step.
        _mm_storeu_pd(out + 4 * i, d.Step(phaserOut, gd));
        _mm_storeu_pd(out + 4 * i + 2, w.Step(phaserOut, gw));
        __m128d x = MulAdd(fb, gain, ladderOut);
        for (int k = 0; k < 3; ++k) x = stage[k].Step(x, Load(gains[k] + 2 * i));
        fb = x;
        phaserOut = x;
        ladderOut = lp.Step(Load(in + 2 * i), t, r);
    }
    lp.Store(s.ladder);
    for (int k = 0; k < 3; ++k) {
        _mm_storeu_pd(s.phaser.state[k], stage[k].state);
        _mm_storeu_pd(s.phaser.out[k], stage[k].out);
    }
    _mm_storeu_pd(s.phaser.feedback, fb);
    _mm_storeu_pd(s.colour.state[0], d.state);
    _mm_storeu_pd(s.colour.out[0], d.out);
    _mm_storeu_pd(s.colour.state[1], w.state);
    _mm_storeu_pd(s.colour.out[1], w.out);
    _mm_storeu_pd(s.ladderOut, ladderOut);
    _mm_storeu_pd(s.phaserOut, phaserOut);
}

}  // namespace

// A const at namespace scope has internal linkage unless declared extern; this makes kKernels
// reachable from RecurrencesSse2.cpp's fma declaration.
extern const Kernels kKernels;
// Fields in Kernels' order.
const Kernels kKernels = {FLOOR_ISA_NAME, PhaserLoop, LadderChain, DriveLoop, Colour, Chains};

}  // namespace qbench::floors::FLOOR_ISA
