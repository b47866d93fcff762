// Images for display scales between the densities the artwork is drawn at
// (1x, 1.5x, 2x): made once per scale from the nearest larger set with an
// area-average filter, never per frame.
#pragma once

#include "framework/editor/DrelDensity.h"
#include "framework/editor/DrelSurface.h"

namespace vexil {

// A new surface holding every frame of `source` (frames stacked top to
// bottom in equal cells) resampled to `width` x `cellHeight`. Each target
// pixel is the average of the exact source area it covers, weighted by
// coverage and taken in premultiplied alpha (so transparent pixels lend no
// colour); the result is straight alpha like every surface. A frame reads
// only its own cell, so frames never bleed into each other. Null for a
// source without pixels, a frame count that does not divide its height or
// a size below 1.
DrelSurface* DrelResampleStrip(DrelSurface* source, int frames, int width, int cellHeight);

}  // namespace vexil
