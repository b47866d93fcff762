/*
 * Snaps a requested window size to one of the sizes the header describes and maps such a size back
 * to its scale. HeightAt gives the height that rule assigns to a width. SnapEditorSize starts from
 * the widest width the height allows and steps it down or up until it fits. EditorScaleFor accepts
 * a size only when its height is exactly HeightAt of its width.
 */
#include "framework/editor/EditorSizing.h"

#include <algorithm>
#include <cmath>

#include "framework/core/EditorScale.h"

namespace vexil {

namespace {

long long HeightAt(int unitsWidth, int unitsHeight, long long width) {
    return std::llround(double(unitsHeight) * double(width) / double(unitsWidth));
}

}  // namespace

bool SnapEditorSize(int unitsWidth, int unitsHeight, int& width, int& height) {
    if (unitsWidth <= 0 || unitsHeight <= 0) return false;
    const long long least = unitsWidth;
    const long long most = DevicePixels(unitsWidth, kMaxEditorScale);
    const long long wanted = std::clamp<long long>(width, least, most);
    // The widest the height allows, then corrected for rounding.
    const double byHeight = (double(height) + 0.5) * unitsWidth / unitsHeight;
    long long w = std::clamp<long long>(
        std::min<long long>(wanted, static_cast<long long>(std::floor(byHeight))), least, most);
    while (w > least && HeightAt(unitsWidth, unitsHeight, w) > height) --w;
    while (w < wanted && HeightAt(unitsWidth, unitsHeight, w + 1) <= height) ++w;
    width = static_cast<int>(w);
    height = static_cast<int>(HeightAt(unitsWidth, unitsHeight, w));
    return true;
}

bool EditorScaleFor(int unitsWidth, int unitsHeight, int width, int height, double& scale) {
    if (unitsWidth <= 0 || unitsHeight <= 0) return false;
    if (width < unitsWidth || width > DevicePixels(unitsWidth, kMaxEditorScale)) return false;
    if (height != HeightAt(unitsWidth, unitsHeight, width)) return false;
    const double s = double(width) / unitsWidth;
    if (!ValidEditorScale(s)) return false;
    scale = s;
    return true;
}

}  // namespace vexil
