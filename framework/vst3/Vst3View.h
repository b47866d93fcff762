// The editor as a view in the host's window: a child window of the host's
// (X11 on Linux, HWND on Windows) at the editor's size, which follows the
// host's content scale, the user's choice or a size the host gives, from 1x
// to 3x keeping the aspect ratio. A timer on the
// host's user-interface thread (the host's run loop on Linux, a window timer
// on Windows) carries the editor's gestures and deferred restarts to the
// host. On Linux, when the host lends its run loop, the editor's X events
// and redraws run there too and the editor has no thread of its own. The
// view keeps the plug-in alive until it is released.
#pragma once

#include <atomic>

#include "framework/editor/EditorSlot.h"
#include "framework/vst3/Vst3Abi.h"

namespace vexil::vst3 {

class Vst3Plugin;

// The context the host gave the factory (IPluginFactory3::setHostContext):
// where views look for the run loop when their frame offers none. Held with
// a reference until replaced (null lets go).
void SetFactoryContext(FUnknown* context);

class Vst3View final : public IPlugView,
                       public IPlugViewContentScaleSupport,
                       public ITimerHandler,
                       public IEventHandler {
  public:
    explicit Vst3View(Vst3Plugin* plugin);
    ~Vst3View();
    Vst3View(const Vst3View&) = delete;
    Vst3View& operator=(const Vst3View&) = delete;

    // The timer's period when the editor keeps its own.
    static constexpr int kTickMs = 30;

    tresult VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32 VST3_API addRef() override;
    uint32 VST3_API release() override;

    tresult VST3_API isPlatformTypeSupported(FIDString type) override;
    tresult VST3_API attached(void* parent, FIDString type) override;
    tresult VST3_API removed() override;
    tresult VST3_API onWheel(float distance) override;
    tresult VST3_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult VST3_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;
    tresult VST3_API getSize(ViewRect* size) override;
    tresult VST3_API onSize(ViewRect* newSize) override;
    tresult VST3_API onFocus(TBool state) override;
    tresult VST3_API setFrame(IPlugFrame* frame) override;
    tresult VST3_API canResize() override;
    tresult VST3_API checkSizeConstraint(ViewRect* rect) override;

    tresult VST3_API setContentScaleFactor(float factor) override;

    void VST3_API onTimer() override;
    void VST3_API onFDIsSet(int fd) override;

  private:
    bool Size(int& width, int& height) const;
    // Asks the frame to make the view width x height; true when it did.
    bool AskFrame(int width, int height);
    void StopTimer();

    std::atomic<uint32> refs_{1};
    Vst3Plugin* plugin_;
    // Made when the view is attached, destroyed when it is removed.
    EditorSlot editor_;
    IPlugFrame* frame_ = nullptr;
    IRunLoop* runLoop_ = nullptr;
    void* window_ = nullptr;
    bool open_ = false;
    bool timer_ = false;
    bool events_ = false;  // the editor's X events come through the host's loop
};

}  // namespace vexil::vst3
