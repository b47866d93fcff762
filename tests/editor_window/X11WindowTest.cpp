// The Linux editor window under Xvfb: opened into a parent window of the
// test's own, driven by real X events, its pixels read back and compared
// with the offscreen rendering; the host behaviours that crash or hang
// plug-in editors on Linux.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "EditorFixture.h"
#include "XvfbEnvironment.h"
#include "framework/editor/BitmapFont.h"
#include "framework/editor/Drel.h"
#include "framework/editor/EditorWindow.h"
#include "framework/editor/x11/X11Entry.h"
#include "host/X11Pointer.h"

// Xlib last: its macros (None, Bool, Status) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

using namespace fixture;
using namespace std::chrono_literals;

namespace {

// Errors the "host" (this test) sees through its own handler.
std::atomic<int> hostErrors{0};
Display* hostDisplay = nullptr;
std::atomic<int> foreignErrors{0};

int HostErrorHandler(Display* d, XErrorEvent*) {
    if (d == hostDisplay)
        ++hostErrors;
    else
        ++foreignErrors;
    return 0;
}

template <class F>
bool WaitFor(F condition, std::chrono::milliseconds limit = 3000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// Which pixels of a picture are black, row by row.
struct Ink {
    int width = 0, height = 0;
    std::vector<bool> pixels;

    vexil::IBox Bounds() const {
        vexil::IBox box{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[size_t(y) * width + x])
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1)};
        return box.right > box.left ? box : vexil::IBox{};
    }
    // The box's pixels, those outside the picture white.
    std::vector<bool> Crop(const vexil::IBox& box) const {
        std::vector<bool> out;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                out.push_back(x >= 0 && y >= 0 && x < width && y < height &&
                              pixels[size_t(y) * width + x]);
        return out;
    }
};

struct Editor {
    std::unique_ptr<FixturePlug> plug = std::make_unique<FixturePlug>();
    vexil::IGraphicsWindow* graphics = nullptr;  // owned by the plug-in
    Window window = 0;

    Editor() {
        graphics = new vexil::IGraphicsWindow(plug.get(), kWidth, kHeight, kFps);
        BuildEditor(*plug, graphics);
    }
    // A host closes the editor before it deletes the plug-in; the window's
    // thread may still be reporting the last gesture to the plug-in, whose
    // host calls must not run into a half-destroyed object.
    ~Editor() {
        if (plug && graphics) graphics->CloseEditorWindow();
    }
    bool Open(Window parent) {
        void* w = graphics->OpenEditorWindow(reinterpret_cast<void*>(parent));
        window = Window(reinterpret_cast<std::uintptr_t>(w));
        return w != nullptr;
    }
    void WaitTicks(int n) {
        int target = graphics->TickCount() + n;
        ASSERT_TRUE(WaitFor([&] { return graphics->TickCount() >= target; }));
    }
};

class X11Window : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!hostDisplay) {
            hostDisplay = XOpenDisplay(nullptr);
            XSetErrorHandler(HostErrorHandler);
        }
        ASSERT_NE(hostDisplay, nullptr);
        d = hostDisplay;
        parent = NewParent();
        hostErrors = 0;
        foreignErrors = 0;
    }
    void TearDown() override {
        XSync(d, False);
        EXPECT_EQ(foreignErrors.load(), 0)
            << "an error of the editor's connection reached the host";
    }
    // Side by side, so that no editor hides another's pixels.
    Window NewParent(int x = 0, int size = 1) {
        Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, 0, size * kWidth + 40,
                                       size * kHeight + 40, 0, 0, 0x00ff00ff);
        XMapWindow(d, w);
        XSync(d, False);
        return w;
    }

    void Send(Window w, int type, int x, int y, unsigned button, unsigned state) {
        if (type == MotionNotify)
            vhost::x11::SendMotion(d, w, x, y, state, CurrentTime);
        else
            vhost::x11::SendButton(d, w, type, x, y, button, state, ++time_);
    }
    void Key(Window w, KeySym sym) {
        XEvent e{};
        e.xkey.type = KeyPress;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.keycode = XKeysymToKeycode(d, sym);
        e.xkey.same_screen = True;
        XSendEvent(d, w, False, KeyPressMask, &e);
        XFlush(d);
    }
    void Drag(Window w, int x, int y, int dy) {
        Send(w, ButtonPress, x, y, Button1, 0);
        Send(w, MotionNotify, x, y + dy, 0, Button1Mask);
        Send(w, ButtonRelease, x, y + dy, Button1, Button1Mask);
    }

    // Pixels of the window against an offscreen editor whose parameters
    // hold the given plug-in's values. Returns the number of differing
    // pixels (colour only: the window's depth has no alpha).
    int DiffWithOffscreen(Window w, FixturePlug& source, double scale = 1.0) {
        const Picture expected = OffscreenPicture(source, scale);
        XImage* image = XGetImage(d, w, 0, 0, unsigned(expected.width), unsigned(expected.height),
                                  AllPlanes, ZPixmap);
        if (!image) return -1;
        std::vector<std::uint32_t> shown;
        shown.reserve(expected.rgb.size());
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x)
                shown.push_back(std::uint32_t(XGetPixel(image, x, y)));
        XDestroyImage(image);
        return DifferingPixels(expected, shown);
    }

    // The entry's window is on the server and the editor holds the entry
    // (the window exists a moment before the editor has taken it).
    bool EntryShown(Editor& e) {
        return Children(e.window).size() == 1 && e.graphics->ShownEntry().shown;
    }

    std::vector<Window> Children(Window w) {
        Window root = 0, parentOut = 0, *children = nullptr;
        unsigned n = 0;
        std::vector<Window> out;
        if (XQueryTree(d, w, &root, &parentOut, &children, &n)) {
            out.assign(children, children + n);
            if (children) XFree(children);
        }
        return out;
    }

    Display* d = nullptr;
    Window parent = 0;
    Time time_ = 1000;
};

}  // namespace

TEST_F(X11Window, ShowsTheOffscreenPicturesAndFollowsADrag) {
    Editor e;
    ASSERT_TRUE(e.Open(parent));
    EXPECT_EQ(Children(parent), std::vector<Window>{e.window});
    e.WaitTicks(2);
    EXPECT_EQ(DiffWithOffscreen(e.window, *e.plug), 0);

    // 30 pixels up on the 50-pixel knob raises it by 0.1.
    const int x = (kKnobBox.left + kKnobBox.right) / 2, y = (kKnobBox.top + kKnobBox.bottom) / 2;
    double before = e.plug->Param(kKnobParam)->Normalized();
    Drag(e.window, x, y, -30);
    ASSERT_TRUE(WaitFor([&] { return e.plug->Calls().size() >= 3; }));
    auto calls = e.plug->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, 'b');
    EXPECT_EQ(calls[1].kind, 'a');
    EXPECT_EQ(calls[2].kind, 'e');
    EXPECT_NEAR(e.plug->Param(kKnobParam)->Normalized(), before + 0.1, 1e-9);
    e.WaitTicks(2);
    EXPECT_EQ(DiffWithOffscreen(e.window, *e.plug), 0);

    // A value from the host reaches the screen on a tick.
    e.plug->PluginLock().Lock();
    e.graphics->ApplyParamFromPlug(kChoiceParam, 1.0, true);
    e.plug->Param(kChoiceParam)->SetFromNormalized(1.0);
    e.plug->PluginLock().Unlock();
    e.WaitTicks(2);
    EXPECT_EQ(DiffWithOffscreen(e.window, *e.plug), 0);

    // Wheel and double click reset.
    e.plug->ClearCalls();
    Send(e.window, ButtonPress, x, y, Button5, 0);
    ASSERT_TRUE(WaitFor([&] { return !e.plug->Calls().empty(); }));
    EXPECT_NEAR(e.plug->Param(kKnobParam)->Normalized(), before + 0.09, 1e-9);
    Send(e.window, ButtonPress, x, y, Button1, 0);
    Send(e.window, ButtonRelease, x, y, Button1, Button1Mask);
    Send(e.window, ButtonPress, x, y, Button1, 0);
    Send(e.window, ButtonRelease, x, y, Button1, Button1Mask);
    ASSERT_TRUE(WaitFor([&] { return e.plug->Param(kKnobParam)->Normalized() == before; }));
}

TEST_F(X11Window, TypedValueAppliesAndRightButtonCancels) {
    Editor e;
    ASSERT_TRUE(e.Open(parent));
    e.WaitTicks(1);
    const int x = (kKnobBox.left + kKnobBox.right) / 2, y = (kKnobBox.top + kKnobBox.bottom) / 2;
    Send(e.window, ButtonPress, x, y, Button3, 0);
    Send(e.window, ButtonRelease, x, y, Button3, Button3Mask);
    ASSERT_TRUE(WaitFor([&] { return EntryShown(e); }));
    Window entry = Children(e.window)[0];
    XWindowAttributes a{};
    XGetWindowAttributes(d, entry, &a);
    EXPECT_EQ(a.width, 36);
    EXPECT_EQ(a.height, 16);
    EXPECT_EQ(a.x, x - 18);
    EXPECT_EQ(a.y, y - 8);

    // Only one entry at a time.
    Send(e.window, ButtonPress, (kChoiceBox.left + kChoiceBox.right) / 2, y, Button1, 0);
    Send(e.window, ButtonRelease, (kChoiceBox.left + kChoiceBox.right) / 2, y, Button1,
         Button1Mask);

    // Click into it, clear it, type 0.25, Enter.
    Send(entry, ButtonPress, 18, 8, Button1, 0);
    ASSERT_TRUE(WaitFor([&] { return e.graphics->ShownEntry().state == vexil::EntryFocused; }));
    Key(entry, XK_End);
    for (int i = 0; i < 12; ++i) Key(entry, XK_BackSpace);
    for (KeySym k : {XK_0, XK_period, XK_2, XK_5}) Key(entry, k);
    e.plug->ClearCalls();
    Key(entry, XK_Return);
    ASSERT_TRUE(WaitFor([&] { return Children(e.window).empty(); }));
    EXPECT_DOUBLE_EQ(e.plug->Param(kKnobParam)->Value(), 0.25);
    auto calls = e.plug->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, 'a');
    e.WaitTicks(2);
    EXPECT_EQ(DiffWithOffscreen(e.window, *e.plug), 0);

    // The value list of the choice; the right button closes it unapplied.
    const int cx = (kChoiceBox.left + kChoiceBox.right) / 2;
    Send(e.window, ButtonPress, cx, y, Button3, 0);
    Send(e.window, ButtonRelease, cx, y, Button3, Button3Mask);
    ASSERT_TRUE(WaitFor([&] { return EntryShown(e); }));
    EXPECT_TRUE(e.graphics->ShownEntry().list);
    double choice = e.plug->Param(kChoiceParam)->Value();
    Send(e.window, ButtonPress, 5, 5, Button3, 0);
    Send(e.window, ButtonRelease, 5, 5, Button3, Button3Mask);
    ASSERT_TRUE(WaitFor([&] { return Children(e.window).empty(); }));
    EXPECT_EQ(e.plug->Param(kChoiceParam)->Value(), choice);

    // Open the list, drop it down, pick "Hard".
    Send(e.window, ButtonPress, cx, y, Button3, 0);
    Send(e.window, ButtonRelease, cx, y, Button3, Button3Mask);
    ASSERT_TRUE(WaitFor([&] { return EntryShown(e); }));
    Window list = Children(e.window)[0];
    Send(list, ButtonPress, 5, 5, Button1, 0);
    ASSERT_TRUE(WaitFor([&] { return e.graphics->ShownEntry().dropped; }));
    Send(list, ButtonPress, 5, vexil::X11Entry::kFieldHeight + 2 * vexil::X11Entry::kItemHeight + 3,
         Button1, 0);
    ASSERT_TRUE(WaitFor([&] { return Children(e.window).empty(); }));
    EXPECT_EQ(e.plug->Param(kChoiceParam)->Value(), 2.0);

    // Closing with an entry open, reopening: a new entry can be opened.
    Send(e.window, ButtonPress, x, y, Button3, 0);
    ASSERT_TRUE(WaitFor([&] { return EntryShown(e); }));
    e.graphics->CloseEditorWindow();
    ASSERT_TRUE(e.Open(parent));
    Send(e.window, ButtonPress, x, y, Button3, 0);
    ASSERT_TRUE(WaitFor([&] { return EntryShown(e); }));
}

TEST_F(X11Window, EntryTextAndRowsFollowTheEditorScale) {
    // The black pixels a window shows.
    auto blackOf = [&](Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(d, w, &a);
        std::vector<bool> black(size_t(a.width) * size_t(a.height));
        if (XImage* image =
                XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    black[size_t(y) * a.width + x] = (XGetPixel(image, x, y) & 0xffffff) == 0;
            XDestroyImage(image);
        }
        return Ink{a.width, a.height, black};
    };
    Window big = NewParent(0, 3);
    const int x = (kKnobBox.left + kKnobBox.right) / 2, y = (kKnobBox.top + kKnobBox.bottom) / 2;
    const int cx = (kChoiceBox.left + kChoiceBox.right) / 2;
    auto device = [](int units, double s) { return int(std::lround(units * s)); };
    for (double s : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(s);
        Editor e;
        ASSERT_TRUE(e.graphics->SetScale(s));
        ASSERT_TRUE(e.Open(big));
        e.WaitTicks(1);
        // The text field: its box at the editor's scale.
        Send(e.window, ButtonPress, device(x, s), device(y, s), Button3, 0);
        Send(e.window, ButtonRelease, device(x, s), device(y, s), Button3, Button3Mask);
        ASSERT_TRUE(WaitFor([&] { return EntryShown(e); }));
        Window entry = Children(e.window)[0];
        XWindowAttributes a{};
        XGetWindowAttributes(d, entry, &a);
        EXPECT_EQ(a.width, device(36, s));
        EXPECT_EQ(a.height, device(16, s));
        XSync(d, False);
        ASSERT_TRUE(WaitFor([&] { return !blackOf(entry).Bounds().Empty(); }));
        // Its text, centred, is the editor's bitmap font drawn at the device
        // density (the glyphs drawn for it, not 1x ones magnified),
        // whatever fonts the display has.
        const Ink text = blackOf(entry);
        const vexil::IBox bounds = text.Bounds();
        EXPECT_NEAR(bounds.left + bounds.right, a.width, 2);
        EXPECT_NEAR(bounds.top + bounds.bottom, a.height, 2);
        vexil::DrelMemorySurface expected(a.width, a.height);
        vexil::DrelMaskFill(&expected, 0, 0, a.width, a.height, 0, 0xffffffffu);
        vexil::DrawBitmapText(&expected, "0.50", {0, 0, 0, 0}, vexil::AlignLeft,
                              vexil::BitmapTextScaleAt(s), 0xff000000u);
        std::vector<bool> drawn(size_t(a.width) * size_t(a.height));
        for (int py = 0; py < a.height; ++py)
            for (int px = 0; px < a.width; ++px)
                drawn[size_t(py) * a.width + px] = expected.Row(py)[px] == 0xff000000u;
        const Ink want{a.width, a.height, drawn};
        EXPECT_EQ(text.Crop(bounds), want.Crop(want.Bounds()));

        // A click in the gap after "0." puts the caret there, drawn in that
        // gap and over no glyph; a typed 7 lands there: 0.750.
        const vexil::BitmapTextScale glyphs = vexil::BitmapTextScaleAt(s);
        const int advance = glyphs.set->advance * glyphs.magnification;
        const int gap = advance - glyphs.set->width * glyphs.magnification;
        Send(entry, ButtonPress, bounds.left + 2 * advance - 1, a.height / 2, Button1, 0);
        ASSERT_TRUE(WaitFor([&] { return e.graphics->ShownEntry().state == vexil::EntryFocused; }));
        ASSERT_TRUE(WaitFor([&] { return blackOf(entry).pixels != text.pixels; }));
        const Ink withCaret = blackOf(entry);
        int caretPixels = 0;
        for (int py = 0; py < a.height; ++py)
            for (int px = 0; px < a.width; ++px) {
                const size_t i = size_t(py) * a.width + px;
                EXPECT_TRUE(withCaret.pixels[i] || !text.pixels[i]) << px << "," << py;
                if (!withCaret.pixels[i] || text.pixels[i]) continue;
                ++caretPixels;
                EXPECT_GE(px, bounds.left + 2 * advance - gap) << px << "," << py;
                EXPECT_LT(px, bounds.left + 2 * advance) << px << "," << py;
            }
        EXPECT_GE(caretPixels, glyphs.set->height * glyphs.magnification);
        Key(entry, XK_7);
        Key(entry, XK_Return);
        ASSERT_TRUE(WaitFor([&] { return Children(e.window).empty(); }));
        EXPECT_DOUBLE_EQ(e.plug->Param(kKnobParam)->Value(), 0.75);

        // The value list: its field and rows at the scale, a click on the
        // third row's device pixels picks the third value.
        Send(e.window, ButtonPress, device(cx, s), device(y, s), Button3, 0);
        Send(e.window, ButtonRelease, device(cx, s), device(y, s), Button3, Button3Mask);
        ASSERT_TRUE(WaitFor([&] { return EntryShown(e); }));
        Window list = Children(e.window)[0];
        XGetWindowAttributes(d, list, &a);
        EXPECT_EQ(a.height, device(vexil::X11Entry::kFieldHeight, s));
        Send(list, ButtonPress, 5, 5, Button1, 0);
        ASSERT_TRUE(WaitFor([&] { return e.graphics->ShownEntry().dropped; }));
        Send(list, ButtonPress, 5,
             device(vexil::X11Entry::kFieldHeight + 2 * vexil::X11Entry::kItemHeight + 3, s),
             Button1, 0);
        ASSERT_TRUE(WaitFor([&] { return Children(e.window).empty(); }));
        EXPECT_EQ(e.plug->Param(kChoiceParam)->Value(), 2.0);
    }
}

TEST_F(X11Window, ClicksAndDragsMeanTheSameAtEveryScale) {
    Window big = NewParent(0, 3);
    const int x = (kKnobBox.left + kKnobBox.right) / 2, y = (kKnobBox.top + kKnobBox.bottom) / 2;
    for (double s : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        Editor e;
        ASSERT_TRUE(e.graphics->SetScale(s));
        ASSERT_TRUE(e.Open(big));
        XWindowAttributes a{};
        ASSERT_TRUE(XGetWindowAttributes(d, e.window, &a));
        EXPECT_EQ(a.width, std::lround(kWidth * s));
        EXPECT_EQ(a.height, std::lround(kHeight * s));
        // 30 units up on the knob, as device pixels: the same 0.1 at every
        // scale.
        const double before = e.plug->Param(kKnobParam)->Normalized();
        Drag(e.window, int(std::lround(x * s)), int(std::lround(y * s)), -int(std::lround(30 * s)));
        ASSERT_TRUE(WaitFor([&] { return e.plug->Calls().size() >= 3; })) << s;
        EXPECT_EQ(e.plug->Calls()[0].param, kKnobParam) << s;
        EXPECT_NEAR(e.plug->Param(kKnobParam)->Normalized(), before + 0.1, 1e-9) << s;
        // The choice knob's first and last device pixels are the choice's.
        e.plug->ClearCalls();
        for (int px :
             {int(std::lround(kChoiceBox.left * s)), int(std::lround(kChoiceBox.right * s)) - 1}) {
            Send(e.window, ButtonPress, px, int(std::lround(y * s)), Button1, 0);
            Send(e.window, ButtonRelease, px, int(std::lround(y * s)), Button1, Button1Mask);
        }
        ASSERT_TRUE(WaitFor([&] { return e.plug->Calls().size() >= 4; })) << s;
        for (const HostCall& c : e.plug->Calls()) EXPECT_EQ(c.param, kChoiceParam) << s;
        e.WaitTicks(2);
        EXPECT_EQ(DiffWithOffscreen(e.window, *e.plug, s), 0) << s;
    }
    XDestroyWindow(d, big);
}

TEST_F(X11Window, AScaleChangeWhileOpenResizesAndRedrawsTheSameWindow) {
    Window big = NewParent(0, 3);
    Editor e;
    ASSERT_TRUE(e.Open(big));
    e.WaitTicks(1);
    for (double s : {2.0, 1.5, 3.0, 1.0}) {
        const Window before = e.window;
        ASSERT_TRUE(e.graphics->SetScale(s));
        EXPECT_EQ(e.graphics->EditorWindow(), reinterpret_cast<void*>(before));
        ASSERT_TRUE(WaitFor([&] {
            XWindowAttributes a{};
            return XGetWindowAttributes(d, e.window, &a) && a.width == std::lround(kWidth * s) &&
                   a.height == std::lround(kHeight * s);
        })) << s;
        e.WaitTicks(2);
        EXPECT_EQ(DiffWithOffscreen(e.window, *e.plug, s), 0) << s;
    }
    EXPECT_EQ(Children(big).size(), 1u);
    e.graphics->CloseEditorWindow();
    EXPECT_TRUE(Children(big).empty());
    XDestroyWindow(d, big);
}

// Hosts that stretch an embedded window to their own size, or keep the size
// it had before the editor took a smaller scale: the editor stays at the top
// left, and the rest of the window shows neither the parent's pixels nor an
// earlier picture.
TEST_F(X11Window, AWindowTheHostMakesLargerShowsNothingStaleBesideTheEditor) {
    Window big = NewParent(0, 3);
    Editor e;
    ASSERT_TRUE(e.graphics->SetScale(2.0));
    ASSERT_TRUE(e.Open(big));
    e.WaitTicks(2);
    // Pixels of the window outside the editor's w x h that are not black.
    auto stale = [&](int w, int h) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, e.window, &a)) return -1;
        XImage* image =
            XGetImage(d, e.window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image) return -1;
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if ((x >= w || y >= h) && (XGetPixel(image, x, y) & 0xffffff) != 0) ++count;
        XDestroyImage(image);
        return count;
    };
    struct Case {
        double scale;       // the editor's
        int width, height;  // the window's, as the host sets it
    };
    const int width2 = 2 * kWidth, height2 = 2 * kHeight;
    // Stretched at 2x; then 1.5x chosen while the host holds the 2x size.
    for (const Case& c : {Case{2.0, 3 * kWidth, 3 * kHeight}, Case{1.5, width2, height2}}) {
        const int w = int(std::lround(kWidth * c.scale)), h = int(std::lround(kHeight * c.scale));
        if (c.scale != e.graphics->Scale()) {
            ASSERT_TRUE(e.graphics->SetScale(c.scale));
            ASSERT_TRUE(WaitFor([&] {
                XWindowAttributes a{};
                return XGetWindowAttributes(d, e.window, &a) && a.width == w && a.height == h;
            })) << c.scale;
        }
        XResizeWindow(d, e.window, unsigned(c.width), unsigned(c.height));
        XSync(d, False);
        EXPECT_TRUE(WaitFor([&] { return stale(w, h) == 0; })) << c.scale << ": " << stale(w, h);
        e.WaitTicks(2);
        EXPECT_EQ(DiffWithOffscreen(e.window, *e.plug, c.scale), 0) << c.scale;
    }
    XDestroyWindow(d, big);
}

TEST_F(X11Window, CloseUnderThePluginLockWhileTheWindowWaitsForIt) {
    for (int round = 0; round < 5; ++round) {
        Editor e;
        ASSERT_TRUE(e.Open(parent));
        e.WaitTicks(1);
        const int x = (kKnobBox.left + kKnobBox.right) / 2,
                  y = (kKnobBox.top + kKnobBox.bottom) / 2;
        // The host holds the lock (as its dispatcher does for the close
        // call) while the window thread wants it for a knob move.
        std::atomic<bool> closed{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 500 && !closed; ++i) std::this_thread::sleep_for(10ms);
            if (!closed) {
                std::fprintf(stderr, "editor close deadlocked under the plug-in lock\n");
                std::abort();
            }
        });
        e.plug->PluginLock().Lock();
        Drag(e.window, x, y, -20);
        std::this_thread::sleep_for(round * 20ms + 30ms);
        e.graphics->CloseEditorWindow();
        closed = true;
        e.plug->PluginLock().Unlock();
        watchdog.join();
        EXPECT_EQ(e.graphics->EditorWindow(), nullptr);
    }
}

TEST_F(X11Window, ParentDestroyedBeforeCloseAndPluginDeletedWhileOpen) {
    {
        Editor e;
        ASSERT_TRUE(e.Open(parent));
        e.WaitTicks(1);
        XDestroyWindow(d, parent);
        XSync(d, False);
        std::this_thread::sleep_for(100ms);
        e.graphics->CloseEditorWindow();
        // Reopening into a window that is gone fails cleanly.
        EXPECT_FALSE(e.Open(parent));
        parent = NewParent();
        ASSERT_TRUE(e.Open(parent));
        e.WaitTicks(1);
    }  // deleting the plug-in with its editor open
    EXPECT_TRUE(Children(parent).empty());
    // The host's own errors still reach the host's handler.
    XMapWindow(d, Window(0x7ffffff0));
    XSync(d, False);
    EXPECT_EQ(hostErrors.load(), 1);
}

TEST_F(X11Window, ManyOpenCloseCyclesAndReopenKeepsPlace) {
    Editor e;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(e.Open(parent)) << i;
        if (i % 8 == 0) e.WaitTicks(1);
        e.graphics->CloseEditorWindow();
    }
    EXPECT_TRUE(Children(parent).empty());
    ASSERT_TRUE(e.Open(parent));
    XMoveResizeWindow(d, e.window, 7, 9, kWidth - 10, kHeight - 20);
    XSync(d, False);
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(e.Open(parent));  // again, without closing
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(d, e.window, &a));
    EXPECT_EQ(a.x, 7);
    EXPECT_EQ(a.y, 9);
    EXPECT_EQ(a.width, kWidth - 10);
    EXPECT_EQ(a.height, kHeight - 20);
    EXPECT_EQ(Children(parent).size(), 1u);
    EXPECT_FALSE(e.Open(0) != false);
}

TEST_F(X11Window, SeveralEditorsInOneProcess) {
    Editor a, b;
    Window parentB = NewParent(kWidth + 60);
    ASSERT_TRUE(a.Open(parent));
    ASSERT_TRUE(b.Open(parentB));
    const int x = (kKnobBox.left + kKnobBox.right) / 2, y = (kKnobBox.top + kKnobBox.bottom) / 2;
    Drag(a.window, x, y, -30);
    Drag(b.window, x, y, 30);
    ASSERT_TRUE(
        WaitFor([&] { return a.plug->Calls().size() >= 3 && b.plug->Calls().size() >= 3; }));
    EXPECT_GT(a.plug->Param(kKnobParam)->Normalized(), 0.5);
    EXPECT_LT(b.plug->Param(kKnobParam)->Normalized(), 0.5);
    a.WaitTicks(2);
    b.WaitTicks(2);
    EXPECT_EQ(DiffWithOffscreen(a.window, *a.plug), 0);
    EXPECT_EQ(DiffWithOffscreen(b.window, *b.plug), 0);
    a.graphics->CloseEditorWindow();
    b.WaitTicks(1);
    EXPECT_EQ(DiffWithOffscreen(b.window, *b.plug), 0);
    XDestroyWindow(d, parentB);
}

TEST_F(X11Window, OpenTargetReportsWhatTheOpenerDid) {
    Editor e;
    char dir[] = "/tmp/vexil-open-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string opener = std::string(dir) + "/xdg-open";
    const char* savedPath = std::getenv("PATH");
    std::string oldPath = savedPath ? savedPath : "";
    setenv("PATH", dir, 1);
    EXPECT_FALSE(e.graphics->OpenTarget("/nonexistent.pdf", "Manual", nullptr, "not found"));
    struct {
        const char* script;
        bool ok;
    } cases[] = {{"#!/bin/sh\nexit 0\n", true}, {"#!/bin/sh\nexit 4\n", false}};
    for (auto c : cases) {
        std::ofstream(opener) << c.script;
        chmod(opener.c_str(), 0755);
        EXPECT_EQ(e.graphics->OpenTarget("/tmp/doc.pdf", "Manual", nullptr, nullptr), c.ok)
            << c.script;
    }
    // A question cannot be asked here; not asking is not a yes.
    EXPECT_FALSE(e.graphics->OpenTarget("/tmp/doc.pdf", "Manual", "Open it?", nullptr));
    setenv("PATH", oldPath.c_str(), 1);
    unlink(opener.c_str());
    rmdir(dir);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
    return RUN_ALL_TESTS();
}
