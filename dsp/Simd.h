#pragma once

// SSE2 lanes where the target has them (every x86-64 build; 32-bit builds
// only when asked for). Blocks keep a scalar path for the other builds.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define QUORVEX_HAVE_SSE2 1
#include <emmintrin.h>
#endif

// 64-bit x86 builds with GCC also carry AVX2/FMA versions of the block
// kernels, chosen at load time on processors that have both (SimdLevel.h).
#if QUORVEX_HAVE_SSE2 && defined(__x86_64__) && defined(__GNUC__)
#define QUORVEX_HAVE_AVX2_KERNELS 1
#endif

// Per-sample steps that the block kernels call in their inner loops: always
// inlined, so that a kernel compiled for AVX2/FMA runs them with its own
// instructions rather than calling the baseline copy.
#if defined(__GNUC__)
#define QUORVEX_INLINE __attribute__((always_inline)) inline
#else
#define QUORVEX_INLINE inline
#endif
