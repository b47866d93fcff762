// The editor of one plug-in instance: owns the widgets, binds them to the
// plug-in's parameters, runs the redraw cycle and dispatches mouse events.
// The drawing side is IGraphicsDrel; the windows derive from that.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/DisplayBlock.h"
#include "framework/editor/EditorThreadCheck.h"
#include "framework/editor/IGraphicsTypes.h"

namespace vexil {

class VexilBase;
class IParameter;
class IWidget;
class DrelSurface;
class IScaleMenu;

class IGraphics {
  public:
    IGraphics(VexilBase* plug, int width, int height, int fps);
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // Virtual operations, in their fixed slot order.
    virtual void PrepareSurfaces() = 0;             // 0
    virtual bool PresentArea(const IBox& box) = 0;  // 1
    virtual bool BlitStrip(const IImageStrip& strip, const IBox& box, int srcX, int srcY,
                           const IBlendSpec* blend = nullptr) = 0;  // 2
    virtual bool StrokeLine(const IArgb& colour, float x1, float y1, float x2, float y2,
                            const IBlendSpec* blend = nullptr, bool antialias = false) = 0;  // 3
    virtual bool FillBox(const IArgb& colour, const IBox& box,
                         const IBlendSpec* blend = nullptr) = 0;                           // 4
    virtual bool WriteText(const IFontSpec& font, const char* text, const IBox& box) = 0;  // 5
    virtual IArgb ReadPixel(int x, int y) = 0;                                             // 6
    virtual void* SurfaceBits() = 0;                                                       // 7
    virtual void ResizeEditor(int w, int h);                                               // 8
    virtual bool IsWindowOpen();                                                           // 9
    virtual void PromptParamEntry(IWidget* widget, IParameter* param) = 0;                 // 10
    virtual void ModuleDirectory(std::string& out) = 0;                                    // 11
    virtual bool OpenTarget(const char* target, const char* caption, const char* question,
                            const char* failureText) = 0;  // 12
    // Returns the native window (HWND on Windows, the X11 Window id cast to a
    // pointer on Linux), or null on failure.
    virtual void* OpenEditorWindow(void* parent) = 0;                                 // 13
    virtual void CloseEditorWindow() = 0;                                             // 14
    virtual void* EditorWindow() = 0;                                                 // 15
    virtual ~IGraphics();                                                             // 16
    virtual IImageStrip LoadStrip(int resourceId, const char* name, int frames) = 0;  // 17
    virtual void SetBackground(int resourceId, const char* name);                     // 18
    virtual DrelSurface* DecodePngResource(int resourceId, const char* name) = 0;     // 19
    // SetScale took a new scale (scale_ holds it); the drawing side and the
    // window follow it.
    virtual void ScaleChanged();  // 20
    // Decodes ahead, all at once, the images the editor is about to load
    // with LoadStrip (frames as LoadStrip takes them), so those loads find
    // them ready; the decoding may be spread over more than one thread, all
    // finished when this returns. A graphics without caches ignores it.
    virtual void PreloadStrips(const IImageRequest* requests, int count);  // 21

    // Widget list; the list owns the widgets.
    int AddWidget(IWidget* widget);
    IWidget* WidgetByIndex(int index) const;
    int WidgetCount() const { return int(widgets_.size()); }

    // Binding to the plug-in, all on the editor's thread. SyncFromPlug
    // brings the widgets up to date: every parameter whose stored value
    // changed since the last call, then the display feeds with the latest
    // copy of the plug-in's display block. The window's timer calls it
    // before each redraw and opening the window calls it, so a window shows
    // the current values at once.
    void SyncFromPlug();
    // A feed turns the display block into widget values and applies the
    // rules that only concern the editor; feeds run in the order added.
    using DisplayFeed = std::function<void(IGraphics&, const DisplayFrame&)>;
    void AddDisplayFeed(DisplayFeed feed) { feeds_.push_back(std::move(feed)); }
    // The editor itself changed a parameter to `normalized`; SyncFromPlug
    // then does not hand the same value back to its widgets.
    void NoteShown(int paramIdx, double normalized);
    // Shows a value without storing it (a host's display-only update).
    void ApplyParamFromPlug(int paramIdx, double value, bool normalized);
    void ApplyWidgetFromPlug(int widgetIdx, double normalized);
    void SetParamLimits(int paramIdx, double low, double high, bool normalized);

    // Redraw cycle, driven by the window's timer and paint handling.
    void MarkAllChanged();
    bool CollectDirtyArea(IBox& box);
    bool RenderArea(const IBox& box);

    int WidgetAt(int x, int y) const;

    void DrawStripFrame(const IImageStrip& strip, const IBox& box, int frame,
                        const IBlendSpec* blend = nullptr);
    void StrokeRadial(const IArgb& colour, float cx, float cy, float angle, float inner,
                      float outer, const IBlendSpec* blend = nullptr, bool antialias = false);

    // Mouse entry points, called by the window in editor pixels.
    void HandlePointerDown(int x, int y, const IMouseKeys& keys);
    void HandlePointerUp(int x, int y);
    void HandlePointerDrag(int x, int y, const IMouseKeys& keys);
    bool HandleDoubleClick(int x, int y, const IMouseKeys& keys);
    void HandleWheel(int x, int y, const IMouseKeys& keys, int notches);
    bool HandlePointerHover(int x, int y, const IMouseKeys& keys);
    void HandlePointerLeave();
    // Escape from the window: closes the scale menu; false when none was open.
    bool HandleEscape();
    // The scale menu a right-click on the background opens (IScaleMenu.h);
    // its pick goes through RequestScale. Null while closed.
    const IScaleMenu* ScaleMenu() const { return scaleMenu_; }

    VexilBase* Plug() const { return plug_; }
    // Size in editor units.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Device pixels per editor unit (EditorScale.h). SetScale refuses a
    // scale outside 1..3 and changes nothing then; called while the window
    // is open, the window takes the new device size.
    bool SetScale(double scale);
    double Scale() const { return scale_; }
    int DeviceWidth() const;
    int DeviceHeight() const;
    // The editor itself wants another scale (the user's choice, or the
    // window moved to a screen of another density). The format adapter that
    // made the editor installs the handler, which negotiates the new size
    // with the host and then calls SetScale; without a handler the editor
    // takes the scale at once. False when the scale was refused. Only the
    // user's own choice is remembered; a screen's density is the desktop's
    // word, which a remembered choice or the host's word overrules.
    enum class ScaleSource { User, Screen };
    using ScaleRequest = std::function<bool(double scale, ScaleSource source)>;
    void SetScaleRequest(ScaleRequest handler) { scaleRequest_ = std::move(handler); }
    bool RequestScale(double scale, ScaleSource source = ScaleSource::User);
    int FramesPerSecond() const { return fps_; }
    const IBox& PaintBox() const { return paintBox_; }
    int CaptureIndex() const { return capture_; }

    // The editor's threads (EditorThreadCheck.h): the thread that made it,
    // and a window's own event thread, which announces itself when it starts
    // and is let go by the thread that joins it.
#if VEXIL_EDITOR_THREAD_CHECKS
    void EnterWindowThread() {
        windowThread_.store(std::this_thread::get_id());
    }
    void LeaveWindowThread() {
        windowThread_.store(std::thread::id{});
    }
    bool OnEditorThread() const {
        const std::thread::id self = std::this_thread::get_id();
        return self == makerThread_ || self == windowThread_.load();
    }
#else
    void EnterWindowThread() {}
    void LeaveWindowThread() {}
#endif

  protected:
    void DeleteWidgets();
    void OpenScaleMenu(int x, int y);
    void CloseScaleMenu();

    std::vector<IWidget*> widgets_;
    VexilBase* plug_;
    IBox paintBox_;
    int width_;
    int height_;
    int fps_;
    double scale_ = 1.0;
    ScaleRequest scaleRequest_;
    int capture_ = -1;
    int hover_ = -1;
    std::vector<double> shown_;  // normalized value last shown per parameter
    std::vector<DisplayFeed> feeds_;
    DisplayFrame frame_;
    int lastX_ = 0;
    int lastY_ = 0;
    IScaleMenu* scaleMenu_ = nullptr;
    bool swallowUp_ = false;  // the press went to the scale menu; so does its release
#if VEXIL_EDITOR_THREAD_CHECKS
    const std::thread::id makerThread_ = std::this_thread::get_id();
    std::atomic<std::thread::id> windowThread_{};
#endif
};

}  // namespace vexil
