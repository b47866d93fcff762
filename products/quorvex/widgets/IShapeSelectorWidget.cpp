/*
 * Snaps the LFO shape knob to one of five shape values when the mouse button is released. Dragging
 * is left to the base knob strip, so a drag still passes through the pictures in between.
 */
#include "products/quorvex/widgets/IShapeSelectorWidget.h"

namespace quorvex {

// Each threshold lies between two returned values. For example, 0.3 is not below 4/41 (about
// 0.098) but is below 14/41 (about 0.341), so it returns 9/41.
double SnapToShape(double value) {
    if (value < 4.0 / 41) return 0.0;
    if (value < 14.0 / 41) return 9.0 / 41;
    if (value < 24.0 / 41) return 19.0 / 41;
    if (value < 36.0 / 41) return 31.0 / 41;
    return 1.0;
}

IShapeSelectorWidget::IShapeSelectorWidget(vexil::VexilBase* plug, int x, int y, int paramIdx,
                                           const vexil::IImageStrip& strip, double gearing)
    : vexil::IKnobStripWidget(plug, x, y, paramIdx, strip, Vertical, gearing) {}

void IShapeSelectorWidget::PointerUp(int, int) {
    SetValue(SnapToShape(Value()));
    MarkChanged(true);
}

}  // namespace quorvex
