// The Linux editor window on Xlib: a child of the host's window with its own
// display connection and event thread. A timer at the editor's frame rate
// drives the same redraw cycle as the Windows window, the drawing surface is
// presented with XPutImage, and pointer events and the in-place entry go
// through the shared window logic.
//
// Threads: the host opens and closes the window from its own thread, often
// with the plug-in lock held; the event thread runs everything else. The
// event thread never waits on the plug-in lock: it tries it and gives up
// when the window is being closed, so a close under the lock cannot
// deadlock with a knob move in flight.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "framework/editor/EditorWindowLogic.h"
#include "framework/editor/IGraphicsDrel.h"

// Xlib's types, declared here so that its macros stay out of product code.
struct _XDisplay;
union _XEvent;

namespace vexil {

class X11Entry;

class IGraphicsX11 : public IGraphicsDrel {
  public:
    IGraphicsX11(VexilBase* plug, int width, int height, int fps);
    ~IGraphicsX11() override;

    bool PresentArea(const IBox& box) override;
    void ResizeEditor(int w, int h) override;
    void PromptParamEntry(IWidget* widget, IParameter* param) override;
    void ModuleDirectory(std::string& out) override;
    bool OpenTarget(const char* target, const char* caption, const char* question,
                    const char* failureText) override;
    // parent: the host's X11 Window id cast to a pointer. Returns our
    // window id the same way, or null on failure.
    void* OpenEditorWindow(void* parent) override;
    void CloseEditorWindow() override;
    void* EditorWindow() override;

    // Without a thread of its own: the host's loop calls HostEvents when the
    // connection's descriptor (EventFd) is readable and HostTimer every
    // TimerPeriodMs, on the thread that opens and closes the window. Chosen
    // before the window opens.
    void SetHostLoop(bool on) { hostLoop_ = on; }
    int EventFd() const;
    int TimerPeriodMs() const;
    void HostEvents();
    void HostTimer();
    // True once the window went with its parent (the host destroyed it).
    bool WindowGone() const { return windowGone_.load(); }

    // The in-place entry as the window's thread last left it, for any
    // thread to read: whether one is shown, a value list or a text field,
    // whether the list is dropped down, and the entry's state (EntryState).
    struct EntryView {
        bool shown = false;
        bool list = false;
        bool dropped = false;
        int state = 0;
    };
    EntryView ShownEntry() const;
    // Timer ticks run so far in the current window (any thread may read).
    int TickCount() const { return ticks_.load(std::memory_order_relaxed); }

  protected:
    // A new scale while the window is open: its thread takes it between
    // frames; without a thread of its own, at once.
    void ScaleChanged() override;

  private:
    void TakeScale(double scale);
    void FollowScaleMenu();
    void TakePendingScale();
    void Run();
    void HandleEvent(_XEvent& event);
    void Pointer(const PointerEvent& e);
    void Tick();
    void DropClosedEntry();
    void PublishEntry();
    bool LockPlug();
    void UnlockPlug();
    void Wake();
    void PresentExposed();
    void PaintMargin();

    EditorWindowLogic logic_;
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;  // Window
    unsigned long parent_ = 0;  // Window
    void* gc_ = nullptr;        // GC
    void* visual_ = nullptr;    // Visual*
    int depth_ = 0;
    bool directImage_ = false;  // the surface's pixel layout is the window's
    IBox geometry_;             // position relative to the parent and size
    bool hostLoop_ = false;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> windowGone_{false};
    std::atomic<int> ticks_{0};
    std::atomic<unsigned> entryView_{0};     // PublishEntry's word
    std::atomic<double> pendingScale_{0.0};  // for the window's thread; 0 = none
    int wake_[2] = {-1, -1};
    bool capture_ = false;
    bool keysSelected_ = false;  // KeyPressMask selected (the scale menu is open)
    DoubleClickRule doubleClick_;
    IBox exposed_;
    bool margin_ = false;  // the window's area beyond the editor is to be filled
    std::unique_ptr<X11Entry> entry_;
};

}  // namespace vexil
