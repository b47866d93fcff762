// The editor of one plug-in instance as a format adapter holds it: made
// through the product's factory when the host opens the editor, brought up
// to date at once, and destroyed when the window closes.
//
// The slot also decides the editor's scale. The first of these that has a
// word wins:
//  1. the user's own choice for the product (the editor's scale menu),
//     remembered in the per-user settings file (UserSettings.h) and read
//     again each time an editor is made; a line for every product
//     (kEveryProduct) stands in where the product has none;
//  2. the host's word (SetHostScale: CLAP set_scale, VST 3's content scale,
//     LV2's ui:scaleFactor);
//  3. the desktop's (DesktopScale.h), looked up once.
// A size the host gives a resizable editor (SetScale) holds until one of
// these changes. Plug-in state and chunks never carry the scale.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "framework/editor/IGraphics.h"

namespace vexil {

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
    // The editor's size in editor units (its size at 1x).
    int UnitsWidth() const;
    int UnitsHeight() const;
    // The scale editors are made at (EditorScale.h). SetScale sets it at
    // once (a size the host gave); it refuses a scale outside 1..3 and
    // changes nothing then; an existing editor takes the new scale.
    bool SetScale(double scale);
    double Scale() const;
    // The host's word on the scale. Refused (false, nothing changed) outside
    // 1..3; accepted even while the user's remembered choice overrules it.
    bool SetHostScale(double scale);

    // How the adapter asks its host to make the editor's window width x
    // height device pixels; true when the host did (or will). Called on the
    // host's thread only: a choice made on the editor's own thread waits for
    // the adapter's next Pump(), and wake (when given) asks the host for
    // that turn; it is called on the editor's thread.
    using ResizeHost = std::function<bool(int width, int height)>;
    void SetResizeHost(ResizeHost resize, std::function<void()> wake = nullptr);
    // The user chose a scale in the editor: the host is asked for the
    // window's new size; when it agrees the editor takes the scale and the
    // choice is remembered for the product. False, nothing changed, when
    // the scale is invalid, the adapter gave no way to resize or the host
    // refused.
    bool UserChoice(double scale);
    // The editor's window moved to a screen of another density: taken like
    // a choice, but only while neither a remembered choice nor the host's
    // word overrules the desktop, and not remembered.
    bool ScreenChange(double scale);
    // Carries out a choice made on the editor's own thread; on the host's
    // thread.
    void Pump();

    // The editor while one exists, else null.
    IGraphics* Get() const { return editor_.get(); }
    // Makes the editor if there is none yet and shows it the current stored
    // values and display block; null when the product has none.
    IGraphics* Make();
    // Closes its window and destroys it; nothing when there is none.
    void Destroy();

  private:
    // Settles the scale from the remembered choice, the host and the desktop
    // on first use.
    void Settle() const;
    void Apply(double scale) const;
    bool Request(double scale, bool remember);
    bool Choose(double scale, bool remember);
    const char* Key() const;

    VexilBase& plug_;
    std::unique_ptr<IGraphics> editor_;
    mutable bool settled_ = false;
    mutable double scale_ = 1.0;
    mutable std::optional<double> remembered_;
    std::optional<double> host_;
    ResizeHost resize_;
    std::function<void()> wake_;
    std::thread::id hostThread_;
    // A scale asked for on the editor's thread, waiting for Pump(): the
    // user's choice (remembered) or a screen's density (not). A later one
    // replaces it.
    struct PendingScale {
        double scale;
        bool remember;
    };
    std::mutex pendingMutex_;  // held only to put or take pending_
    std::optional<PendingScale> pending_;
};

}  // namespace vexil
