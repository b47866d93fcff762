#pragma once

namespace quorvex {

// The instruction sets the blocks' block-processing paths come in.
// Scalar: the straightforward per-sample formulas (builds without SSE2);
// Sse2: every x86-64 processor; Avx2: AVX2 with FMA, taken at load time on
// processors that have both.
enum class SimdLevel { Scalar = 0, Sse2 = 1, Avx2 = 2 };

// The highest level this build and this processor run.
SimdLevel BestSimdLevel();

// The level blocks use unless told otherwise: the best one, or a lower one
// named by the environment variable QUORVEX_SIMD ("scalar", "sse2", "avx2"),
// so that every path can be rendered and timed on one machine.
SimdLevel DefaultSimdLevel();

// `wanted`, or the best available level below it.
SimdLevel AvailableSimdLevel(SimdLevel wanted);

const char* SimdLevelName(SimdLevel level);

}  // namespace quorvex
