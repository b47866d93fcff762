// The block kernels for every x86-64 processor: vectors of two frames.
#include "dsp/Simd.h"

#if QUORVEX_HAVE_SSE2

#include "dsp/Chorus.h"
#include "dsp/Drive.h"
#include "dsp/Phaser.h"
#include "dsp/SimdExp.h"
#include "dsp/simd/BlockKernels.h"

namespace quorvex {

namespace {

// Two-lane versions of the operations the block templates call; Avx2Ops offers the same names over
// four lanes, so one template body serves both widths.
struct Sse2Ops {
    using V = __m128d;
    using VI = __m128i;  // two int32 in the low half
    static constexpr int kWidth = 2;

    static V Set1(double x) { return _mm_set1_pd(x); }
    static V Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    // a[0], b[0], a[1], b[1]
    static void StoreInterleaved(double* p, V a, V b) {
        _mm_storeu_pd(p, _mm_unpacklo_pd(a, b));
        _mm_storeu_pd(p + 2, _mm_unpackhi_pd(a, b));
    }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    // Without a fused multiply-add the product is rounded before the subtraction, so results may
    // differ from the AVX2 kernels in the last bits.
    static V NegMulAdd(V a, V b, V c) { return _mm_sub_pd(c, _mm_mul_pd(a, b)); }
    static V Div(V a, V b) { return _mm_div_pd(a, b); }
    static V Sqrt(V a) { return _mm_sqrt_pd(a); }
    static V CmpLt(V a, V b) { return _mm_cmplt_pd(a, b); }
    static V CmpLe(V a, V b) { return _mm_cmple_pd(a, b); }
    static V Min(V a, V b) { return _mm_min_pd(a, b); }
    static V Max(V a, V b) { return _mm_max_pd(a, b); }
    static V CmpGe(V a, V b) { return _mm_cmpge_pd(a, b); }
    // Comparison masks are all ones or all zeros per lane, so and/andnot/or picks a where the mask
    // is set and b elsewhere, as a blend instruction would.
    static V Select(V mask, V a, V b) {
        return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
    }
    // Truncates toward zero into the low two int32 lanes and zeroes the upper two.
    static VI Trunc(V x) { return _mm_cvttpd_epi32(x); }
    static V ToDouble(VI i) { return _mm_cvtepi32_pd(i); }
    static VI AndI(VI i, int mask) { return _mm_and_si128(i, _mm_set1_epi32(mask)); }
    // Lacking a gather, each index is taken out as a scalar: lane 0 from the low int32, lane 1
    // after a 4-byte shift. _mm_set_pd lists the high lane first.
    static V GatherF(const float* table, VI i) {
        return _mm_set_pd(table[_mm_cvtsi128_si32(_mm_srli_si128(i, 4))],
                          table[_mm_cvtsi128_si32(i)]);
    }
    // Moves 64 bits, just the two int32 lanes, so p needs only two ints.
    static VI LoadI(const int* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
    static void StoreI(int* p, VI v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
    static VI SetI(int x) { return _mm_set1_epi32(x); }
    static VI AddI(VI a, VI b) { return _mm_add_epi32(a, b); }
    static VI SubI(VI a, VI b) { return _mm_sub_epi32(a, b); }
    static VI AndIV(VI a, VI b) { return _mm_and_si128(a, b); }
    static VI LessThanI(VI a, VI b) { return _mm_cmplt_epi32(a, b); }
    static V Abs(V a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
    static V CmpEq(V a, V b) { return _mm_cmpeq_pd(a, b); }
    static V Or(V a, V b) { return _mm_or_pd(a, b); }
    static bool Any(V mask) { return _mm_movemask_pd(mask) != 0; }
    // The columns of the rows r[0..1] as rows.
    static QUORVEX_INLINE void Transpose(V r[2]) {
        const V t = _mm_unpacklo_pd(r[0], r[1]);
        r[1] = _mm_unpackhi_pd(r[0], r[1]);
        r[0] = t;
    }
    static int FirstI(VI i) { return _mm_cvtsi128_si32(i); }
    // Both lanes equal.
    static bool AllSameI(VI i) {
        // Only the low two mask bits belong to live lanes; the upper lanes take no part.
        return (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(i, _mm_shuffle_epi32(i, 0)))) &
                3) == 3;
    }
    // Lanes first, first + 1.
    static bool ConsecutiveI(VI i) {
        // Subtracting 0 and 1 makes consecutive lanes equal: indices 7, 8 become 7, 7.
        return AllSameI(_mm_sub_epi32(i, _mm_setr_epi32(0, 1, 0, 0)));
    }
    static V GatherD(const double* table, VI i) {
        return _mm_set_pd(table[_mm_cvtsi128_si32(_mm_srli_si128(i, 4))],
                          table[_mm_cvtsi128_si32(i)]);
    }
    static QUORVEX_INLINE V Exp(V x) { return ExpLanes(x); }
    static QUORVEX_INLINE V ExpInRange(V x) { return ExpLanesInRange(x); }
};

}  // namespace

}  // namespace quorvex

#include "dsp/simd/ChorusBlock.inc"
#include "dsp/simd/PhaserBlock.inc"

namespace quorvex {

namespace {

// In two lanes the drive's vectorised curve (every piece worked out for
// every frame) costs more than the branches of the per-sample curve save, so
// the SSE2 table keeps the drive's per-sample path.
void DriveFrames(Drive& d, double* left, double* right, int n, EnvelopeFollower* meter) {
    // The meter, when given, hears the sum of both channels after the drive.
    for (int i = 0; i < n; ++i) {
        d.Process(left[i], right[i]);
        if (meter) meter->Process(left[i] + right[i]);
    }
}

void DriveFramesModulated(Drive& d, double* left, double* right, const double* amounts, int n) {
    for (int i = 0; i < n; ++i) {
        // Setting the amount first shapes frame i by amounts[i].
        d.SetDrive(amounts[i]);
        d.Process(left[i], right[i]);
    }
}

}  // namespace

// The extern declaration gives this namespace-scope const external linkage, which KernelsFor in
// another file needs in order to reach it.
extern const BlockKernels kSse2Kernels;
// Phaser and chorus get the vector templates; the drive entries point at the per-sample loops
// above.
const BlockKernels kSse2Kernels = {
    SimdLevel::Sse2,
    PhaserBlock<Sse2Ops>::Process,
    PhaserBlock<Sse2Ops>::ProcessModulated,
    ChorusBlock<Sse2Ops>::Process,
    ChorusBlock<Sse2Ops>::ProcessModulated,
    DriveFrames,
    DriveFramesModulated,
};

}  // namespace quorvex

#endif
