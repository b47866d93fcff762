// Window sizes of a resizable editor: the editor keeps its aspect ratio and
// a scale within 1..3. The sizes it takes are keyed by the width: for each
// whole width from the 1x width to the 3x width, the height is the 1x
// height times the same ratio, rounded to the nearest whole pixel.
#pragma once

namespace vexil {

// The largest such size that fits in width x height (the 1x size when even
// that does not fit, the 3x size when larger ones would). SnapEditorSize of its own
// result gives the same size. False for no units.
bool SnapEditorSize(int unitsWidth, int unitsHeight, int& width, int& height);

// The scale of a size SnapEditorSize gives (width / the 1x width); false for any
// other size.
bool EditorScaleFor(int unitsWidth, int unitsHeight, int width, int height, double& scale);

}  // namespace vexil
