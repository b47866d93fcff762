/*
 * Draws two digits of the plug-in's version number from a ten-frame digit strip. The first sits at
 * the box's corner, the second dx, dy away from it.
 */
#include "products/quorvex/widgets/IVersionDigitsWidget.h"

#include "framework/core/VexilBase.h"
#include "framework/editor/IGraphics.h"

namespace quorvex {

IVersionDigitsWidget::IVersionDigitsWidget(vexil::VexilBase* plug, const vexil::IBox& box,
                                           const vexil::IImageStrip& digits, int dx, int dy)
    : vexil::IWidget(plug, box, -1, vexil::BlendNormal, 1.0f), digits_(digits), dx_(dx), dy_(dy) {
    SetHitBox({});
    if (plug) {
        const unsigned version = unsigned(plug->VersionNumber(false));
        // Bits 8 to 15 give the first digit and bits 0 to 7 the second, each cut to its last
        // decimal digit: a field of 12 shows 2.
        first_ = int((version >> 8) & 0xFF) % 10;
        second_ = int(version & 0xFF) % 10;
    }
}

bool IVersionDigitsWidget::Render(vexil::IGraphics& graphics) {
    // Each frame is a tenth of the strip's height. Frames are 1-based, so digit d is frame d + 1.
    const int w = digits_.width, h = digits_.height / 10;
    const int x = box_.left, y = box_.top;
    graphics.DrawStripFrame(digits_, {x, y, x + w, y + h}, first_ + 1);
    graphics.DrawStripFrame(digits_, {x + dx_, y + dy_, x + dx_ + w, y + dy_ + h}, second_ + 1);
    return true;
}

}  // namespace quorvex
