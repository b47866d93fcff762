#include "framework/vst3/Vst3View.h"

#include <cstdint>
#include <cstring>

#include "framework/editor/EditorSizing.h"
#include "framework/vst3/Vst3Plugin.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "framework/editor/x11/IGraphicsX11.h"
#endif

namespace vexil::vst3 {

namespace {

#if defined(_WIN32)
constexpr const char* kPlatformType = "HWND";

void CALLBACK TickProc(HWND, UINT, UINT_PTR id, DWORD) {
    reinterpret_cast<Vst3View*>(id)->onTimer();
}
#else
constexpr const char* kPlatformType = "X11EmbedWindowID";
#endif

FUnknown* gFactoryContext = nullptr;

#if !defined(_WIN32)
// The host's run loop from an object that may offer it, with a reference.
IRunLoop* RunLoopOf(FUnknown* object) {
    void* loop = nullptr;
    const UidBytes iid = NativeBytes(IRunLoop::kIid);
    if (!object || object->queryInterface(iid.b, &loop) != kResultOk) return nullptr;
    return static_cast<IRunLoop*>(loop);
}
#endif

}  // namespace

void SetFactoryContext(FUnknown* context) {
    if (context) context->addRef();
    if (gFactoryContext) gFactoryContext->release();
    gFactoryContext = context;
}

Vst3View::Vst3View(Vst3Plugin* plugin) : plugin_(plugin), editor_(plugin->Plug()) {
    plugin_->addRef();
    // The user's choice of scale becomes a new size the frame is asked for,
    // on the host's thread.
    editor_.SetResizeHost([this](int width, int height) { return AskFrame(width, height); });
}

Vst3View::~Vst3View() {
    removed();
    setFrame(nullptr);
    plugin_->ViewGone(this);
    plugin_->release();
}

tresult VST3_API Vst3View::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    void* found = nullptr;
    if (SameId(iid, FUnknown::kIid) || SameId(iid, IPlugView::kIid))
        found = static_cast<IPlugView*>(this);
    else if (SameId(iid, IPlugViewContentScaleSupport::kIid))
        found = static_cast<IPlugViewContentScaleSupport*>(this);
    else if (SameId(iid, ITimerHandler::kIid))
        found = static_cast<ITimerHandler*>(this);
    else if (SameId(iid, IEventHandler::kIid))
        found = static_cast<IEventHandler*>(this);
    *obj = found;
    if (!found) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 VST3_API Vst3View::addRef() {
    return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 VST3_API Vst3View::release() {
    const uint32 left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

tresult VST3_API Vst3View::isPlatformTypeSupported(FIDString type) {
    return type && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult VST3_API Vst3View::attached(void* parent, FIDString type) {
    if (!parent || isPlatformTypeSupported(type) != kResultTrue || !editor_.Available())
        return kResultFalse;
    if (open_) return kResultFalse;
    IGraphics* editor = editor_.Make();
    if (!editor) return kResultFalse;
    VexilBase& plug = plugin_->Plug();
#if !defined(_WIN32)
    // With the host's loop the editor needs no thread of its own: its timer
    // runs there from the start, its X events once the connection is open.
    // No loop from the frame: the one the factory was given, if any.
    if (!runLoop_) runLoop_ = RunLoopOf(gFactoryContext);
    auto* x11 = dynamic_cast<IGraphicsX11*>(editor);
    const int period = x11 ? x11->TimerPeriodMs() : kTickMs;
    timer_ = runLoop_ && runLoop_->registerTimer(this, static_cast<uint64>(period)) == kResultOk;
    if (x11) x11->SetHostLoop(timer_);
#endif
    {
        ScopedLock hold(plug.PluginLock());
        window_ = editor->OpenEditorWindow(parent);
    }
    if (!window_) {
        StopTimer();
        editor_.Destroy();
        return kResultFalse;
    }
    open_ = true;
#if defined(_WIN32)
    timer_ = SetTimer(static_cast<HWND>(window_), reinterpret_cast<UINT_PTR>(this), kTickMs,
                      TickProc) != 0;
#else
    // Without the descriptor's handler the timer still drains the events.
    events_ = timer_ && x11 && x11->EventFd() >= 0 &&
              runLoop_->registerEventHandler(this, x11->EventFd()) == kResultOk;
#endif
    plugin_->SetUiPump(true, timer_);
    return kResultOk;
}

// Removing a view that is not attached (twice, or never) changes nothing.
tresult VST3_API Vst3View::removed() {
    if (!open_) return kResultFalse;
    StopTimer();
    VexilBase& plug = plugin_->Plug();
    {
        ScopedLock hold(plug.PluginLock());
        if (IGraphics* editor = editor_.Get()) editor->CloseEditorWindow();
        open_ = false;
        window_ = nullptr;
    }
#if !defined(_WIN32)
    if (auto* x11 = dynamic_cast<IGraphicsX11*>(editor_.Get())) x11->SetHostLoop(false);
#endif
    editor_.Destroy();
    // Gestures that were still on their way reach the host now.
    plugin_->SetUiPump(false, false);
    return kResultOk;
}

void Vst3View::StopTimer() {
    if (!timer_) return;
#if defined(_WIN32)
    KillTimer(static_cast<HWND>(window_), reinterpret_cast<UINT_PTR>(this));
#else
    if (runLoop_) {
        if (events_) runLoop_->unregisterEventHandler(this);
        runLoop_->unregisterTimer(this);
    }
    events_ = false;
#endif
    timer_ = false;
    // A frame taken away while the timer ran leaves its loop to let go of.
    if (runLoop_ && !frame_) {
        runLoop_->release();
        runLoop_ = nullptr;
    }
}

void VST3_API Vst3View::onTimer() {
    if (!open_) return;
#if !defined(_WIN32)
    if (auto* x11 = dynamic_cast<IGraphicsX11*>(editor_.Get())) x11->HostTimer();
#endif
    editor_.Pump();
    plugin_->UiTick();
}

void VST3_API Vst3View::onFDIsSet(int) {
#if !defined(_WIN32)
    if (!open_) return;
    if (auto* x11 = dynamic_cast<IGraphicsX11*>(editor_.Get())) x11->HostEvents();
#endif
}

tresult VST3_API Vst3View::onWheel(float) {
    return kResultFalse;
}

tresult VST3_API Vst3View::onKeyDown(char16, int16, int16) {
    return kResultFalse;
}

tresult VST3_API Vst3View::onKeyUp(char16, int16, int16) {
    return kResultFalse;
}

bool Vst3View::Size(int& width, int& height) const {
    if (!editor_.Available()) return false;
    width = editor_.Width();
    height = editor_.Height();
    return width > 0 && height > 0;
}

bool Vst3View::AskFrame(int width, int height) {
    if (!frame_) return false;
    ViewRect rect{0, 0, width, height};
    return frame_->resizeView(this, &rect) == kResultOk;
}

tresult VST3_API Vst3View::getSize(ViewRect* size) {
    int w = 0, h = 0;
    if (!size || !Size(w, h)) return kInvalidArgument;
    size->left = 0;
    size->top = 0;
    size->right = w;
    size->bottom = h;
    return kResultOk;
}

// A size checkSizeConstraint gives: the editor takes its scale. Its current
// size (which a content scale may give) is confirmed as it is. Others are
// refused and change nothing.
tresult VST3_API Vst3View::onSize(ViewRect* newSize) {
    if (!newSize || !editor_.Available()) return kInvalidArgument;
    if (newSize->right - newSize->left == editor_.Width() &&
        newSize->bottom - newSize->top == editor_.Height())
        return kResultOk;
    double scale = 0.0;
    if (!EditorScaleFor(editor_.UnitsWidth(), editor_.UnitsHeight(), newSize->right - newSize->left,
                        newSize->bottom - newSize->top, scale))
        return kResultFalse;
    ScopedLock hold(plugin_->Plug().PluginLock());
    return editor_.SetScale(scale) ? kResultOk : kResultFalse;
}

// The nearest size the editor takes: its aspect ratio, from 1x to 3x.
tresult VST3_API Vst3View::checkSizeConstraint(ViewRect* rect) {
    if (!rect || !editor_.Available()) return kInvalidArgument;
    int w = rect->right - rect->left;
    int h = rect->bottom - rect->top;
    if (!SnapEditorSize(editor_.UnitsWidth(), editor_.UnitsHeight(), w, h)) return kInvalidArgument;
    rect->right = rect->left + w;
    rect->bottom = rect->top + h;
    return kResultTrue;
}

tresult VST3_API Vst3View::canResize() {
    return editor_.Available() ? kResultTrue : kResultFalse;
}

tresult VST3_API Vst3View::onFocus(TBool) {
    return kResultOk;
}

tresult VST3_API Vst3View::setFrame(IPlugFrame* frame) {
    if (frame) frame->addRef();
    if (runLoop_ && !timer_) {
        runLoop_->release();
        runLoop_ = nullptr;
    }
    if (frame_) frame_->release();
    frame_ = frame;
#if !defined(_WIN32)
    // The host's loop runs the editor's timer while the view is attached.
    if (frame_ && !runLoop_) runLoop_ = RunLoopOf(frame_);
#endif
    return kResultOk;
}

// The host's scale: the view takes it and asks the frame for its new size.
// A factor outside 1..3 (or not a number) is refused and changes nothing.
tresult VST3_API Vst3View::setContentScaleFactor(float factor) {
    if (!editor_.Available()) return kResultFalse;
    const int oldWidth = editor_.Width();
    const int oldHeight = editor_.Height();
    {
        ScopedLock hold(plugin_->Plug().PluginLock());
        if (!editor_.SetHostScale(static_cast<double>(factor))) return kInvalidArgument;
    }
    const int width = editor_.Width();
    const int height = editor_.Height();
    if (open_ && (width != oldWidth || height != oldHeight)) AskFrame(width, height);
    return kResultOk;
}

}  // namespace vexil::vst3
