/*
 * Converts 1x lengths to device pixels, picks the drawn density to resample from, and maps an
 * image id to its per-density resource id.
 */
#include "framework/editor/DrelDensity.h"

#include <cmath>

namespace vexil {

int DrelScaledLength(int length, float scale) {
    if (length <= 0 || !(scale > 0.0f)) return 0;
    // Rounds halves up, so 23 × 1.5 = 34.5 becomes 35.
    const int n = static_cast<int>(std::floor(double(length) * double(scale) + 0.5));
    return n < 1 ? 1 : n;
}

float DrelSourceDensity(float scale) {
    if (!(scale > 1.0f)) return 1.0f;
    return scale <= 1.5f ? 1.5f : 2.0f;
}

int DrelDensityResourceId(int id, int densityPercent) {
    if (id < 1 || id > 4999) return -1;
    for (int d : kDrelDensities)
        if (d == densityPercent) return d == 100 ? id : id + 100 * d;
    return -1;
}

}  // namespace vexil
