// Pixel densities of the artwork. Every image is drawn at 1x, 1.5x and 2x;
// a 1x length n is n x density pixels at a density, rounded to the nearest
// pixel with halves up (1.5x: 23 -> 35), and a strip keeps its frame count
// (its height is frames x the rounded frame height). The image with 1x
// resource id N is found at 150 % as N + 15000 and at 200 % as N + 20000
// (id + 100 x percent); the artwork generator's catalogue names the same
// variants and their files.
#pragma once

namespace vexil {

// The densities the artwork is drawn at, in percent.
inline constexpr int kDrelDensities[] = {100, 150, 200};

// A 1x length in device pixels at a scale (see above); at least 1 for a
// positive length, 0 for none or a scale that is not positive.
int DrelScaledLength(int length, float scale);

// Density of the drawn set to resample from for a scale in (1, 3]: the
// smallest of 1.5 and 2 not below it; 2 above 2 (the largest set, enlarged
// by the same filter). 1 at or below 1, and for NaN.
float DrelSourceDensity(float scale);

// Resource id of image `id` at a density in percent; -1 for a density that
// is not drawn or an id outside 1 .. 4999 (whose variants would collide).
int DrelDensityResourceId(int id, int densityPercent);

}  // namespace vexil
