#pragma once

// Passes over whole blocks that guard the signal path: the input guard, the
// finiteness probe and the peak. Each gives exactly what its per-sample form
// gives, in SIMD lanes where the build has them and with no per-sample branch.

namespace quorvex {

// out[i] = in[i] held to -ceiling..ceiling, and 0 for NaN. in and out may be
// the same buffer.
void GuardBlock(const double* in, double* out, int n, double ceiling);

// True when every sample of both buffers is finite.
bool AllFinite(const double* left, const double* right, int n);

// buffer[i] *= gain.
void ScaleBlock(double* buffer, int n, double gain);

// The largest magnitude in the buffer (0 for n <= 0); NaN samples are
// passed over.
double PeakMagnitude(const double* buffer, int n);

// What the end of a stereo block needs to know, from one pass over both
// channels: each one's PeakMagnitude and whether AllFinite holds.
struct StereoSurvey {
    double peakLeft = 0.0;
    double peakRight = 0.0;
    bool finite = true;
};
StereoSurvey SurveyBlock(const double* left, const double* right, int n);

}  // namespace quorvex
