// The editor of each bundle as a view in a real X11 parent window (on a
// private Xvfb), with a host frame that lends its run loop:
// painted by the loop's timer and event calls alone, attached and removed
// ten times, the handlers registered only while attached, removed twice,
// and removed while audio runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/ScratchSettings.h"
#include "tests/vst3/Vst3TestHost.h"

#if !defined(_WIN32)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "host/EditorHostXvfb.h"
#endif

using namespace vexil::vst3;
using namespace vst3_test;

namespace {

// A host run loop that holds at most one event handler and one timer. A second registration while
// one is held, or unregistering any pointer but the held one, returns kResultFalse, so the test
// sees both a missing and a stray registration.
class RunLoop final : public Counted<IRunLoop> {
  public:
    tresult VST3_API registerEventHandler(IEventHandler* handler, int fd) override {
        // A negative descriptor is refused. The descriptor is never stored; the test calls
        // onFDIsSet itself.
        if (events || fd < 0) return kResultFalse;
        events = handler;
        return kResultOk;
    }
    tresult VST3_API unregisterEventHandler(IEventHandler* handler) override {
        if (handler != events) return kResultFalse;
        events = nullptr;
        return kResultOk;
    }
    // The interval is ignored, because the test fires onTimer by hand.
    tresult VST3_API registerTimer(ITimerHandler* handler, uint64) override {
        if (timer) return kResultFalse;
        timer = handler;
        ++registered;
        return kResultOk;
    }
    tresult VST3_API unregisterTimer(ITimerHandler* handler) override {
        if (handler != timer) return kResultFalse;
        timer = nullptr;
        return kResultOk;
    }
    ITimerHandler* timer = nullptr;
    IEventHandler* events = nullptr;
    // Counts successful timer registrations and is never reset, so after ten attach rounds it must
    // equal 10.
    int registered = 0;
};

// The frame answers the run loop, as Ardour's does.
class Frame final : public Counted<IPlugFrame> {
  public:
    // Hands out the embedded loop as IRunLoop and adds a reference to it. The end-of-test check
    // expects the loop back at one reference, so the view must release what it took.
    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        if (SameId(iid, IRunLoop::kIid)) {
            *obj = static_cast<IRunLoop*>(&loop);
            loop.addRef();
            return kResultOk;
        }
        return Counted<IPlugFrame>::queryInterface(iid, obj);
    }
    // Agrees when told to, and then sizes the view as a host does.
    tresult VST3_API resizeView(IPlugView* view, ViewRect* size) override {
        // Every request is recorded whether or not it is agreed, so a test can count how many
        // sizes the view asked for.
        requests.push_back(*size);
        if (!agree) return kResultFalse;
        // On agreement, the frame calls the view's onSize with the same rect, so the view's size
        // changes inside its own resize request.
        return view->onSize(size);
    }
    RunLoop loop;
    // Off by default, so resize requests are refused until a test sets it.
    bool agree = false;
    std::vector<ViewRect> requests;
};

}  // namespace

TEST(Vst3Editor, AttachedAndRemovedInAParentWindow) {
#if defined(_WIN32)
    GTEST_SKIP() << "the Windows editor is checked through the VST 2 editor tests";
#else
    // A server of its own: the pixels are read back, and another test's
    // window on a shared display would cover them.
    auto xvfb = std::make_unique<vhost::PrivateXvfb>(1280, 1024);
    // One display connection serves every product and round and is closed at the end.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Module module(BundlePath(product.file));
        Instance instance(module);
        // One frame per product is reused across all ten rounds, so its loop's registered count
        // accumulates to 10.
        Frame frame;
        ASSERT_TRUE(instance.Activate(44100.0, 256));
        for (int round = 0; round < 10; ++round) {
            IPlugView* view = instance.controller->createView("editor");
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
            // On this platform the view accepts the X11 embedding type and refuses the Windows
            // one.
            EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
            auto* scale = Query<IPlugViewContentScaleSupport>(view);
            ASSERT_NE(scale, nullptr);
            // Scale 1 fixes the size that getSize and the constraint check are compared against.
            EXPECT_EQ(scale->setContentScaleFactor(1.0f), kResultOk);
            scale->release();
            // The frame is set before attached, so the view can reach the run loop through the
            // frame when it attaches.
            ASSERT_EQ(view->setFrame(&frame), kResultOk);
            ViewRect rect{};
            ASSERT_EQ(view->getSize(&rect), kResultOk);
            // A request far beyond the limit is cut to three times the view's size. rect's left
            // and top are taken as 0, so right and bottom serve as width and height.
            ViewRect asked{10, 10, 5000, 5000};
            EXPECT_EQ(view->checkSizeConstraint(&asked), kResultTrue);
            EXPECT_EQ(asked.right - asked.left, 3 * rect.right);  // at most 3x
            EXPECT_EQ(asked.bottom - asked.top, 3 * rect.bottom);
            // The parent is exactly the view's size, with border width, border and background all
            // 0, so any nonzero pixel read back below was drawn by the editor.
            const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                      static_cast<unsigned>(rect.right),
                                                      static_cast<unsigned>(rect.bottom), 0, 0, 0);
            XMapWindow(display, parent);
            // XSync makes the server create and map the window before its id reaches the view.
            XSync(display, False);
            void* handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent));
            // Attaching under the wrong platform type fails and leaves the view unattached, so the
            // next call is its first real attach.
            EXPECT_EQ(view->attached(handle, "HWND"), kResultFalse);
            ASSERT_EQ(view->attached(handle, "X11EmbedWindowID"), kResultOk);
            ASSERT_NE(frame.loop.timer, nullptr) << "the timer runs in the host's loop";
            ASSERT_NE(frame.loop.events, nullptr) << "the X events come through the host's loop";
            // Four ticks of timer, sync and event call stand in for the host's loop. onFDIsSet
            // gets 0 because the RunLoop keeps no descriptor.
            for (int tick = 0; tick < 4; ++tick) {
                frame.loop.timer->onTimer();
                XSync(display, False);
                frame.loop.events->onFDIsSet(0);
            }
            if (round == 0) {
                // Painted by the host's calls alone: the editor has no thread.
                XImage* image = XGetImage(display, parent, 0, 0, static_cast<unsigned>(rect.right),
                                          static_cast<unsigned>(rect.bottom), AllPlanes, ZPixmap);
                ASSERT_NE(image, nullptr);
                // Samples every seventh pixel in both directions. More than 100 nonzero samples
                // means the editor drew into the parent.
                int lit = 0;
                for (int y = 0; y < rect.bottom; y += 7)
                    for (int x = 0; x < rect.right; x += 7) lit += XGetPixel(image, x, y) != 0;
                XDestroyImage(image);
                EXPECT_GT(lit, 100);
            }
            // The last round removes the view while audio runs.
            std::atomic<bool> stop{false};
            std::thread audio;
            // The audio thread exists only in round 9 and calls Process64 without pause, so
            // removed() runs while another thread is processing blocks.
            if (round == 9)
                audio = std::thread([&] {
                    // Side-chain products get the main input again as the side buffer; others get
                    // none. Results are not checked.
                    std::vector<std::vector<double> > in(2, std::vector<double>(256)), none,
                        out = in;
                    while (!stop.load()) instance.Process64(in, product.sideChain ? in : none, out);
                });
            // removed must also unregister the timer and the event handler, which the next two
            // lines read back from the loop.
            EXPECT_EQ(view->removed(), kResultOk);
            EXPECT_EQ(frame.loop.timer, nullptr) << "the timer leaves with the view";
            EXPECT_EQ(frame.loop.events, nullptr);
            // A second removed returns kResultFalse.
            EXPECT_EQ(view->removed(), kResultFalse);  // twice
            stop = true;
            if (audio.joinable()) audio.join();
            // The frame is cleared before the view is released, and that release must leave zero
            // references.
            EXPECT_EQ(view->setFrame(nullptr), kResultOk);
            EXPECT_EQ(view->release(), 0u);
            // The window is destroyed only after the view has been removed and released.
            XDestroyWindow(display, parent);
            XSync(display, False);
        }
        EXPECT_EQ(frame.loop.registered, 10);
        // Both the frame and its loop are back at one reference, so every view released what it
        // queried or was handed.
        EXPECT_EQ(frame.Refs(), 1u);
        EXPECT_EQ(frame.loop.Refs(), 1u);
    }
    XCloseDisplay(display);
#endif
}

namespace {

// Reads the view's size and records a non-fatal failure if getSize is not ok.
ViewRect SizeOf(IPlugView* view) {
    ViewRect rect{};
    EXPECT_EQ(view->getSize(&rect), kResultOk);
    return rect;
}

}  // namespace

// The host's content scale and the sizes the view takes; getSize, onSize,
// canResize and checkSizeConstraint agree. Sizes only: no window needed.
TEST(Vst3Editor, ContentScaleAndSizesAgree) {
    ScratchSettings settings;
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Module module(BundlePath(product.file));
        Instance instance(module);
        IPlugView* view = instance.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        auto* scale = Query<IPlugViewContentScaleSupport>(view);
        ASSERT_NE(scale, nullptr);
        ASSERT_EQ(scale->setContentScaleFactor(1.0f), kResultOk);
        const ViewRect base = SizeOf(view);
        // Every product's editor is 350 high at scale 1.
        EXPECT_EQ(base.bottom, 350);
        // The factors come out of order and include a return to 1.0, so each size must derive from
        // the base and the factor, not from the previous size. For example, 1.25 times 350 gives
        // lround(437.5) = 438.
        for (float factor : {1.5f, 2.0f, 1.0f, 3.0f, 1.25f}) {
            ASSERT_EQ(scale->setContentScaleFactor(factor), kResultOk) << factor;
            const ViewRect r = SizeOf(view);
            EXPECT_EQ(r.right, std::lround(base.right * double(factor))) << factor;
            EXPECT_EQ(r.bottom, std::lround(base.bottom * double(factor))) << factor;
        }
        // Setting 1.5 first lets the check below tell a refused value from one that reset the
        // scale to 1.
        ASSERT_EQ(scale->setContentScaleFactor(1.5f), kResultOk);
        for (float bad :
             {0.0f, -1.0f, 0.5f, 3.5f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
            // Values below 1.0 or above 3.0, NaN and infinity are refused, and the width stays at
            // 1.5 times the base.
            EXPECT_NE(scale->setContentScaleFactor(bad), kResultOk) << bad;
            EXPECT_EQ(SizeOf(view).right, std::lround(base.right * 1.5)) << bad;
        }
        scale->release();

        EXPECT_EQ(view->canResize(), kResultTrue);
        // Three requests: a width 37 too large at double height, one far smaller than the base,
        // and a tall one. Each is fitted back to the base aspect ratio within 0.01.
        for (ViewRect asked : {ViewRect{0, 0, 2 * base.right + 37, 2 * base.bottom},
                               ViewRect{5, 5, 100, 100}, ViewRect{0, 0, 2000, 9999}}) {
            ViewRect r = asked;
            ASSERT_EQ(view->checkSizeConstraint(&r), kResultTrue);
            // The fitted rect keeps the left edge it was asked with, even when that is 5.
            EXPECT_EQ(r.left, asked.left);
            EXPECT_NEAR(double(r.right - r.left) / (r.bottom - r.top),
                        double(base.right) / base.bottom, 0.01);
            // What the constraint gives, onSize takes, and getSize reports.
            ASSERT_EQ(view->onSize(&r), kResultOk);
            const ViewRect now = SizeOf(view);
            // getSize reports width and height from zero, so they equal the fitted extents
            // whatever left was.
            EXPECT_EQ(now.right, r.right - r.left);
            EXPECT_EQ(now.bottom, r.bottom - r.top);
        }
        ViewRect two{0, 0, 2 * base.right, 2 * base.bottom};
        // The size is fixed at exactly twice the base, so each refused request below is compared
        // against 2 * base.right.
        ASSERT_EQ(view->onSize(&two), kResultOk);
        for (ViewRect bad : {ViewRect{0, 0, 2 * base.right, 2 * base.bottom + 9},
                             ViewRect{0, 0, base.right - 1, base.bottom}, ViewRect{0, 0, 0, 0},
                             ViewRect{0, 0, 4 * base.right, 4 * base.bottom}}) {
            // onSize refuses four rects: one 9 pixels off the aspect ratio, one a pixel narrower
            // than the base, an empty one, and one four times the base. The previous size is kept
            // after each.
            EXPECT_NE(view->onSize(&bad), kResultOk);
            EXPECT_EQ(SizeOf(view).right, 2 * base.right);
        }
        // No frame was set and the view never attached, so release must bring the count to zero.
        EXPECT_EQ(view->release(), 0u);
    }
}

// A rescale while the view is attached and audio runs: the frame is asked
// for each new size, the view takes it, and no value is lost.
TEST(Vst3Editor, RescaledWhileAttachedAndProcessing) {
#if defined(_WIN32)
    GTEST_SKIP() << "the window is checked under X11";
#else
    ScratchSettings settings;
    // The screen is large enough for a parent three times the base size.
    auto xvfb = std::make_unique<vhost::PrivateXvfb>(2560, 1200);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // Only the first product is checked here.
    const Product& product = Products().front();
    Module module(BundlePath(product.file));
    Instance instance(module);
    ASSERT_TRUE(instance.Activate(44100.0, 256));
    for (int i = 0; i < instance.ParamCount(); ++i) {
        ParameterInfo info{};
        ASSERT_EQ(instance.controller->getParameterInfo(i, info), kResultOk);
        // Even indices get 0.25 and odd ones 0.75, so a rescale that reset or shuffled values
        // would show in the final comparison.
        instance.controller->setParamNormalized(info.id, 0.25 + 0.5 * (i % 2));
    }
    const std::vector<double> before = instance.Values();
    Frame frame;
    IPlugView* view = instance.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    auto* scale = Query<IPlugViewContentScaleSupport>(view);
    ASSERT_NE(scale, nullptr);
    ASSERT_EQ(scale->setContentScaleFactor(1.0f), kResultOk);
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    const ViewRect base = SizeOf(view);
    // The parent is three times the base size, room for the largest scale tried.
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                              3 * base.right, 3 * base.bottom, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)),
                             "X11EmbedWindowID"),
              kResultOk);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<std::vector<double> > in(2, std::vector<double>(256)), none, out = in;
        while (!stop.load()) instance.Process64(in, product.sideChain ? in : none, out);
    });
    // Each factor differs from the one before it, starting from 1.0, so each must produce exactly
    // one resize request.
    for (float factor : {2.0f, 1.5f, 3.0f, 1.0f}) {
        frame.requests.clear();
        // With the frame agreeing, resizeView calls onSize, so the view's own size must follow its
        // request.
        frame.agree = true;
        ASSERT_EQ(scale->setContentScaleFactor(factor), kResultOk);
        // The request reaches the frame before setContentScaleFactor returns, on this thread.
        ASSERT_EQ(frame.requests.size(), 1u) << factor;
        EXPECT_EQ(frame.requests[0].right, std::lround(base.right * double(factor)));
        EXPECT_EQ(frame.requests[0].bottom, std::lround(base.bottom * double(factor)));
        EXPECT_EQ(SizeOf(view).right, frame.requests[0].right);
        for (int tick = 0; tick < 3; ++tick) {
            frame.loop.timer->onTimer();
            XSync(display, False);
            // Unlike the timer, the event handler is checked for null before it is called.
            if (frame.loop.events) frame.loop.events->onFDIsSet(0);
        }
    }
    // The same scale again asks for nothing.
    frame.requests.clear();
    // The scale is already 1.0 after the loop, so no request reaches the frame.
    ASSERT_EQ(scale->setContentScaleFactor(1.0f), kResultOk);
    EXPECT_TRUE(frame.requests.empty());
    stop = true;
    audio.join();
    // After all rescales and processing, the values equal the snapshot taken before the view was
    // created.
    EXPECT_EQ(instance.Values(), before);
    scale->release();
    EXPECT_EQ(view->removed(), kResultOk);
    // removed comes before setFrame(nullptr) and release, the same order as in the first test.
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    EXPECT_EQ(view->release(), 0u);
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
#endif
}
