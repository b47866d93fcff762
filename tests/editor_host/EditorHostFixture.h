// A small plug-in with an editor for the editor-host tests: a background, a
// knob on a continuous parameter and a knob on a three-way choice. The
// images are made in memory, so the test can draw the same editor offscreen
// and compare it with the window's pixels. A fixture, not a product.
#pragma once

#include "framework/core/VexilBase.h"
#include "framework/editor/IGraphics.h"
#include "tests/support/HeldEditor.h"

class EditorHostFixture : public vexil::VexilBase {
  public:
    enum Params { kLevel, kMode, kNumParams };
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 140;
    static constexpr int kFps = 18;
    static constexpr vexil::IBox kLevelBox = {30, 40, 90, 100};
    static constexpr vexil::IBox kModeBox = {150, 40, 210, 100};

    // With `offscreen` the editor draws into memory instead of a window.
    explicit EditorHostFixture(bool offscreen = false);
    static const vexil::ProductInfo& Description();

    // The editor, for the offscreen kind (null for the window kind, whose
    // editor the format adapter makes through the factory).
    vexil::IGraphics* Graphics() const { return offscreen_.Get(); }

  protected:
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;

  private:
    // The widgets onto an empty editor.
    vexil::IGraphics* Populate(vexil::IGraphics* g);

    HeldEditor offscreen_;
};
