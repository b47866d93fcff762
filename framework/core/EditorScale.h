// The editor's scale: device pixels per editor unit. Layout, hit-testing and
// the widgets work in editor units (the 1x artwork's pixels); the surfaces and
// the window work in device pixels. Known to the model so that a format
// adapter can report a size before any editor exists.
#pragma once

#include <cmath>

namespace vexil {

inline constexpr double kMinEditorScale = 1.0;
inline constexpr double kMaxEditorScale = 3.0;

// A scale a host or the user may ask for: finite and within kMinEditorScale..kMax.
inline bool ValidEditorScale(double scale) {
    return std::isfinite(scale) && scale >= kMinEditorScale && scale <= kMaxEditorScale;
}

// Device pixels covering `units` editor units at `scale`, rounded to the
// nearest whole pixel.
inline int DevicePixels(int units, double scale) {
    return int(std::lround(double(units) * scale));
}

}  // namespace vexil
