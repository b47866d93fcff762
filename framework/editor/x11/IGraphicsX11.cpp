#include "framework/editor/x11/IGraphicsX11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "framework/core/EditorScale.h"
#include "framework/core/VexilBase.h"
#include "framework/editor/x11/X11Entry.h"
#include "framework/editor/x11/X11ErrorTrap.h"
#include "framework/editor/x11/X11Pixels.h"

namespace vexil {

namespace {

constexpr long kEditorEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                               ButtonMotionMask | LeaveWindowMask | StructureNotifyMask;

// Xlib must know about threads before any of our connections is used from
// the event thread while the host thread closes it.
void InitXlibThreads() {
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
}

IMouseKeys KeysFromState(unsigned int state) {
    IMouseKeys keys;
    keys.left = (state & Button1Mask) != 0;
    keys.right = (state & Button3Mask) != 0;
    keys.shift = (state & ShiftMask) != 0;
    keys.ctrl = (state & ControlMask) != 0;
    keys.alt = (state & Mod1Mask) != 0;
    return keys;
}

Visual* AsVisual(void* v) {
    return static_cast<Visual*>(v);
}
GC AsGC(void* gc) {
    return static_cast<GC>(gc);
}

}  // namespace

IGraphicsX11::IGraphicsX11(VexilBase* plug, int width, int height, int fps)
    : IGraphicsDrel(plug, width, height, fps), logic_(*this) {}

IGraphicsX11::~IGraphicsX11() {
    CloseEditorWindow();
}

void* IGraphicsX11::EditorWindow() {
    return display_ ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_)) : nullptr;
}

void* IGraphicsX11::OpenEditorWindow(void* parent) {
    IBox geometry;
    bool reopen = false;
    if (display_) {
        // Reopening keeps where the window was and how large it was. The
        // window's thread writes the geometry, so it is read once that
        // thread has ended.
        CloseEditorWindow();
        geometry = geometry_;
        reopen = true;
    }
    // No thread draws now: the scale asked for last is the one drawn, and a
    // window at another scale takes that scale's size.
    pendingScale_.store(0.0);
    if (drawScale_ != scale_) {
        ApplyDrawScale(scale_);
        reopen = false;
    }
    if (!reopen) {
        geometry.right = geometry.left + DevicePixels(width_, drawScale_);
        geometry.bottom = geometry.top + DevicePixels(height_, drawScale_);
    }
    if (!parent) return nullptr;
    InitXlibThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "vexil editor: cannot connect to the X server\n");
        return nullptr;
    }
    TrapX11Errors(display);
    Window parentWindow = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent));
    XWindowAttributes pa{};
    Window window = 0;
    if (XGetWindowAttributes(display, parentWindow, &pa) && pa.depth > 0) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = kEditorEvents;
        attributes.background_pixmap = None;
        attributes.border_pixel = 0;
        attributes.colormap = pa.colormap;
        window = XCreateWindow(
            display, parentWindow, geometry.left, geometry.top, unsigned(std::max(1, geometry.W())),
            unsigned(std::max(1, geometry.H())), 0, pa.depth, InputOutput, pa.visual,
            CWEventMask | CWBackPixmap | CWBorderPixel | CWColormap, &attributes);
        if (window) XMapWindow(display, window);
    }
    XSync(display, False);
    if (!window || X11ErrorCount(display) > 0 || pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
        std::fprintf(stderr, "vexil editor: cannot create the editor window in 0x%lx\n",
                     static_cast<unsigned long>(parentWindow));
        if (window) XDestroyWindow(display, window);
        XSync(display, False);
        UntrapX11Errors(display);
        XCloseDisplay(display);
        wake_[0] = wake_[1] = -1;
        return nullptr;
    }
    display_ = display;
    window_ = window;
    parent_ = parentWindow;
    visual_ = pa.visual;
    depth_ = pa.depth;
    geometry_ = geometry;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    // What fills the window beyond the editor (PaintMargin): black, pixel 0
    // in a true-colour visual.
    XSetForeground(display_, AsGC(gc_), 0);
    // Our pixels are 0xAARRGGBB words; when the window's visual stores the
    // same layout the surface is handed to the server as it is.
    directImage_ = X11SameLayout(display_, AsVisual(visual_), depth_);
    stop_ = false;
    windowGone_ = false;
    ticks_ = 0;
    capture_ = false;
    keysSelected_ = false;
    exposed_ = IBox{};
    margin_ = true;
    doubleClick_.Reset();
    SyncFromPlug();
    MarkAllChanged();
    if (!hostLoop_) thread_ = std::thread([this] { Run(); });
    return EditorWindow();
}

void IGraphicsX11::ScaleChanged() {
    if (thread_.joinable()) {
        // The window's thread draws; it takes the scale between frames.
        pendingScale_.store(scale_);
        Wake();
        return;
    }
    TakeScale(scale_);
}

void IGraphicsX11::TakeScale(double scale) {
    ApplyDrawScale(scale);
    if (!display_ || windowGone_) return;
    // The whole window at the new size: the server's copy of the old
    // pixels is stale.
    XResizeWindow(display_, window_, unsigned(std::max(1, DevicePixels(width_, scale))),
                  unsigned(std::max(1, DevicePixels(height_, scale))));
    exposed_ = {0, 0, width_, height_};
    // A host may keep the window at the larger size it had.
    margin_ = true;
    XFlush(display_);
}

void IGraphicsX11::TakePendingScale() {
    const double scale = pendingScale_.exchange(0.0);
    if (scale != 0.0 && scale != drawScale_) TakeScale(scale);
}

void IGraphicsX11::CloseEditorWindow() {
    if (!display_) return;
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            // A handler on the window's own thread cannot wait for itself;
            // the host's close request does the rest.
            std::fprintf(stderr, "vexil editor: close requested from the editor's own thread\n");
            return;
        }
        stop_ = true;
        Wake();
        thread_.join();
        LeaveWindowThread();
    }
    // An open entry is abandoned; its window goes with ours.
    logic_.AbandonEntry();
    bool lost = X11ConnectionLost(display_);
    if (!lost) {
        entry_.reset();
        if (gc_) XFreeGC(display_, AsGC(gc_));
        if (!windowGone_) XDestroyWindow(display_, window_);
        // Errors of a window the host already destroyed arrive here, while
        // the connection is still ours.
        XSync(display_, False);
    } else {
        // Its connection is unusable; nothing can be freed through it.
        (void)entry_.release();
    }
    PublishEntry();
    UntrapX11Errors(display_);
    if (!lost) XCloseDisplay(display_);
    close(wake_[0]);
    close(wake_[1]);
    wake_[0] = wake_[1] = -1;
    display_ = nullptr;
    window_ = 0;
    gc_ = nullptr;
    capture_ = false;
}

void IGraphicsX11::Wake() {
    if (wake_[1] >= 0) {
        char c = 1;
        ssize_t r = write(wake_[1], &c, 1);
        (void)r;
    }
}

void IGraphicsX11::Run() {
    EnterWindowThread();
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(EditorWindowLogic::TimerPeriodMs(fps_));
    auto next = Clock::now() + period;
    const int fd = ConnectionNumber(display_);
    while (!stop_) {
        if (X11ConnectionLost(display_)) break;
        TakePendingScale();
        while (!stop_ && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            HandleEvent(event);
            PublishEntry();
        }
        if (stop_ || windowGone_ || X11ConnectionLost(display_)) break;
        auto now = Clock::now();
        if (now >= next) {
            Tick();
            PublishEntry();
            next += period;
            if (next <= now) next = now + period;
        }
        if (!exposed_.Empty()) {
            IBox box = exposed_;
            exposed_ = IBox{};
            RenderArea(box);
        }
        if (margin_) PaintMargin();
        XFlush(display_);
        int timeout =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count());
        if (timeout < 0) timeout = 0;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (XPending(display_) == 0) poll(fds, 2, timeout);
        char drain[16];
        while (read(wake_[0], drain, sizeof drain) > 0) {
        }
    }
}

int IGraphicsX11::EventFd() const {
    return display_ ? ConnectionNumber(display_) : -1;
}

int IGraphicsX11::TimerPeriodMs() const {
    return EditorWindowLogic::TimerPeriodMs(fps_);
}

void IGraphicsX11::HostEvents() {
    if (!display_ || thread_.joinable() || X11ConnectionLost(display_)) return;
    while (!windowGone_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        HandleEvent(event);
        PublishEntry();
    }
    PresentExposed();
}

void IGraphicsX11::HostTimer() {
    if (!display_ || thread_.joinable() || windowGone_ || X11ConnectionLost(display_)) return;
    Tick();
    PublishEntry();
    HostEvents();
}

void IGraphicsX11::PresentExposed() {
    if (windowGone_) return;
    if (!exposed_.Empty()) {
        IBox box = exposed_;
        exposed_ = IBox{};
        RenderArea(box);
    }
    if (margin_) PaintMargin();
    XFlush(display_);
}

// Some hosts make the editor's window larger than the editor: they stretch
// an embedded window to the size of their own, or keep the size it had
// before the editor took a smaller scale. The editor stays at the top left
// and the rest of the window is filled; the window has no background of
// its own (that would flash on every exposure), so unfilled it would show
// stale pixels of an earlier picture or of whatever was on the screen.
void IGraphicsX11::PaintMargin() {
    margin_ = false;
    if (!display_ || windowGone_) return;
    const int w = DevicePixels(width_, drawScale_);
    const int h = DevicePixels(height_, drawScale_);
    const int windowW = geometry_.W(), windowH = geometry_.H();
    if (windowW > w)
        XFillRectangle(display_, window_, AsGC(gc_), w, 0, unsigned(windowW - w),
                       unsigned(std::max(1, windowH)));
    if (windowH > h)
        XFillRectangle(display_, window_, AsGC(gc_), 0, h, unsigned(std::min(w, windowW)),
                       unsigned(windowH - h));
}

void IGraphicsX11::HandleEvent(XEvent& event) {
    if (entry_ && entry_->HandleEvent(event)) return;
    if (event.xany.window != window_) return;
    switch (event.type) {
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            exposed_ = exposed_.Union(UnitCover({e.x, e.y, e.x + e.width, e.y + e.height}));
            if (e.x + e.width > DevicePixels(width_, drawScale_) ||
                e.y + e.height > DevicePixels(height_, drawScale_))
                margin_ = true;
            break;
        }
        case ConfigureNotify: {
            const XConfigureEvent& e = event.xconfigure;
            geometry_ = {e.x, e.y, e.x + e.width, e.y + e.height};
            margin_ = true;
            break;
        }
        case DestroyNotify:
            if (event.xdestroywindow.window == window_) windowGone_ = true;
            break;
        case ButtonPress: {
            const XButtonEvent& b = event.xbutton;
            PointerEvent e;
            e.x = b.x;
            e.y = b.y;
            e.keys = KeysFromState(b.state);
            if (b.button == Button1) {
                e.keys.left = true;
                bool twice = doubleClick_.Press(std::uint32_t(b.time), b.x, b.y);
                e.kind = twice ? PointerKind::LeftDoubleClick : PointerKind::LeftDown;
            } else if (b.button == Button3) {
                e.keys.right = true;
                doubleClick_.Reset();
                e.kind = PointerKind::RightDown;
            } else if (b.button == Button4 || b.button == Button5) {
                e.kind = PointerKind::Wheel;
                e.wheelDelta = b.button == Button4 ? 120 : -120;
            } else {
                break;
            }
            Pointer(e);
            break;
        }
        case ButtonRelease: {
            const XButtonEvent& b = event.xbutton;
            if (b.button != Button1 && b.button != Button3) break;
            PointerEvent e;
            e.kind = b.button == Button1 ? PointerKind::LeftUp : PointerKind::RightUp;
            e.x = b.x;
            e.y = b.y;
            e.keys = KeysFromState(b.state);
            if (b.button == Button1) e.keys.left = false;
            if (b.button == Button3) e.keys.right = false;
            Pointer(e);
            break;
        }
        case MotionNotify: {
            // Only the newest position of a burst matters for a drag.
            while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &event)) {
            }
            const XMotionEvent& m = event.xmotion;
            PointerEvent e;
            e.kind = PointerKind::Move;
            e.x = m.x;
            e.y = m.y;
            e.keys = KeysFromState(m.state);
            Pointer(e);
            break;
        }
        case KeyPress:
            // Selected only while the scale menu is open (FollowScaleMenu).
            if (XLookupKeysym(&event.xkey, 0) == XK_Escape) HandleEscape();
            FollowScaleMenu();
            break;
        case LeaveNotify:
            if (event.xcrossing.mode == NotifyNormal) {
                PointerEvent e;
                e.kind = PointerKind::Leave;
                Pointer(e);
            }
            break;
        default:
            break;
    }
}

void IGraphicsX11::Pointer(const PointerEvent& device) {
    // The window reports device pixels; the editor works in units.
    PointerEvent e = device;
    e.x = UnitCoord(device.x);
    e.y = UnitCoord(device.y);
    // While the entry has the focus only a right press counts; that one
    // does not reach the plug-in, so there is no need for its lock.
    if (logic_.EventsHeldByEntry() && e.kind != PointerKind::RightDown) return;
    if (!LockPlug()) return;
    PointerResult result = logic_.OnPointer(e, capture_);
    UnlockPlug();
    if (result.capture == CaptureChange::Take) capture_ = true;
    if (result.capture == CaptureChange::Release) capture_ = false;
    DropClosedEntry();
    FollowScaleMenu();
}

void IGraphicsX11::FollowScaleMenu() {
    // Keys reach the window only while its menu is open, so that the host's
    // own shortcuts keep working the rest of the time.
    const bool want = ScaleMenu() != nullptr;
    if (want == keysSelected_ || !display_ || windowGone_) return;
    keysSelected_ = want;
    XSelectInput(display_, window_, kEditorEvents | (want ? KeyPressMask : 0));
}

void IGraphicsX11::Tick() {
    ticks_.fetch_add(1, std::memory_order_relaxed);
    if (logic_.EventsHeldByEntry()) return;
    bool applies = logic_.HasEntry() && logic_.EntryStateValue() == EntryApply;
    if (applies && !LockPlug()) return;
    IBox dirty;
    bool paint = logic_.Tick(dirty);
    if (applies) UnlockPlug();
    DropClosedEntry();
    if (paint) exposed_ = exposed_.Union(dirty);
}

void IGraphicsX11::DropClosedEntry() {
    if (entry_ && !logic_.HasEntry()) entry_.reset();
}

namespace {
constexpr unsigned kEntryShown = 1, kEntryList = 2, kEntryDropped = 4, kEntryStateShift = 8;
}

void IGraphicsX11::PublishEntry() {
    unsigned word = unsigned(logic_.EntryStateValue()) << kEntryStateShift;
    if (entry_) {
        word |= kEntryShown;
        if (entry_->IsList()) word |= kEntryList;
        if (entry_->Dropped()) word |= kEntryDropped;
    }
    entryView_.store(word, std::memory_order_release);
}

IGraphicsX11::EntryView IGraphicsX11::ShownEntry() const {
    const unsigned word = entryView_.load(std::memory_order_acquire);
    EntryView view;
    view.shown = (word & kEntryShown) != 0;
    view.list = (word & kEntryList) != 0;
    view.dropped = (word & kEntryDropped) != 0;
    view.state = int(word >> kEntryStateShift);
    return view;
}

// The host may hold the plug-in lock while it waits for this thread to end
// (closing the editor); so this thread only tries the lock and gives up
// when asked to stop.
bool IGraphicsX11::LockPlug() {
    if (!plug_) return true;
    RecursiveLock& lock = plug_->PluginLock();
    while (!lock.TryLock()) {
        if (stop_) return false;
        pollfd wake = {wake_[0], POLLIN, 0};
        poll(&wake, 1, 1);
    }
    return true;
}

void IGraphicsX11::UnlockPlug() {
    if (plug_) plug_->PluginLock().Unlock();
}

bool IGraphicsX11::PresentArea(const IBox& box) {
    if (!display_ || windowGone_ || !drawing_ || !drawing_->Bits()) return true;
    X11PutSurface(display_, window_, AsGC(gc_), AsVisual(visual_), depth_, directImage_, *drawing_,
                  DeviceCover(box));
    return true;
}

void IGraphicsX11::ResizeEditor(int w, int h) {
    IGraphicsDrel::ResizeEditor(w, h);
    if (display_ && !windowGone_) {
        XResizeWindow(display_, window_, unsigned(std::max(1, DevicePixels(w, drawScale_))),
                      unsigned(std::max(1, DevicePixels(h, drawScale_))));
        XFlush(display_);
    }
}

void IGraphicsX11::PromptParamEntry(IWidget* widget, IParameter* param) {
    if (!display_ || windowGone_ || !logic_.CanOpenEntry(widget, param)) return;
    EntryLayout layout;
    if (!EditorWindowLogic::LayoutEntry(widget, param, layout)) return;
    // The entry sits over the widget in device pixels.
    layout.box = DeviceBox(layout.box);
    auto entry = std::make_unique<X11Entry>(display_, window_, layout, logic_,
                                            DevicePixels(width_, drawScale_),
                                            DevicePixels(height_, drawScale_), drawScale_);
    if (!entry->Valid()) return;
    logic_.EntryOpened(entry.get(), widget, param);
    entry_ = std::move(entry);
}

}  // namespace vexil
