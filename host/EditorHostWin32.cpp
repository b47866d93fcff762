// The Windows side of EditorHost: a captioned top-level window on the
// calling thread whose HWND goes to effEditOpen. The editor's child window
// lives on the same thread, so Pump() is the message loop that runs its
// timer and paints, pointer messages are posted to the child and dispatched
// at once, and the pixels are copied from the parent's DC into a DIB.
#include <windows.h>

#include <chrono>
#include <string>

#include "host/EditorHost.h"
#include "host/HostError.h"
#include "host/Plugin.h"
#include "host/Win32Frame.h"

namespace vhost {
namespace {

constexpr DWORD kFrameStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

std::wstring Wide(const std::string& text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(std::size_t(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
    wide.resize(wide.size() - 1);
    return wide;
}

class Win32EditorHost : public EditorHost {
  public:
    Win32EditorHost(Plugin& plugin, int width, int height) : EditorHost(plugin, width, height) {}

    ~Win32EditorHost() override {
        plugin_.CloseEditor();
        if (frame_) DestroyWindow(frame_);
        win32::DrainMessages();
    }

    void Create() {
        const wchar_t* frameClass = win32::FrameClass();
        if (!frameClass) throw HostError("cannot register a window class");
        RECT r{0, 0, width_, height_};
        AdjustWindowRectEx(&r, kFrameStyle, FALSE, 0);
        std::wstring title = Wide("quorvex-host: " + plugin_.Name());
        frame_ =
            CreateWindowExW(0, frameClass, title.c_str(), kFrameStyle, 0, 0, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!frame_)
            throw HostError("cannot create a window (error " + std::to_string(GetLastError()) +
                            "); is a display available?");
        SetWindowLongPtrW(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&closeRequested_));
        ShowWindow(frame_, SW_SHOWNOACTIVATE);
        UpdateWindow(frame_);
        win32::DrainMessages();
        if (!plugin_.OpenEditor(frame_))
            throw HostError(plugin_.Path() + ": the editor did not open");
        win32::DrainMessages();
    }

    void* ParentWindow() const override { return frame_; }

    void* EditorWindow() const override {
        HWND child = FindWindowExW(frame_, nullptr, L"VexilWndClass", nullptr);
        // Other plug-ins name their window class as they like.
        if (!child) child = GetWindow(frame_, GW_CHILD);
        return child;
    }

    void Pump(int milliseconds) override {
        using clock = std::chrono::steady_clock;
        auto end = clock::now() + std::chrono::milliseconds(milliseconds);
        auto nextIdle = clock::now();
        do {
            win32::DrainMessages();
            if (clock::now() >= nextIdle) {
                plugin_.EditorIdle();
                // The editor took another size: the window follows.
                if (TakeEditorSize()) {
                    RECT r{0, 0, width_, height_};
                    AdjustWindowRectEx(&r, kFrameStyle, FALSE, 0);
                    SetWindowPos(frame_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                }
                nextIdle = clock::now() + std::chrono::milliseconds(kIdleMs);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
        } while (clock::now() < end);
    }

    EditorPixels Capture() override {
        win32::DrainMessages();
        EditorPixels pixels;
        pixels.width = width_;
        pixels.height = height_;
        pixels.rgb = win32::WindowPixels(frame_, width_, height_);
        if (pixels.rgb.empty()) throw HostError("cannot read the window's pixels");
        return pixels;
    }

    void PointerDown(int x, int y, PointerButton button) override {
        bool left = button == PointerButton::Left;
        held_ = left ? MK_LBUTTON : MK_RBUTTON;
        Post(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, held_, x, y);
    }

    void PointerDrag(int x, int y, PointerButton button) override {
        Post(WM_MOUSEMOVE, button == PointerButton::Left ? MK_LBUTTON : MK_RBUTTON, x, y);
    }

    void PointerUp(int x, int y, PointerButton button) override {
        held_ = 0;
        Post(button == PointerButton::Left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, x, y);
    }

    void Wheel(int x, int y, int notches) override {
        // The wheel message carries screen coordinates.
        POINT p{x, y};
        ClientToScreen(Target(), &p);
        WPARAM wp = MAKEWPARAM(held_, static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA)));
        PostMessageW(Target(), WM_MOUSEWHEEL, wp, MAKELPARAM(p.x, p.y));
        win32::DrainMessages();
    }

  private:
    static constexpr int kIdleMs = 20;

    HWND Target() const {
        HWND w = static_cast<HWND>(EditorWindow());
        if (!w) throw HostError("the editor has no window inside the parent");
        return w;
    }

    // Through the queue like real input, then dispatched before returning
    // so that callers see the effect at once.
    void Post(UINT msg, WPARAM keys, int x, int y) {
        PostMessageW(Target(), msg, keys, MAKELPARAM(x, y));
        win32::DrainMessages();
    }

    HWND frame_ = nullptr;
    WPARAM held_ = 0;
};

}  // namespace

std::unique_ptr<EditorHost> EditorHost::OpenWindow(Plugin& plugin, int width, int height) {
    auto host = std::make_unique<Win32EditorHost>(plugin, width, height);
    host->Create();
    return host;
}

}  // namespace vhost
