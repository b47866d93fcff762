#include "products/quorvex/widgets/IGlowLampWidget.h"

#include "framework/editor/IGraphics.h"

namespace quorvex {

IGlowLampWidget::IGlowLampWidget(vexil::VexilBase* plug, int x, int y,
                                 const vexil::IImageStrip& lamp)
    : vexil::IWidget(plug, {x, y, x + lamp.width, y + lamp.height}, -1, vexil::BlendAdd, 0.0f),
      lamp_(lamp) {
    SetHitBox({});
}

bool IGlowLampWidget::Render(vexil::IGraphics& graphics) {
    // The glow pictures are black around the light and have no alpha, so
    // adding them at opacity 0 leaves the panel untouched.
    const float weight = float(Value());
    blendWeight_.store(weight, std::memory_order_relaxed);
    const vexil::IBlendSpec blend{blendKind_, weight};
    graphics.DrawStripFrame(lamp_, box_, 1, &blend);
    return true;
}

}  // namespace quorvex
