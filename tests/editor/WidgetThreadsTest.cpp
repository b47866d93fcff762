// The editor's threads: a window with an event thread of its own draws
// there while the host's thread shows values (no data race under
// ThreadSanitizer, and the last value is always drawn); a widget written
// from any other thread, such as the audio thread, is reported in debug
// builds.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FakePlug.h"
#include "TestGraphics.h"
#include "framework/editor/EditorThreadCheck.h"

namespace {
TEST(WidgetThreads, TheLastValueFromTheHostThreadIsAlwaysDrawnByTheWindowThread) {
    FakePlug plug;
    auto* g = new TestGraphics(&plug, 64, 64, 18);
    auto* meter = new LogWidget(&plug, {0, 0, 16, 16}, -1, nullptr, "meter");
    auto* knob = new LogWidget(&plug, {16, 0, 32, 16}, 0, nullptr, "knob");
    const int meterIdx = g->AddWidget(meter);
    g->AddWidget(knob);
    plug.AttachEditor(g);

    for (int trial = 0; trial < 20; ++trial) {
        std::atomic<bool> done{false};
        const double last = 0.5 + trial * 0.01;
        std::thread window([&] {
            g->EnterWindowThread();
            while (!done) {
                vexil::IBox box;
                if (g->CollectDirtyArea(box)) g->RenderArea(box);
            }
            for (int tick = 0; tick < 4; ++tick) {
                vexil::IBox box;
                if (g->CollectDirtyArea(box)) g->RenderArea(box);
            }
        });
        for (int i = 0; i < 2000; ++i) {
            g->ApplyWidgetFromPlug(meterIdx, (i % 100) / 100.0);
            g->ApplyParamFromPlug(0, (i % 50) / 50.0, true);
        }
        g->ApplyWidgetFromPlug(meterIdx, last);
        done = true;
        window.join();
        g->LeaveWindowThread();
        ASSERT_DOUBLE_EQ(meter->drawnValue, last) << trial;
        ASSERT_FALSE(meter->NeedsRedraw());
    }
}

std::atomic<int> faults{0};

TEST(WidgetThreads, AWidgetWrittenOutsideTheEditorsThreadsIsReported) {
    if (!VEXIL_EDITOR_THREAD_CHECKS) GTEST_SKIP() << "the thread check is compiled in debug builds";
    FakePlug plug;
    auto* g = new TestGraphics(&plug, 64, 64, 18);
    auto* knob = new LogWidget(&plug, {0, 0, 16, 16}, 0, nullptr, "knob");
    g->AddWidget(knob);
    plug.AttachEditor(g);
    const vexil::EditorThreadFault previous =
        vexil::SetEditorThreadFault([](const char*) { faults.fetch_add(1); });

    // A value from the audio thread, as a product's process call would
    // show it, and a display update from the same thread.
    faults = 0;
    std::thread([&] { g->ApplyParamFromPlug(0, 0.5, true); }).join();
    EXPECT_GT(faults.load(), 0);
    faults = 0;
    std::thread([&] { g->MarkAllChanged(); }).join();
    EXPECT_GT(faults.load(), 0);

    // The thread that made the editor, and a window thread while it runs.
    faults = 0;
    g->ApplyParamFromPlug(0, 0.25, true);
    std::thread([&] {
        g->EnterWindowThread();
        g->ApplyParamFromPlug(0, 0.75, true);
        vexil::IBox box;
        if (g->CollectDirtyArea(box)) g->RenderArea(box);
    }).join();
    EXPECT_EQ(faults.load(), 0);

    // Once let go, the window's thread is no longer the editor's.
    g->LeaveWindowThread();
    std::thread([&] { g->ApplyParamFromPlug(0, 0.5, true); }).join();
    EXPECT_GT(faults.load(), 0);

    vexil::SetEditorThreadFault(previous);
}
}  // namespace
