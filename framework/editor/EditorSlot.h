// The editor of one plug-in instance as a format adapter holds it: made
// through the product's factory when the host opens the editor, brought up
// to date at once, and destroyed when the window closes.
#pragma once

#include <memory>

#include "framework/editor/IGraphics.h"

class VexilBase;

class EditorSlot {
  public:
    explicit EditorSlot(VexilBase& plug) : plug_(plug) {}
    EditorSlot(const EditorSlot&) = delete;
    EditorSlot& operator=(const EditorSlot&) = delete;
    ~EditorSlot() { Destroy(); }

    // Whether the product has an editor at all, and its size in device
    // pixels at the slot's scale.
    bool Available() const;
    int Width() const;
    int Height() const;
    // The scale editors are made at (EditorScale.h). SetScale refuses a
    // scale outside 1..3 and changes nothing then; an existing editor takes
    // the new scale.
    bool SetScale(double scale);
    double Scale() const { return scale_; }

    // The editor while one exists, else null.
    IGraphics* Get() const { return editor_.get(); }
    // Makes the editor if there is none yet and shows it the current stored
    // values and display block; null when the product has none.
    IGraphics* Make();
    // Closes its window and destroys it; nothing when there is none.
    void Destroy();

  private:
    VexilBase& plug_;
    std::unique_ptr<IGraphics> editor_;
    double scale_ = 1.0;
};
