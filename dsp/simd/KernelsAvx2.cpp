// The block kernels for processors with AVX2 and FMA: vectors of four
// frames, and fused multiply-adds wherever the compiler finds a product and a
// sum (the sections' recurrences included). Everything defined below the
// target pragma is compiled for AVX2/FMA and reached only through
// KernelsFor(SimdLevel::Avx2), which asks the processor first; the headers
// above it keep the baseline instruction set for their own copies.
#include "dsp/Simd.h"

#if QUORVEX_HAVE_AVX2_KERNELS

#include <immintrin.h>

#include "dsp/Chorus.h"
#include "dsp/Drive.h"
#include "dsp/Phaser.h"
#include "dsp/SimdExp.h"
#include "dsp/simd/BlockKernels.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC target("avx2,fma")
#endif

namespace quorvex {

namespace {

struct Avx2Ops {
    using V = __m256d;
    using VI = __m128i;  // four int32
    static constexpr int kWidth = 4;

    static V Set1(double x) { return _mm256_set1_pd(x); }
    static V Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    // a[0], b[0], a[1], b[1], ..., a[3], b[3]
    static void StoreInterleaved(double* p, V a, V b) {
        const V lo = _mm256_unpacklo_pd(a, b);  // a0 b0 a2 b2
        const V hi = _mm256_unpackhi_pd(a, b);  // a1 b1 a3 b3
        _mm256_storeu_pd(p, _mm256_permute2f128_pd(lo, hi, 0x20));
        _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
    }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V NegMulAdd(V a, V b, V c) { return _mm256_fnmadd_pd(a, b, c); }
    static V Div(V a, V b) { return _mm256_div_pd(a, b); }
    static V Sqrt(V a) { return _mm256_sqrt_pd(a); }
    static V CmpLt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static V CmpLe(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static V Min(V a, V b) { return _mm256_min_pd(a, b); }
    static V Max(V a, V b) { return _mm256_max_pd(a, b); }
    static V CmpGe(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    static V Select(V mask, V a, V b) { return _mm256_blendv_pd(b, a, mask); }
    static VI Trunc(V x) { return _mm256_cvttpd_epi32(x); }
    static V ToDouble(VI i) { return _mm256_cvtepi32_pd(i); }
    static VI AndI(VI i, int mask) { return _mm_and_si128(i, _mm_set1_epi32(mask)); }
    static V GatherF(const float* table, VI i) {
        // The masked forms start from zeros; the plain ones from an undefined
        // register, which the compiler warns about.
        const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
        return _mm256_cvtps_pd(_mm_mask_i32gather_ps(_mm_setzero_ps(), table, i, all, 4));
    }

    // ExpLanes's method in four lanes: exp(x) = 2^m 2^(j/64) e^r with a
    // table entry and a short series.
    static VI LoadI(const int* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void StoreI(int* p, VI v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static VI SetI(int x) { return _mm_set1_epi32(x); }
    static VI AddI(VI a, VI b) { return _mm_add_epi32(a, b); }
    static VI SubI(VI a, VI b) { return _mm_sub_epi32(a, b); }
    static VI AndIV(VI a, VI b) { return _mm_and_si128(a, b); }
    static VI LessThanI(VI a, VI b) { return _mm_cmplt_epi32(a, b); }
    static V Abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
    static V CmpEq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static V Or(V a, V b) { return _mm256_or_pd(a, b); }
    static bool Any(V mask) { return _mm256_movemask_pd(mask) != 0; }
    // The columns of the rows r[0..3] as rows.
    static QUORVEX_INLINE void Transpose(V r[4]) {
        const V t0 = _mm256_unpacklo_pd(r[0], r[1]);
        const V t1 = _mm256_unpackhi_pd(r[0], r[1]);
        const V t2 = _mm256_unpacklo_pd(r[2], r[3]);
        const V t3 = _mm256_unpackhi_pd(r[2], r[3]);
        r[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
        r[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
        r[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
        r[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
    }
    static int FirstI(VI i) { return _mm_cvtsi128_si32(i); }
    // Every lane equal to the first.
    static bool AllSameI(VI i) {
        return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(i, _mm_shuffle_epi32(i, 0)))) ==
               0xF;
    }
    // Lanes first, first + 1, first + 2, first + 3.
    static bool ConsecutiveI(VI i) {
        return AllSameI(_mm_sub_epi32(i, _mm_setr_epi32(0, 1, 2, 3)));
    }
    static V GatherD(const double* table, VI i) {
        return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, i,
                                        _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
    }
    static QUORVEX_INLINE V Exp(V x) {
        return ExpInRange(_mm256_min_pd(_mm256_max_pd(x, Set1(-700.0)), Set1(700.0)));
    }
    // Exp for arguments known to lie in -700..700.
    static QUORVEX_INLINE V ExpInRange(V x) {
        const VI k = _mm256_cvtpd_epi32(_mm256_mul_pd(x, Set1(92.33248261689366)));
        const V kd = _mm256_cvtepi32_pd(k);
        V r = _mm256_fnmadd_pd(kd, Set1(0.010830424696905538), x);
        r = _mm256_fnmadd_pd(kd, Set1(-6.563929801064195e-13), r);
        const V r2 = _mm256_mul_pd(r, r);
        const V r4 = _mm256_mul_pd(r2, r2);
        const V q1 = _mm256_fmadd_pd(Set1(1.0 / 6.0), r, Set1(1.0 / 2.0));
        const V q2 = _mm256_fmadd_pd(Set1(1.0 / 120.0), r, Set1(1.0 / 24.0));
        const V q3 = _mm256_fmadd_pd(Set1(1.0 / 720.0), r2, q2);
        const V em1 = _mm256_fmadd_pd(r4, q3, _mm256_fmadd_pd(r2, q1, r));
        const V t = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), kExpLanesTable,
                                             _mm_and_si128(k, _mm_set1_epi32(63)),
                                             _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
        const V p = _mm256_fmadd_pd(t, em1, t);
        const VI biased = _mm_add_epi32(_mm_srai_epi32(k, 6), _mm_set1_epi32(1023));
        const V scale = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_cvtepi32_epi64(biased), 52));
        return _mm256_mul_pd(p, scale);
    }
};

}  // namespace

}  // namespace quorvex

#include "dsp/simd/ChorusBlock.inc"
#include "dsp/simd/DriveBlock.inc"
#include "dsp/simd/PhaserBlock.inc"

namespace quorvex {

extern const BlockKernels kAvx2Kernels;
const BlockKernels kAvx2Kernels = {
    SimdLevel::Avx2,
    PhaserBlock<Avx2Ops>::Process,
    PhaserBlock<Avx2Ops>::ProcessModulated,
    ChorusBlock<Avx2Ops>::Process,
    ChorusBlock<Avx2Ops>::ProcessModulated,
    DriveBlock<Avx2Ops>::Process,
    DriveBlock<Avx2Ops>::ProcessModulated,
};

}  // namespace quorvex

#if defined(__clang__)
#pragma clang attribute pop
#endif

#endif
