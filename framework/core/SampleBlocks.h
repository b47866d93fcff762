// The frame's passes between the host's 32-bit samples and the 64-bit blocks
// products work on. Each gives exactly what the plain per-sample conversion
// gives, in SIMD lanes where the build has them.
#pragma once

namespace vexil {

// out[i] = in[i] as a double.
void WidenBlock(const float* in, double* out, int n);

// out[i] = in[i] as a double held to -ceiling..ceiling, and 0 for NaN.
void WidenGuardedBlock(const float* in, double* out, int n, double ceiling);

// out[i] = in[i] rounded to float.
void NarrowBlock(const double* in, float* out, int n);

// out[i] = (out[i] + in[i]) rounded to float, the sum taken in double.
void NarrowAddBlock(const double* in, float* out, int n);

}  // namespace vexil
