// Compiled with AVX2 and FMA enabled; Recurrences.cpp hands these kernels
// out only after asking the processor whether it has both.
#include <immintrin.h>

#define FLOOR_ISA fma
#define FLOOR_ISA_NAME "avx2+fma"
#define FLOOR_MULADD(a, b, c) _mm_fmadd_pd(a, b, c)
#include "bench/floor/RecurrenceKernels.h"
