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

class Vst3Plugin;

// The context the host gave the factory (IPluginFactory3::setHostContext):
// where views look for the run loop when their frame offers none. Held with
// a reference until replaced (null lets go).
void SetFactoryContext(vst3::FUnknown* context);

class Vst3View final : public vst3::IPlugView,
                       public vst3::IPlugViewContentScaleSupport,
                       public vst3::ITimerHandler,
                       public vst3::IEventHandler {
  public:
    explicit Vst3View(Vst3Plugin* plugin);
    ~Vst3View();
    Vst3View(const Vst3View&) = delete;
    Vst3View& operator=(const Vst3View&) = delete;

    // The timer's period when the editor keeps its own.
    static constexpr int kTickMs = 30;

    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 VST3_API addRef() override;
    vst3::uint32 VST3_API release() override;

    vst3::tresult VST3_API isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult VST3_API attached(void* parent, vst3::FIDString type) override;
    vst3::tresult VST3_API removed() override;
    vst3::tresult VST3_API onWheel(float distance) override;
    vst3::tresult VST3_API onKeyDown(vst3::char16 key, vst3::int16 keyCode,
                                     vst3::int16 modifiers) override;
    vst3::tresult VST3_API onKeyUp(vst3::char16 key, vst3::int16 keyCode,
                                   vst3::int16 modifiers) override;
    vst3::tresult VST3_API getSize(vst3::ViewRect* size) override;
    vst3::tresult VST3_API onSize(vst3::ViewRect* newSize) override;
    vst3::tresult VST3_API onFocus(vst3::TBool state) override;
    vst3::tresult VST3_API setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult VST3_API canResize() override;
    vst3::tresult VST3_API checkSizeConstraint(vst3::ViewRect* rect) override;

    vst3::tresult VST3_API setContentScaleFactor(float factor) override;

    void VST3_API onTimer() override;
    void VST3_API onFDIsSet(int fd) override;

  private:
    bool Size(int& width, int& height) const;
    // Asks the frame to make the view width x height; true when it did.
    bool AskFrame(int width, int height);
    void StopTimer();

    std::atomic<vst3::uint32> refs_{1};
    Vst3Plugin* plugin_;
    // Made when the view is attached, destroyed when it is removed.
    EditorSlot editor_;
    vst3::IPlugFrame* frame_ = nullptr;
    vst3::IRunLoop* runLoop_ = nullptr;
    void* window_ = nullptr;
    bool open_ = false;
    bool timer_ = false;
    bool events_ = false;  // the editor's X events come through the host's loop
};
