// The desktop's scale on Windows: the DPI of the parent window's monitor
// where the system can tell (Windows 10 1607 and later, looked up at run
// time), else the system DPI, else the screen's logical pixels.
#include <windows.h>

#include "framework/editor/DesktopScale.h"

namespace vexil {

namespace {

template <typename F>
F User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

double LookupDesktopScale(void* parent) {
    using ForWindow = UINT(WINAPI*)(HWND);
    using ForSystem = UINT(WINAPI*)();
    if (parent) {
        if (auto forWindow = User32Function<ForWindow>("GetDpiForWindow"))
            if (const double scale = DesktopScaleFromDpi(forWindow(static_cast<HWND>(parent)));
                scale > 0.0)
                return scale;
    }
    if (auto forSystem = User32Function<ForSystem>("GetDpiForSystem"))
        if (const double scale = DesktopScaleFromDpi(forSystem()); scale > 0.0) return scale;
    double scale = 0.0;
    if (HDC screen = GetDC(nullptr)) {
        scale = DesktopScaleFromDpi(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    return scale > 0.0 ? scale : 1.0;
}

}  // namespace vexil
