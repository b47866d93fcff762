/*
 * Runs the editor on Windows as a child window of a host-supplied parent. Its mouse, paint, timer,
 * key and DPI messages are turned into calls on the shared EditorWindowLogic, and text drawing and
 * off-screen blits go to that window. The window class stays registered while at least one editor
 * window in the module is open, and is unregistered when the last one closes. Parameter entry uses
 * a native EDIT or COMBOBOX child, subclassed to EntryWndProc, which the Entry adapter lets the
 * shared logic read, set and destroy. A scale change drops the cached text font and resizes the
 * window to the new device size.
 */
#include "framework/editor/win32/IGraphicsHwnd.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <wininet.h>
// clang-format on

#include <cstring>
#include <string>

#include "framework/core/EditorScale.h"
#include "framework/core/IParameter.h"
#include "framework/editor/IWidget.h"
#include "framework/platform/Module.h"

namespace vexil {

namespace {

// Id of the editor's single timer; WM_TIMER handling ticks only for this id.
constexpr UINT_PTR kTimerId = 2;
// Control id given to the entry child window.
constexpr int kEntryId = 0x63;
const char kClassName[] = "VexilWndClass";

// Module-wide, touched only by open and close on the host's editor thread.
int openWindows = 0;
// Read by WM_CREATE to set the timer period. It is assigned just before each window is created, so
// each window gets its own editor's rate.
double timerRate = 24.0;

// WM_CREATE stores the creating IGraphicsHwnd, passed as the create parameter, in the window's
// user data and starts the timer. Later messages reach that object only while it still names this
// window as its editor.
LRESULT CALLBACK EditorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        SetTimer(hwnd, kTimerId, UINT(EditorWindowLogic::TimerPeriodMs(int(timerRate))), nullptr);
        return 0;
    }
    auto* g = reinterpret_cast<IGraphicsHwnd*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!g || g->EditorWindow() != hwnd) return DefWindowProcA(hwnd, msg, wp, lp);
    return LRESULT(g->EditorMessage(hwnd, msg, wp, lp));
}

// Same routing for the subclassed entry control, whose user data PromptParamEntry sets right after
// subclassing.
LRESULT CALLBACK EntryWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* g = reinterpret_cast<IGraphicsHwnd*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!g || g->EntryWindow() != hwnd) return DefWindowProcA(hwnd, msg, wp, lp);
    return LRESULT(g->EntryMessage(hwnd, msg, wp, lp));
}

// Per-monitor DPI awareness for the windows this thread creates, where the
// system has it (Windows 10 1607 and later); looked up at run time so that
// older systems still load the plug-in. Restores the previous context when
// it goes.
class PerMonitorDpi {
  public:
    PerMonitorDpi() {
        using SetContext = HANDLE(WINAPI*)(HANDLE);
        HMODULE user = GetModuleHandleA("user32.dll");
        if (!user) return;
        set_ = reinterpret_cast<SetContext>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetThreadDpiAwarenessContext")));
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then the first version.
        if (set_) previous_ = set_(reinterpret_cast<HANDLE>(LONG_PTR(-4)));
        // A refused context makes the call return null, so the older per-monitor context is tried
        // instead.
        if (set_ && !previous_) previous_ = set_(reinterpret_cast<HANDLE>(LONG_PTR(-3)));
    }
    ~PerMonitorDpi() {
        // Restores only when a context was actually set.
        if (set_ && previous_) set_(previous_);
    }
    PerMonitorDpi(const PerMonitorDpi&) = delete;
    PerMonitorDpi& operator=(const PerMonitorDpi&) = delete;

  private:
    HANDLE(WINAPI* set_)(HANDLE) = nullptr;
    HANDLE previous_ = nullptr;
};

constexpr UINT kDpiChanged = 0x02E0;             // WM_DPICHANGED
constexpr UINT kDpiChangedAfterParent = 0x02E3;  // WM_DPICHANGED_AFTERPARENT

// The window's own dots per inch where the system can tell (Windows 10 1607
// and later, looked up at run time); 0 otherwise.
unsigned WindowDpi(HWND hwnd) {
    using ForWindow = UINT(WINAPI*)(HWND);
    // Looked up once and kept for the life of the process.
    static const ForWindow forWindow = [] {
        HMODULE user = GetModuleHandleA("user32.dll");
        return user ? reinterpret_cast<ForWindow>(
                          reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))
                    : nullptr;
    }();
    return forWindow ? forWindow(hwnd) : 0u;
}

RECT ToRect(const IBox& b) {
    return {b.left, b.top, b.right, b.bottom};
}

IMouseKeys KeysFrom(WPARAM wp) {
    IMouseKeys keys;
    keys.left = (wp & MK_LBUTTON) != 0;
    keys.right = (wp & MK_RBUTTON) != 0;
    keys.shift = (wp & MK_SHIFT) != 0;
    keys.ctrl = (wp & MK_CONTROL) != 0;
    // Alt is not among the message's key flags, so it is read from the current key state, where
    // the high bit means down.
    keys.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    return keys;
}

// Keeps the trailing backslash, e.g. C:\a\b.dll gives C:\a\; a path with no backslash gives an
// empty string.
void FolderOf(const char* path, std::string& out) {
    const char* slash = std::strrchr(path, '\\');
    out = slash ? std::string(path, size_t(slash - path + 1)) : std::string();
}

// The connection check only makes sense for addresses on the network; a
// document on this computer opens without one.
bool IsNetworkAddress(const char* target) {
    const char* colon = std::strstr(target, "://");
    if (!colon) return std::strncmp(target, "www.", 4) == 0;
    return _strnicmp(target, "file://", 7) != 0;
}

}  // namespace

// The native entry control as the shared logic sees it.
class IGraphicsHwnd::Entry : public EntryControl {
  public:
    explicit Entry(IGraphicsHwnd& owner) : owner_(owner) {}
    void SetEntryText(const std::string& text) override {
        HWND w = static_cast<HWND>(owner_.entryWindow_);
        if (!w) return;
        // For a list the text is the selection: select the matching item.
        char cls[16] = {};
        GetClassNameA(w, cls, sizeof cls);
        if (_stricmp(cls, "COMBOBOX") == 0) {
            // found stays -1 when no item matches, and CB_SETCURSEL with -1 clears the selection.
            int n = int(SendMessageA(w, CB_GETCOUNT, 0, 0)), found = -1;
            for (int k = 0; k < n; ++k) {
                char item[256] = {};
                // Items of 256 characters or more are not read and stay empty, so they cannot
                // match.
                if (SendMessageA(w, CB_GETLBTEXTLEN, WPARAM(k), 0) < LRESULT(sizeof item))
                    SendMessageA(w, CB_GETLBTEXT, WPARAM(k), LPARAM(item));
                if (text == item) found = k;
            }
            SendMessageA(w, CB_SETCURSEL, WPARAM(found), 0);
        } else {
            SetWindowTextA(w, text.c_str());
        }
    }
    std::string EntryText(int maxChars) override {
        char buffer[256] = {};
        // Clamped to fit the buffer; GetWindowText's count includes the terminating null, hence
        // maxChars + 1.
        if (maxChars > 255) maxChars = 255;
        GetWindowTextA(static_cast<HWND>(owner_.entryWindow_), buffer, maxChars + 1);
        return buffer;
    }
    void DestroyEntry() override {
        HWND w = static_cast<HWND>(owner_.entryWindow_);
        if (w) {
            // The original window procedure is put back before destruction, so the destroy-time
            // messages no longer pass through EntryWndProc.
            SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(owner_.entryProc_));
            DestroyWindow(w);
        }
        // Runs even when there was no window, so the logic always learns that the entry is gone.
        owner_.ClearEntryFields();
    }

  private:
    IGraphicsHwnd& owner_;
};

IGraphicsHwnd::IGraphicsHwnd(VexilBase* plug, int width, int height, int fps)
    : IGraphicsDrel(plug, width, height, fps), logic_(*this), entry_(new Entry(*this)) {}

IGraphicsHwnd::~IGraphicsHwnd() {
    CloseEditorWindow();
    // The text font survives CloseEditorWindow, so it is deleted here.
    if (font_) DeleteObject(static_cast<HFONT>(font_));
}

void* IGraphicsHwnd::ModuleInstance() const {
    return module_ ? module_ : ModuleHandle();
}

// Used both when an entry is destroyed and when the editor closes; in either case the logic drops
// its open entry.
void IGraphicsHwnd::ClearEntryFields() {
    entryWindow_ = nullptr;
    entryProc_ = nullptr;
    logic_.AbandonEntry();
}

void* IGraphicsHwnd::OpenEditorWindow(void* parent) {
    parent_ = parent;
    // The scale asked for last is the one drawn; a window at another scale
    // takes that scale's size.
    bool rescaled = false;
    if (drawScale_ != scale_) {
        TakeScale();
        rescaled = true;
    }
    // By default the window has the editor's size in device pixels at the drawing scale and sits
    // at the parent's top left.
    int x = 0, y = 0, w = DevicePixels(width_, drawScale_), h = DevicePixels(height_, drawScale_);
    if (window_) {
        RECT pr{}, wr{};
        GetWindowRect(static_cast<HWND>(parent), &pr);
        GetWindowRect(static_cast<HWND>(window_), &wr);
        // An existing window is replaced: its offset within the parent is kept, and so is its size
        // unless the scale was just taken.
        CloseEditorWindow();
        x = wr.left - pr.left;
        y = wr.top - pr.top;
        if (!rescaled) {
            w = wr.right - wr.left;
            h = wr.bottom - wr.top;
        }
    }
    HINSTANCE instance = static_cast<HINSTANCE>(ModuleInstance());
    // Class registration is counted by openWindows; a failed create below undoes the count and
    // unregisters when it drops to zero.
    if (openWindows++ == 0) {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = EditorProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = kClassName;
        RegisterClassA(&wc);
    }
    // Read by WM_CREATE, which runs inside the CreateWindowExA call.
    timerRate = fps_;
    HWND hwnd = nullptr;
    {
        // Only the creation happens inside the per-monitor awareness context; the thread's
        // previous context is restored as soon as the block ends.
        const PerMonitorDpi aware;
        hwnd = CreateWindowExA(0, kClassName, "Vexil", WS_CHILD | WS_VISIBLE, x, y, w, h,
                               static_cast<HWND>(parent), nullptr, instance, this);
    }
    if (!hwnd) {
        if (--openWindows == 0) UnregisterClassA(kClassName, instance);
        return nullptr;
    }
    window_ = hwnd;
    tracking_ = false;
    // The new window starts from the plug-in's current values, with everything marked for redraw.
    SyncFromPlug();
    MarkAllChanged();
    return window_;
}

void IGraphicsHwnd::CloseEditorWindow() {
    if (!window_) return;
    // An open entry is abandoned; its window goes with ours.
    ClearEntryFields();
    HWND hwnd = static_cast<HWND>(window_);
    // Cleared first, so a repeated close, including one reached from WM_CLOSE, returns at the
    // check above.
    window_ = nullptr;
    DestroyWindow(hwnd);
    // The last open window unregisters the class.
    if (--openWindows == 0) UnregisterClassA(kClassName, static_cast<HINSTANCE>(ModuleInstance()));
}

// Pointer messages become a single PointerEvent in editor units, handed to logic_.OnPointer, whose
// result decides capture. All other messages are handled in the second switch.
std::intptr_t IGraphicsHwnd::EditorMessage(void* handle, unsigned msg, std::uintptr_t wp,
                                           std::intptr_t lp) {
    HWND hwnd = static_cast<HWND>(handle);
    PointerEvent e;
    // Client coordinates are signed 16-bit values, so a captured pointer left of or above the
    // window gives negative positions.
    e.x = int(short(LOWORD(lp)));
    e.y = int(short(HIWORD(lp)));
    e.keys = KeysFrom(wp);
    bool device = true;  // positions in device pixels, turned into units below
    bool pointer = true;
    switch (msg) {
        case WM_MOUSEMOVE:
            e.kind = PointerKind::Move;
            if (!tracking_ && !logic_.EventsHeldByEntry()) {
                // Requests a single WM_MOUSELEAVE; tracking_ is reset when it arrives, so the next
                // move requests another. No request is made while an entry holds events.
                TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
                tracking_ = TrackMouseEvent(&tme) != 0;
            }
            break;
        case WM_LBUTTONDOWN:
            e.kind = PointerKind::LeftDown;
            break;
        case WM_RBUTTONDOWN:
            e.kind = PointerKind::RightDown;
            break;
        case WM_LBUTTONUP:
            e.kind = PointerKind::LeftUp;
            break;
        case WM_RBUTTONUP:
            e.kind = PointerKind::RightUp;
            break;
        case WM_LBUTTONDBLCLK:
            e.kind = PointerKind::LeftDoubleClick;
            break;
        case WM_MOUSEWHEEL: {
            // Wheel positions arrive in screen coordinates.
            RECT r{};
            GetWindowRect(hwnd, &r);
            e.x -= r.left;
            e.y -= r.top;
            e.kind = PointerKind::Wheel;
            // Signed delta from the high word, e.g. one notch toward the user is -120.
            e.wheelDelta = int(short(HIWORD(wp)));
            break;
        }
        case WM_MOUSELEAVE:
            tracking_ = false;
            e.kind = PointerKind::Leave;
            // WM_MOUSELEAVE carries no position, so nothing is converted.
            device = false;
            break;
        default:
            pointer = false;
            break;
    }
    if (pointer) {
        if (device) {
            e.x = UnitCoord(e.x);
            e.y = UnitCoord(e.y);
        }
        // Capture starts on a left press, and on a right press when no entry is open, so drags
        // keep reaching the window outside its bounds. It is skipped while an entry holds events.
        if (msg == WM_LBUTTONDOWN || (msg == WM_RBUTTONDOWN && !logic_.HasEntry())) {
            if (!logic_.EventsHeldByEntry()) SetCapture(hwnd);
        }
        // The logic is told whether this window currently holds the capture, and its result can
        // take or release it.
        PointerResult r = logic_.OnPointer(e, GetCapture() == hwnd);
        if (!r.handled) return DefWindowProcA(hwnd, msg, wp, lp);
        if (r.capture == CaptureChange::Take && GetCapture() != hwnd) SetCapture(hwnd);
        if (r.capture == CaptureChange::Release) ReleaseCapture();
        return 0;
    }
    switch (msg) {
        case WM_PAINT: {
            // Painted even while an entry has the focus: leaving the update
            // region to the default handling would validate it unpainted.
            RECT r{};
            // Only a non-empty update rect is rendered, as the unit box that covers it.
            if (GetUpdateRect(hwnd, &r, FALSE) && r.right > r.left && r.bottom > r.top) {
                RenderArea(UnitCover({int(r.left), int(r.top), int(r.right), int(r.bottom)}));
                return 0;
            }
            return DefWindowProcA(hwnd, msg, wp, lp);
        }
        case WM_TIMER:
            // Ticks pause while an entry holds events.
            if (logic_.EventsHeldByEntry()) return DefWindowProcA(hwnd, msg, wp, lp);
            if (wp == kTimerId) Tick();
            return 0;
        case WM_CLOSE:
            CloseEditorWindow();
            return 0;
        case WM_KEYDOWN:
            // Escape is consumed only when HandleEscape reports that it used it.
            if (wp == VK_ESCAPE && HandleEscape()) return 0;
            return DefWindowProcA(hwnd, msg, wp, lp);
        case kDpiChanged:
        case kDpiChangedAfterParent: {
            // Moved to a screen of another density: ask for its scale (96
            // dots per inch is 1x); the request handler negotiates the size.
            // The system tells a top-level window the new density; a child,
            // which the editor is inside a host's frame, is only told that
            // its parent's changed and reads its own.
            const unsigned dpi = msg == kDpiChanged ? LOWORD(wp) : WindowDpi(hwnd);
            // For example, 144 dots per inch gives 1.5; scales that are invalid or equal to the
            // current one are ignored.
            const double scale = double(dpi) / 96.0;
            if (ValidEditorScale(scale) && scale != scale_)
                RequestScale(scale, ScaleSource::Screen);
            return 0;
        }
        case WM_COMMAND:
            // The value list reports its choice to us, its parent.
            if (entryWindow_ && reinterpret_cast<HWND>(lp) == entryWindow_ &&
                HIWORD(wp) == CBN_SELCHANGE) {
                logic_.EntryCommitted();
                return 0;
            }
            return DefWindowProcA(hwnd, msg, wp, lp);
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

void IGraphicsHwnd::Tick() {
    IBox dirty;
    // The logic fills dirty in units; the covering device rect is invalidated and painted at once
    // with UpdateWindow instead of waiting for the next WM_PAINT.
    if (logic_.Tick(dirty)) {
        RECT r = ToRect(DeviceCover(dirty));
        InvalidateRect(static_cast<HWND>(window_), &r, FALSE);
        UpdateWindow(static_cast<HWND>(window_));
    }
}

// Focus changes are reported and then passed on. Return, and a WM_COMMAND whose high word is 1,
// commit the entry and are consumed. Everything else goes to the control's original procedure.
std::intptr_t IGraphicsHwnd::EntryMessage(void* handle, unsigned msg, std::uintptr_t wp,
                                          std::intptr_t lp) {
    HWND hwnd = static_cast<HWND>(handle);
    WNDPROC previous = reinterpret_cast<WNDPROC>(entryProc_);
    switch (msg) {
        case WM_SETFOCUS:
            logic_.EntryFocusChanged(true);
            break;
        case WM_KILLFOCUS:
            logic_.EntryFocusChanged(false);
            break;
        case WM_KEYDOWN:
            if (wp == VK_RETURN) {
                logic_.EntryCommitted();
                return 0;
            }
            break;
        case WM_COMMAND:
            if (HIWORD(wp) == 1) {
                logic_.EntryCommitted();
                return 0;
            }
            break;
        default:
            break;
    }
    // Falls back to the default handling when no original procedure was recorded.
    return previous ? CallWindowProcA(previous, hwnd, msg, wp, lp)
                    : DefWindowProcA(hwnd, msg, wp, lp);
}

// Copies the covering device rect from the off-screen drawing's DC inside BeginPaint and EndPaint,
// which also validates the update region. It returns true even when nothing could be copied.
bool IGraphicsHwnd::PresentArea(const IBox& box) {
    HWND hwnd = static_cast<HWND>(window_);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    HDC source = drawing_ ? static_cast<HDC>(drawing_->DeviceContext()) : nullptr;
    const IBox b = DeviceCover(box);
    if (dc && source) BitBlt(dc, b.left, b.top, b.W(), b.H(), source, b.left, b.top, SRCCOPY);
    EndPaint(hwnd, &ps);
    return true;
}

bool IGraphicsHwnd::WriteText(const IFontSpec& font, const char* text, const IBox& box) {
    if (!text) return true;
    HDC dc = drawing_ ? static_cast<HDC>(drawing_->DeviceContext()) : nullptr;
    if (!dc) return false;
    bool justSelected = false;
    // A font is created from the current spec only when none is selected, and it is kept until
    // TakeScale drops it. Only the colour follows each call: it is set when it changes, or right
    // after a new selection.
    if (!fontSelected_) {
        // Height is in device pixels at the drawing scale; escapement and orientation are in
        // tenths of a degree, hence angle * 10.
        HFONT f =
            CreateFontA(DevicePixels(font.size, drawScale_), 0, font.angle * 10, font.angle * 10,
                        font.style == FontBold ? FW_BOLD : 0, font.style == FontItalic, FALSE,
                        FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.face);
        if (!f) return false;
        font_ = f;
        SelectObject(dc, f);
        SetBkMode(dc, TRANSPARENT);
        fontSelected_ = true;
        justSelected = true;
    }
    if (justSelected || !(font.colour == textColour_)) {
        SetTextColor(dc, RGB(font.colour.r, font.colour.g, font.colour.b));
        textColour_ = font.colour;
    }
    UINT align = font.align == AlignCentre  ? DT_CENTER
                 : font.align == AlignRight ? DT_RIGHT
                                            : DT_LEFT;
    // The box is converted to device pixels, and DT_NOCLIP lets text run past it.
    RECT r = ToRect(DeviceBox(box));
    return DrawTextA(dc, text, -1, &r, align | DT_NOCLIP) != 0;
}

void IGraphicsHwnd::ScaleChanged() {
    // Messages run on the thread that made the window, which is the one
    // the host changes the scale from.
    TakeScale();
    HWND hwnd = static_cast<HWND>(window_);
    if (!hwnd) return;
    // Only the size changes; position and z-order are kept.
    SetWindowPos(hwnd, nullptr, 0, 0, DevicePixels(width_, drawScale_),
                 DevicePixels(height_, drawScale_), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The whole window is repainted at the new scale.
    InvalidateRect(hwnd, nullptr, FALSE);
}

void IGraphicsHwnd::TakeScale() {
    // The text font is made for the drawing scale: made again at the next text.
    if (font_) {
        // The stock font is selected first so that the font being deleted is no longer selected in
        // the DC.
        if (HDC dc = drawing_ ? static_cast<HDC>(drawing_->DeviceContext()) : nullptr)
            SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(static_cast<HFONT>(font_));
        font_ = nullptr;
    }
    fontSelected_ = false;
    // Once applied, drawScale_ equals scale_, which is what OpenEditorWindow compares to detect a
    // pending change.
    ApplyDrawScale(scale_);
}

// Grows the window by the device-pixel difference between the old and new sizes. The parent, and
// then the grandparent, grow by the same amount while each step up is a plain, non-MDI child, so
// host frames that wrap the editor follow it.
void IGraphicsHwnd::ResizeEditor(int w, int h) {
    int oldW = width_, oldH = height_;
    IGraphicsDrel::ResizeEditor(w, h);
    HWND hwnd = static_cast<HWND>(window_);
    if (!hwnd) return;
    int dw = DevicePixels(w, drawScale_) - DevicePixels(oldW, drawScale_);
    int dh = DevicePixels(h, drawScale_) - DevicePixels(oldH, drawScale_);
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    auto grow = [&](HWND target) {
        RECT r{};
        GetWindowRect(target, &r);
        SetWindowPos(target, nullptr, 0, 0, r.right - r.left + dw, r.bottom - r.top + dh,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    grow(hwnd);
    auto isPlainChild = [](HWND target) {
        LONG_PTR style = GetWindowLongPtrA(target, GWL_STYLE);
        LONG_PTR ex = GetWindowLongPtrA(target, GWL_EXSTYLE);
        return (style & WS_CHILD) && !(ex & WS_EX_MDICHILD);
    };
    if (isPlainChild(hwnd)) {
        HWND parent = GetParent(hwnd);
        if (parent) {
            grow(parent);
            if (isPlainChild(parent) && GetParent(parent)) grow(GetParent(parent));
        }
    }
    // The old extent, taken before growing, is invalidated.
    RECT old{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    InvalidateRect(hwnd, &old, FALSE);
}

// Opens a native control over the widget: a drop-down list for list parameters, otherwise a
// centred multi-line edit. The control is then subclassed to EntryWndProc and handed to the logic.
void IGraphicsHwnd::PromptParamEntry(IWidget* widget, IParameter* param) {
    if (!window_ || !logic_.CanOpenEntry(widget, param)) return;
    EntryLayout layout;
    if (!EditorWindowLogic::LayoutEntry(widget, param, layout)) return;
    layout.box = DeviceBox(layout.box);  // over the widget, in device pixels
    HINSTANCE instance = static_cast<HINSTANCE>(ModuleInstance());
    HWND parent = static_cast<HWND>(window_);
    HWND w;
    if (layout.isList) {
        w = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST,
                            layout.box.left, layout.box.top, layout.box.W(), layout.box.H(), parent,
                            reinterpret_cast<HMENU>(INT_PTR(kEntryId)), instance, nullptr);
        if (!w) return;
        for (const std::string& item : layout.items)
            SendMessageA(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        // layout.selected chooses the item shown initially.
        SendMessageA(w, CB_SETCURSEL, WPARAM(layout.selected), 0);
    } else {
        w = CreateWindowExA(0, "EDIT", layout.text.c_str(),
                            WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_CENTER, layout.box.left,
                            layout.box.top, layout.box.W(), layout.box.H(), parent,
                            reinterpret_cast<HMENU>(INT_PTR(kEntryId)), instance, nullptr);
        if (!w) return;
    }
    entryWindow_ = w;
    // The previous procedure is kept so EntryMessage can forward to it and DestroyEntry can
    // restore it.
    entryProc_ = reinterpret_cast<void*>(
        SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EntryWndProc)));
    SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // A fixed 14-pixel font, not scaled with the editor.
    HFONT f = CreateFontA(14, 0, 0, 0, 0, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Arial");
    SendMessageA(w, WM_SETFONT, WPARAM(f), FALSE);
    logic_.EntryOpened(entry_.get(), widget, param);
}

void IGraphicsHwnd::ModuleDirectory(std::string& out) {
    char path[256] = {};
    DWORD n = GetModuleFileNameA(static_cast<HMODULE>(ModuleInstance()), path, sizeof path);
    // Empty on failure, or when the path fills the 256-byte buffer and may have been cut short.
    if (n == 0 || n >= sizeof path) {
        out.clear();
        return;
    }
    FolderOf(path, out);
}

// Asks first when a question is given, then opens the target with the shell's open verb, and shows
// failureText when it could not be opened. Network addresses are only opened while the system
// reports a connection.
bool IGraphicsHwnd::OpenTarget(const char* target, const char* caption, const char* question,
                               const char* failureText) {
    if (!target || !*target) return false;
    HWND owner = static_cast<HWND>(window_);
    if (question && MessageBoxA(owner, question, caption, MB_YESNO) != IDYES) return false;
    DWORD state = 0;
    bool connected = !IsNetworkAddress(target) || InternetGetConnectedState(&state, 0);
    if (connected) {
        HINSTANCE r = ShellExecuteA(owner, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
        // ShellExecute reports success with a value above 32.
        if (reinterpret_cast<INT_PTR>(r) > 32) return true;
    }
    if (failureText) MessageBoxA(owner, failureText, caption, MB_OK);
    return false;
}

}  // namespace vexil
