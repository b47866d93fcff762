// The editor of each bundle as a view in a real X11 parent window (on a
// private Xvfb), with a host frame that lends its run loop:
// painted by the loop's timer and event calls alone, attached and removed
// ten times, the handlers registered only while attached, removed twice,
// and removed while audio runs.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "tests/vst3/Vst3TestHost.h"

#if !defined(_WIN32)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "host/EditorHostXvfb.h"
#endif

using namespace vst3;
using namespace vst3_test;

namespace {

class RunLoop final : public Counted<IRunLoop> {
  public:
    tresult VST3_API registerEventHandler(IEventHandler* handler, int fd) override {
        if (events || fd < 0) return kResultFalse;
        events = handler;
        return kResultOk;
    }
    tresult VST3_API unregisterEventHandler(IEventHandler* handler) override {
        if (handler != events) return kResultFalse;
        events = nullptr;
        return kResultOk;
    }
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
    int registered = 0;
};

// The frame answers the run loop, as Ardour's does.
class Frame final : public Counted<IPlugFrame> {
  public:
    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        if (SameId(iid, IRunLoop::kIid)) {
            *obj = static_cast<IRunLoop*>(&loop);
            loop.addRef();
            return kResultOk;
        }
        return Counted<IPlugFrame>::queryInterface(iid, obj);
    }
    tresult VST3_API resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }
    RunLoop loop;
};

}  // namespace

TEST(Vst3Editor, AttachedAndRemovedInAParentWindow) {
#if defined(_WIN32)
    GTEST_SKIP() << "the Windows editor is checked through the VST 2 editor tests";
#else
    // A server of its own: the pixels are read back, and another test's
    // window on a shared display would cover them.
    auto xvfb = std::make_unique<vhost::PrivateXvfb>(1280, 1024);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Module module(BundlePath(product.file));
        Instance instance(module);
        Frame frame;
        ASSERT_TRUE(instance.Activate(44100.0, 256));
        for (int round = 0; round < 10; ++round) {
            IPlugView* view = instance.controller->createView("editor");
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
            EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
            auto* scale = Query<IPlugViewContentScaleSupport>(view);
            ASSERT_NE(scale, nullptr);
            EXPECT_EQ(scale->setContentScaleFactor(1.0f), kResultOk);
            scale->release();
            ASSERT_EQ(view->setFrame(&frame), kResultOk);
            ViewRect rect{};
            ASSERT_EQ(view->getSize(&rect), kResultOk);
            ViewRect asked{10, 10, 5000, 5000};
            EXPECT_EQ(view->checkSizeConstraint(&asked), kResultTrue);
            EXPECT_EQ(asked.right - asked.left, rect.right);
            EXPECT_EQ(asked.bottom - asked.top, rect.bottom);
            const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                      static_cast<unsigned>(rect.right),
                                                      static_cast<unsigned>(rect.bottom), 0, 0, 0);
            XMapWindow(display, parent);
            XSync(display, False);
            void* handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent));
            EXPECT_EQ(view->attached(handle, "HWND"), kResultFalse);
            ASSERT_EQ(view->attached(handle, "X11EmbedWindowID"), kResultOk);
            ASSERT_NE(frame.loop.timer, nullptr) << "the timer runs in the host's loop";
            ASSERT_NE(frame.loop.events, nullptr) << "the X events come through the host's loop";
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
                int lit = 0;
                for (int y = 0; y < rect.bottom; y += 7)
                    for (int x = 0; x < rect.right; x += 7) lit += XGetPixel(image, x, y) != 0;
                XDestroyImage(image);
                EXPECT_GT(lit, 100);
            }
            // The last round removes the view while audio runs.
            std::atomic<bool> stop{false};
            std::thread audio;
            if (round == 9)
                audio = std::thread([&] {
                    std::vector<std::vector<double> > in(2, std::vector<double>(256)), none,
                        out = in;
                    while (!stop.load()) instance.Process64(in, product.sideChain ? in : none, out);
                });
            EXPECT_EQ(view->removed(), kResultOk);
            EXPECT_EQ(frame.loop.timer, nullptr) << "the timer leaves with the view";
            EXPECT_EQ(frame.loop.events, nullptr);
            EXPECT_EQ(view->removed(), kResultFalse);  // twice
            stop = true;
            if (audio.joinable()) audio.join();
            EXPECT_EQ(view->setFrame(nullptr), kResultOk);
            EXPECT_EQ(view->release(), 0u);
            XDestroyWindow(display, parent);
            XSync(display, False);
        }
        EXPECT_EQ(frame.loop.registered, 10);
        EXPECT_EQ(frame.Refs(), 1u);
        EXPECT_EQ(frame.loop.Refs(), 1u);
    }
    XCloseDisplay(display);
#endif
}
