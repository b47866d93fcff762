// A multi-position switch or fader: a click puts it at the position under
// the pointer, dragging follows the pointer.
#pragma once

#include "framework/editor/IFrameWidget.h"

namespace quorvex {

class IPositionSwitchWidget : public vexil::IFrameWidget {
  public:
    enum Orientation { Vertical = 0, Horizontal = 1 };

    IPositionSwitchWidget(vexil::VexilBase* plug, int x, int y, int paramIdx,
                          const vexil::IImageStrip& strip, int orientation);

    void PointerDown(int x, int y, const vexil::IMouseKeys& keys) override;
    void PointerDrag(int x, int y, int dx, int dy, const vexil::IMouseKeys& keys) override;
    int Orientation() const { return orientation_; }

  private:
    int orientation_;
};

}  // namespace quorvex
