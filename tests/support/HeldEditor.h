// An editor built by hand in a test and held for its plug-in, brought up to
// date as a format adapter brings up one it has just made through the
// product's editor factory. Declare it after everything the editor's
// widgets use, so that it goes first.
#pragma once

#include <memory>

#include "framework/editor/IGraphics.h"

class HeldEditor {
  public:
    // Takes ownership; a second editor replaces the first.
    void Attach(vexil::IGraphics* graphics) {
        if (!graphics) return;
        graphics->SyncFromPlug();
        graphics->PrepareSurfaces();
        editor_.reset(graphics);
    }
    vexil::IGraphics* Get() const { return editor_.get(); }

  private:
    std::unique_ptr<vexil::IGraphics> editor_;
};
