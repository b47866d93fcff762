// The Windows editor window at its scales, under wine: opened into a frame
// window of the test's own on this thread, driven by posted messages, its
// pixels read back and compared with the offscreen rendering at the same
// scale; a screen of another density reported as Windows reports it, to an
// editor made through the format adapters' slot.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "framework/editor/EditorSlot.h"
#include "framework/editor/EditorWindow.h"
#include "host/Win32Frame.h"
#include "tests/support/ScratchSettings.h"

using namespace fixture;

namespace {

constexpr UINT kDpiChanged = 0x02E0;             // WM_DPICHANGED
constexpr UINT kDpiChangedAfterParent = 0x02E3;  // WM_DPICHANGED_AFTERPARENT

// Runs this thread's messages (the editor's timer and paints) for about ms
// milliseconds; at least one pass.
void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        vhost::win32::DrainMessages();
        if (ms > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (std::chrono::steady_clock::now() < end);
}

template <class F>
bool PumpUntil(F condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump(10);
    }
    return true;
}

// A host's top-level window, the editor's parent.
class Frame {
  public:
    Frame() {
        const wchar_t* frameClass = vhost::win32::FrameClass();
        EXPECT_NE(frameClass, nullptr);
        hwnd = CreateWindowExW(0, frameClass, L"frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                               0, 3 * kWidth, 3 * kHeight, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(hwnd, nullptr);
        Pump(0);
    }
    ~Frame() {
        if (hwnd) DestroyWindow(hwnd);
        Pump(0);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    void Resize(int w, int h) {
        SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    int Children() const {
        int n = 0;
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
        return n;
    }

    HWND hwnd = nullptr;
};

std::pair<int, int> ClientSize(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return {int(r.right - r.left), int(r.bottom - r.top)};
}

std::pair<int, int> Scaled(double scale) {
    return {int(std::lround(kWidth * scale)), int(std::lround(kHeight * scale))};
}

// Pixels of the window against an offscreen editor at the given scale whose
// parameters hold the given plug-in's values: the number that differ, -1
// when the window's size is not the offscreen editor's or cannot be read.
int DiffWithOffscreen(HWND w, FixturePlug& source, double scale) {
    const Picture expected = OffscreenPicture(source, scale);
    if (ClientSize(w) != std::make_pair(expected.width, expected.height)) return -1;
    return DifferingPixels(expected,
                           vhost::win32::WindowPixels(w, expected.width, expected.height));
}

bool ShowsOffscreen(HWND w, FixturePlug& source, double scale, int& differing) {
    return PumpUntil([&] { return (differing = DiffWithOffscreen(w, source, scale)) == 0; });
}

// Through the queue like real input, then dispatched.
void Post(HWND w, UINT msg, WPARAM keys, int x, int y) {
    PostMessageW(w, msg, keys, MAKELPARAM(x, y));
    Pump(0);
}

struct Editor {
    std::unique_ptr<FixturePlug> plug = std::make_unique<FixturePlug>();
    vexil::IGraphicsWindow* graphics = nullptr;  // owned by the plug-in
    HWND window = nullptr;

    Editor() {
        graphics = new vexil::IGraphicsWindow(plug.get(), kWidth, kHeight, kFps);
        BuildEditor(*plug, graphics);
    }
    ~Editor() { graphics->CloseEditorWindow(); }
    bool Open(HWND parent) {
        window = static_cast<HWND>(graphics->OpenEditorWindow(parent));
        return window != nullptr;
    }
};

// The fixture with an editor factory, as a product has: its editors are
// made by an EditorSlot.
class SlotPlug : public FixturePlug {
  public:
    SlotPlug() { SetEditorFactory({kWidth, kHeight, &Make}); }

  private:
    static vexil::IGraphics* Make(vexil::VexilBase& plug, double scale) {
        auto* g = new vexil::IGraphicsWindow(&plug, kWidth, kHeight, kFps);
        g->SetScale(scale);
        AddWidgets(static_cast<FixturePlug&>(plug), g);
        return g;
    }
};

}  // namespace

TEST(Win32WindowScale, AScaleChangeWhileOpenResizesAndRepaintsTheSameWindow) {
    Frame frame;
    Editor e;
    ASSERT_TRUE(e.Open(frame.hwnd));
    int differing = 0;
    EXPECT_TRUE(ShowsOffscreen(e.window, *e.plug, 1.0, differing)) << differing;
    for (double s : {2.0, 1.5, 1.0}) {
        ASSERT_TRUE(e.graphics->SetScale(s));
        EXPECT_EQ(e.graphics->EditorWindow(), e.window) << s;
        EXPECT_TRUE(IsWindow(e.window)) << s;
        EXPECT_EQ(ClientSize(e.window), Scaled(s)) << s;
        EXPECT_TRUE(ShowsOffscreen(e.window, *e.plug, s, differing)) << s << ": " << differing;
    }
    EXPECT_EQ(frame.Children(), 1);
    e.graphics->CloseEditorWindow();
    EXPECT_FALSE(IsWindow(e.window));
    EXPECT_EQ(frame.Children(), 0);
}

TEST(Win32WindowScale, AScreensDensityGoesThroughTheSlotUnlessTheHostHasSpoken) {
    ScratchSettings settings;
    SlotPlug plug;
    Frame frame;
    vexil::EditorSlot slot(plug);
    // The desktop's own density (96 DPI in the tests' wine prefix, 192 in a
    // prefix set up so) and another screen's.
    const double desktop = slot.Scale();
    ASSERT_TRUE(desktop == 1.0 || desktop == 2.0) << desktop;
    const double other = desktop == 1.0 ? 2.0 : 1.0;
    std::vector<std::pair<int, int>> asked;
    slot.SetResizeHost([&](int w, int h) {
        asked.emplace_back(w, h);
        frame.Resize(w, h);
        return true;
    });
    vexil::IGraphics* editor = slot.Make();
    ASSERT_NE(editor, nullptr);
    const HWND window = static_cast<HWND>(editor->OpenEditorWindow(frame.hwnd));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ClientSize(window), Scaled(desktop));
    // As Windows reports a move to another screen: the new dots per inch
    // twice, and the window's suggested rectangle on the new screen.
    auto moveToScreen = [&](double scale) {
        const int dpi = int(std::lround(96 * scale));
        RECT suggested{0, 0, kWidth * dpi / 96, kHeight * dpi / 96};
        SendMessageW(window, kDpiChanged, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        Pump(0);
    };

    moveToScreen(other);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{Scaled(other)}));
    EXPECT_EQ(slot.Scale(), other);
    EXPECT_EQ(editor->Scale(), other);
    EXPECT_EQ(editor->EditorWindow(), window);
    EXPECT_EQ(ClientSize(window), Scaled(other));
    int differing = 0;
    EXPECT_TRUE(ShowsOffscreen(window, plug, other, differing)) << differing;

    // Back on the desktop's screen, told as Windows tells a child window
    // inside a per-monitor aware frame: the window reads its own density.
    SendMessageW(window, kDpiChangedAfterParent, 0, 0);
    Pump(0);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(editor->Scale(), desktop);
    EXPECT_EQ(ClientSize(window), Scaled(desktop));

    // The host's word overrules the screen's: nothing asked, nothing changed.
    ASSERT_TRUE(slot.SetHostScale(desktop));
    moveToScreen(other);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(slot.Scale(), desktop);
    EXPECT_EQ(editor->Scale(), desktop);
    EXPECT_EQ(ClientSize(window), Scaled(desktop));
    EXPECT_TRUE(ShowsOffscreen(window, plug, desktop, differing)) << differing;

    // A screen's density is never remembered as the user's choice.
    EXPECT_FALSE(std::filesystem::exists(settings.File()));
    slot.Destroy();
    EXPECT_FALSE(IsWindow(window));
}

TEST(Win32WindowScale, APointInEditorUnitsHitsTheSameWidgetAtEveryScale) {
    Frame frame;
    const int x = (kKnobBox.left + kKnobBox.right) / 2, y = (kKnobBox.top + kKnobBox.bottom) / 2;
    for (double s : {1.0, 2.0}) {
        auto at = [s](int units) { return int(std::lround(units * s)); };
        Editor e;
        ASSERT_TRUE(e.graphics->SetScale(s));
        ASSERT_TRUE(e.Open(frame.hwnd));
        ASSERT_EQ(ClientSize(e.window), Scaled(s));

        // 30 units up on the knob, in device pixels: the same 0.1 at each scale.
        const double before = e.plug->Param(kKnobParam)->Normalized();
        Post(e.window, WM_LBUTTONDOWN, MK_LBUTTON, at(x), at(y));
        Post(e.window, WM_MOUSEMOVE, MK_LBUTTON, at(x), at(y - 30));
        Post(e.window, WM_LBUTTONUP, 0, at(x), at(y - 30));
        EXPECT_NEAR(e.plug->Param(kKnobParam)->Normalized(), before + 0.1, 1e-9) << s;
        std::vector<HostCall> calls = e.plug->Calls();
        ASSERT_FALSE(calls.empty()) << s;
        EXPECT_EQ(calls.front().kind, 'b') << s;
        EXPECT_EQ(calls.back().kind, 'e') << s;
        for (const HostCall& c : calls) EXPECT_EQ(c.param, kKnobParam) << s;

        // The device pixels just outside the choice knob are the background's,
        // its first and last ones the knob's.
        e.plug->ClearCalls();
        for (int px : {at(kChoiceBox.left) - 1, at(kChoiceBox.right)}) {
            Post(e.window, WM_LBUTTONDOWN, MK_LBUTTON, px, at(y));
            Post(e.window, WM_LBUTTONUP, 0, px, at(y));
        }
        EXPECT_TRUE(e.plug->Calls().empty()) << s;
        for (int px : {at(kChoiceBox.left), at(kChoiceBox.right) - 1}) {
            Post(e.window, WM_LBUTTONDOWN, MK_LBUTTON, px, at(y));
            Post(e.window, WM_LBUTTONUP, 0, px, at(y));
        }
        calls = e.plug->Calls();
        EXPECT_GE(calls.size(), 4u) << s;
        for (const HostCall& c : calls) EXPECT_EQ(c.param, kChoiceParam) << s;
    }
}
