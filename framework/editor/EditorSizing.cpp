#include "framework/editor/EditorSizing.h"

#include <algorithm>

#include "framework/core/EditorScale.h"

namespace editor_sizing {

bool Snap(int unitsWidth, int unitsHeight, int& width, int& height) {
    if (unitsWidth <= 0 || unitsHeight <= 0) return false;
    double scale = std::min(double(width) / unitsWidth, double(height) / unitsHeight);
    scale = std::clamp(scale, editor_scale::kMin, editor_scale::kMax);
    width = editor_scale::DevicePixels(unitsWidth, scale);
    height = editor_scale::DevicePixels(unitsHeight, scale);
    return true;
}

bool ScaleFor(int unitsWidth, int unitsHeight, int width, int height, double& scale) {
    if (unitsWidth <= 0 || unitsHeight <= 0 || width <= 0 || height <= 0) return false;
    // The scales that round to each side, intersected with the valid range.
    const double lo =
        std::max({(width - 0.5) / unitsWidth, (height - 0.5) / unitsHeight, editor_scale::kMin});
    const double hi =
        std::min({(width + 0.5) / unitsWidth, (height + 0.5) / unitsHeight, editor_scale::kMax});
    if (lo > hi) return false;
    // The exact width's scale when it fits, else the middle of the range.
    double candidate = double(width) / unitsWidth;
    if (candidate < lo || candidate > hi) candidate = (lo + hi) / 2.0;
    if (!editor_scale::Valid(candidate) ||
        editor_scale::DevicePixels(unitsWidth, candidate) != width ||
        editor_scale::DevicePixels(unitsHeight, candidate) != height)
        return false;
    scale = candidate;
    return true;
}

}  // namespace editor_sizing
