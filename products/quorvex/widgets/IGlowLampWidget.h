// A lamp that adds its glow picture to the panel with the value as opacity.
// Display only: the plug-in feeds it, it takes no clicks.
#pragma once

#include "framework/editor/IWidget.h"

namespace quorvex {

class IGlowLampWidget : public vexil::IWidget {
  public:
    IGlowLampWidget(vexil::VexilBase* plug, int x, int y, const vexil::IImageStrip& lamp);

    bool Render(vexil::IGraphics& graphics) override;
    const vexil::IImageStrip& Lamp() const { return lamp_; }

  private:
    vexil::IImageStrip lamp_;
};

}  // namespace quorvex
