// Window sizes of a resizable editor: the editor keeps its aspect ratio and
// a scale within 1..3, and every size it takes is the one its scale gives
// in whole device pixels (EditorScale.h).
#pragma once

namespace editor_sizing {

// The size nearest to width x height (never larger in either direction,
// unless below the 1x size) that the editor of units width x height can
// take: both sides from one scale in 1..3. False for no units.
bool Snap(int unitsWidth, int unitsHeight, int& width, int& height);

// A scale at which the editor is exactly width x height device pixels; false
// when there is none in 1..3 (the size keeps no aspect ratio, or is too
// small or too large).
bool ScaleFor(int unitsWidth, int unitsHeight, int width, int height, double& scale);

}  // namespace editor_sizing
