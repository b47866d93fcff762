/*
 * Scales a stack of equal-height frames with an area-average filter. Taps computes, per axis,
 * which source pixels each target pixel covers and by how much. Each output row first sums its
 * covering source rows, weighted and premultiplied by alpha, into a source-wide buffer. That
 * buffer is then reduced horizontally per target column and divided by the summed alpha back to
 * straight colour.
 */
#include "framework/editor/DrelResample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vexil {

namespace {

// Source pixels and their weights for one target pixel along an axis.
struct Tap {
    // Index of the first source pixel the target pixel overlaps; weights[k] belongs to source
    // pixel first + k.
    int first = 0;
    std::vector<double> weights;  // sum to 1
};

// Target pixel i of `to` covers [i, i + 1) x from / to of the source axis.
std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    // From 3 to 2 the step is 1.5, so target 0 covers [0, 1.5). That gives source 0 a weight of 1
    // / 1.5 ≈ 0.667 and source 1 a weight of 0.5 / 1.5 ≈ 0.333.
    const double step = double(from) / double(to);
    for (int i = 0; i < to; ++i) {
        const double lo = i * step, hi = (i + 1) * step;
        Tap& tap = taps[static_cast<std::size_t>(i)];
        tap.first = static_cast<int>(std::floor(lo));
        int last = static_cast<int>(std::ceil(hi)) - 1;
        // Keeps floating error in hi from reaching one pixel past the end of the axis.
        if (last >= from) last = from - 1;
        for (int j = tap.first; j <= last; ++j) {
            const double w = std::fmin(hi, j + 1.0) - std::fmax(lo, double(j));
            // Zero-width overlaps are kept as weight 0, so the index k stays aligned with first +
            // k.
            tap.weights.push_back(w > 0.0 ? w / step : 0.0);
        }
    }
    return taps;
}

std::uint32_t Channel(double v) {
    // NaN and negative sums become 0, sums of 255 and above become 255, and the rest are rounded
    // half up.
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<std::uint32_t>(v + 0.5);
}

}  // namespace

DrelSurface* DrelResampleStrip(DrelSurface* source, int frames, int width, int cellHeight) {
    if (!source || !source->Bits() || frames < 1 || width < 1 || cellHeight < 1) return nullptr;
    const int sw = source->Width(), sh = source->Height();
    // The height must split into equal cells of at least one row each, so 10 rows cannot hold 3
    // frames.
    if (sw < 1 || sh < frames || sh % frames) return nullptr;
    const int cell = sh / frames;
    // A surface without pixels, from a failed allocation or an oversized product, is freed and
    // null is returned.
    auto* out = new DrelMemorySurface(width, cellHeight * frames);
    if (!out->Bits()) {
        delete out;
        return nullptr;
    }
    const std::vector<Tap> across = Taps(sw, width), down = Taps(cell, cellHeight);
    // One source-wide row of premultiplied sums (a x b, a x g, a x r, a).
    std::vector<double> row(static_cast<std::size_t>(sw) * 4);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < cellHeight; ++y) {
            // The row buffer is cleared for each output row because it only accumulates.
            std::fill(row.begin(), row.end(), 0.0);
            const Tap& ty = down[static_cast<std::size_t>(y)];
            for (std::size_t k = 0; k < ty.weights.size(); ++k) {
                const double w = ty.weights[k];
                // Vertical taps stay inside [0, cell), so frame f reads only rows f × cell onward
                // within its own cell.
                const std::uint32_t* src = source->Row(f * cell + ty.first + int(k));
                for (int x = 0; x < sw; ++x) {
                    const std::uint32_t p = src[x];
                    const double a = double(p >> 24) * w;
                    double* acc = &row[static_cast<std::size_t>(x) * 4];
                    acc[0] += a * double(p & 255);
                    acc[1] += a * double(p >> 8 & 255);
                    acc[2] += a * double(p >> 16 & 255);
                    acc[3] += a;
                }
            }
            std::uint32_t* dst = out->Row(f * cellHeight + y);
            for (int x = 0; x < width; ++x) {
                const Tap& tx = across[static_cast<std::size_t>(x)];
                double s[4] = {0, 0, 0, 0};
                for (std::size_t k = 0; k < tx.weights.size(); ++k) {
                    const double* acc = &row[static_cast<std::size_t>(tx.first + int(k)) * 4];
                    for (int c = 0; c < 4; ++c) s[c] += acc[c] * tx.weights[k];
                }
                const std::uint32_t a = Channel(s[3]);
                std::uint32_t pixel = 0;
                // A zero summed alpha, or one that rounds to alpha 0, gives a 0 pixel and avoids
                // dividing by zero.
                if (s[3] > 0.0 && a > 0) {
                    // Dividing the premultiplied sums by the summed alpha restores straight
                    // colour.
                    pixel = a << 24 | Channel(s[2] / s[3]) << 16 | Channel(s[1] / s[3]) << 8 |
                            Channel(s[0] / s[3]);
                }
                dst[x] = pixel;
            }
        }
    }
    return out;
}

}  // namespace vexil
