/*
 * Windows helpers for the host's frame windows: a window class registered once, whose close button
 * only sets a caller's flag, a pump that drains this thread's queue without blocking, and a GDI
 * read-back of a window's pixels through a top-down 32-bit DIB.
 */
#include "host/Win32Frame.h"

namespace vhost::win32 {
namespace {

constexpr wchar_t kFrameClass[] = L"QuorvexHostFrame";

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE) {
        // The flag is whatever pointer the creator stored in GWLP_USERDATA, and with none stored,
        // closing does nothing. Returning 0 without calling DefWindowProcW keeps the window from
        // being destroyed.
        if (auto* flag = reinterpret_cast<bool*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            *flag = true;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

const wchar_t* FrameClass() {
    // The static's one-time initialisation registers the class at most once per process; a class
    // of that name that already exists counts as success.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = kFrameClass;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered ? kFrameClass : nullptr;
}

void DrainMessages() {
    MSG m;
    // PeekMessageW returns at once on an empty queue, so this never waits for new messages.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

std::vector<std::uint32_t> WindowPixels(HWND window, int width, int height) {
    std::vector<std::uint32_t> pixels;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC windowDc = GetDC(window);
    HDC memoryDc = windowDc ? CreateCompatibleDC(windowDc) : nullptr;
    void* bits = nullptr;
    HBITMAP dib =
        memoryDc ? CreateDIBSection(memoryDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (dib && bits) {
        HGDIOBJ old = SelectObject(memoryDc, dib);
        const bool copied = BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY) != 0;
        // This flushes batched GDI work, so the DIB's bits hold the copy before they are read.
        GdiFlush();
        if (copied) {
            const auto* p = static_cast<const std::uint32_t*>(bits);
            pixels.assign(p, p + std::size_t(width) * std::size_t(height));
            for (auto& px : pixels) px &= 0xffffffu;  // BGRA in memory: 0x00RRGGBB
        }
        // The DIB is deselected before it is deleted, and the objects are freed in reverse order
        // of creation; any failure leaves pixels empty.
        SelectObject(memoryDc, old);
    }
    if (dib) DeleteObject(dib);
    if (memoryDc) DeleteDC(memoryDc);
    if (windowDc) ReleaseDC(window, windowDc);
    return pixels;
}

}  // namespace vhost::win32
