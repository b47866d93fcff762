// How a product makes its editor: the window's size, known before any widget
// exists, and the function that builds the editor when a host opens it.
// The model only stores the record; the format adapters call it.
#pragma once

namespace vexil {

class IGraphics;
class VexilBase;

struct EditorFactory {
    int width = 0;
    int height = 0;
    // A new editor bound to plug, owned by the caller; null for none. It is
    // made at `scale` from the start, so it loads its images at that scale
    // only.
    IGraphics* (*make)(VexilBase& plug, double scale) = nullptr;
};

}  // namespace vexil
