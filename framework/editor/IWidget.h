// Base of every editor control: its box, its binding to a plug-in
// parameter, its normalized value and the flags of the redraw cycle.
// Widgets are written only on the editor's threads (EditorThreadCheck.h);
// a window with an event thread of its own draws there while the host's
// thread may store a value, so values and flags are relaxed atomics.
#pragma once

#include <atomic>

#include "framework/editor/EditorThreadCheck.h"
#include "framework/editor/IGraphicsTypes.h"

namespace vexil {

class VexilBase;
class IGraphics;

class IWidget {
  public:
    IWidget(VexilBase* plug, const IBox& box, int paramIdx, int blendKind, float blendWeight);
    IWidget(const IWidget&) = delete;
    IWidget& operator=(const IWidget&) = delete;

    virtual ~IWidget();                                                              // 0
    virtual void PointerDown(int x, int y, const IMouseKeys& keys);                  // 1
    virtual void PointerUp(int x, int y);                                            // 2
    virtual void PointerDrag(int x, int y, int dx, int dy, const IMouseKeys& keys);  // 3
    virtual void PointerDoubleClick(int x, int y, const IMouseKeys& keys);           // 4
    virtual void WheelTurn(int x, int y, const IMouseKeys& keys, int notches);       // 5
    virtual void SpareHook(int x, int y, const IMouseKeys& keys);                    // 6
    virtual void PointerHover(int x, int y, const IMouseKeys& keys);                 // 7
    virtual void PointerLeave();                                                     // 8
    virtual bool Render(IGraphics& graphics) = 0;                                    // 9
    virtual void ApplyHostValue(double v);                                           // 10
    virtual void SetHidden(bool hidden);                                             // 11
    virtual void SetDisabled(bool disabled);                                         // 12
    virtual bool Contains(int x, int y);                                             // 13
    virtual void MarkChanged(bool report);                                           // 14
    virtual void MarkDrawn();                                                        // 15
    virtual bool NeedsRedraw();                                                      // 16
    virtual void SpareHook2();                                                       // 17

    // Text entry result (the window's in-place entry); reports to the plug-in.
    void ApplyEnteredValue(double v);
    // Right-click text entry for the bound parameter.
    void OpenParamEntry();

    VexilBase* Plug() const { return plug_; }
    // The editor the widget was added to, or null before it is added.
    IGraphics* Graphics() const { return graphics_; }
    void SetGraphics(IGraphics* graphics) { graphics_ = graphics; }
    const IBox& Box() const { return box_; }
    const IBox& HitBox() const { return hitBox_; }
    void SetHitBox(const IBox& box) {
        NoteWrite();
        hitBox_ = box;
    }
    int ParamIdx() const { return paramIdx_; }
    double Value() const { return value_.load(std::memory_order_relaxed); }
    void SetValue(double v) {
        NoteWrite();
        value_.store(v, std::memory_order_relaxed);
    }
    double DefaultValue() const { return default_.load(std::memory_order_relaxed); }
    void SetClamp(double low, double high);
    bool IsHidden() const { return hidden_.load(std::memory_order_relaxed); }
    bool IsDisabled() const { return disabled_.load(std::memory_order_relaxed); }
    bool IsDirty() const { return dirty_.load(std::memory_order_relaxed); }
    bool RedrawPending() const { return redrawPending_.load(std::memory_order_relaxed); }
    bool NoTextEntry() const { return noTextEntry_; }
    void SetNoTextEntry(bool b) {
        NoteWrite();
        noTextEntry_ = b;
    }
    IBlendSpec Blend() const { return {blendKind_, blendWeight_.load(std::memory_order_relaxed)}; }

  protected:
    // The value held to the widget's limits, as MarkChanged stores it.
    double Clamped(double v) const;
    // Every write to a widget's state passes here first: the thread check
    // of debug builds, nothing otherwise.
    void NoteWrite() const { CheckEditorThread(graphics_, "a widget"); }
    void SetRedrawPending(bool b) {
        NoteWrite();
        redrawPending_.store(b, std::memory_order_relaxed);
    }
    void SetDirty(bool b) {
        NoteWrite();
        dirty_.store(b, std::memory_order_relaxed);
    }

    VexilBase* plug_;
    IGraphics* graphics_ = nullptr;
    IBox box_;
    IBox hitBox_;
    int paramIdx_;
    std::atomic<double> value_{0.0};
    std::atomic<double> default_{-1.0};
    std::atomic<double> clampLow_{0.0};
    std::atomic<double> clampHigh_{1.0};
    std::atomic<bool> dirty_{true};
    std::atomic<bool> hidden_{false};
    std::atomic<bool> disabled_{false};
    std::atomic<bool> redrawPending_{false};
    bool noTextEntry_ = false;
    int blendKind_;
    std::atomic<float> blendWeight_;
};

}  // namespace vexil
