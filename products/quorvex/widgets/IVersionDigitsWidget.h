// The two version digits printed after the major version on the panel: the
// minor and bugfix numbers of the plug-in, last decimal digit of each.
#pragma once

#include "framework/editor/IWidget.h"

namespace quorvex {

class IVersionDigitsWidget : public vexil::IWidget {
  public:
    IVersionDigitsWidget(vexil::VexilBase* plug, const vexil::IBox& box,
                         const vexil::IImageStrip& digits, int dx, int dy);

    bool Render(vexil::IGraphics& graphics) override;
    int FirstDigit() const { return first_; }
    int SecondDigit() const { return second_; }

  private:
    vexil::IImageStrip digits_;
    int first_ = 0;
    int second_ = 0;
    int dx_;
    int dy_;
};

}  // namespace quorvex
