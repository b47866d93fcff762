// A push button whose parameter is on only while the mouse button is held.
#pragma once

#include "framework/editor/IFrameWidget.h"

namespace quorvex {

class IMomentaryButtonWidget : public vexil::IFrameWidget {
  public:
    IMomentaryButtonWidget(vexil::VexilBase* plug, int x, int y, int paramIdx,
                           const vexil::IImageStrip& strip);

    void PointerDown(int x, int y, const vexil::IMouseKeys& keys) override;
    void PointerUp(int x, int y) override;
};

}  // namespace quorvex
