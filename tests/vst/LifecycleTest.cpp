/*
 * These tests cover the VST2 adapter's lifecycle. An editor factory must advertise an editor and
 * its size without building one, effClose must wait for a plug-in lock held on another thread, and
 * audio, editor and host calls must be able to run on three threads at once. g_editorsAlive counts
 * live CountedEditor objects, so a test can tell whether an editor was built or left behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/editor/IGraphicsOffscreen.h"
#include "tests/vst/FakeHost.h"

namespace {

// The count is atomic because editors could be made or destroyed on whichever thread calls in. The
// tests only ever expect it to be 0.
std::atomic<int> g_editorsAlive{0};

struct CountedEditor : vexil::IGraphicsOffscreen {
    // The width and height match the size given to SetEditorFactory, so the rectangle the host
    // reads equals the editor's size.
    CountedEditor(vexil::VexilBase* plug) : vexil::IGraphicsOffscreen(plug, 274, 350, 18) {
        ++g_editorsAlive;
    }
    ~CountedEditor() override { --g_editorsAlive; }
};

struct GainWithEditor : FixtureGain {
    GainWithEditor() {
        // The size pair is what effEditGetRect reports before any editor exists. The lambda runs
        // only when the host opens the editor, and its double argument is ignored.
        SetEditorFactory({274, 350, [](vexil::VexilBase& plug, double) -> vexil::IGraphics* {
                              return new CountedEditor(&plug);
                          }});
    }
};

}  // namespace

// The product registers an editor factory: the flag and the rectangle are
// there from the start, yet no editor exists until the host opens one, and
// one that cannot open its window is not kept.
TEST(Lifecycle, EditorFactorySetsFlagAndRectAndBuildsNoEditorUntilOpened) {
    FakeHost host;
    vexil::vst2::AEffect* e = vexil::vst2::CreateVexilEffect(
        &FakeHost::Callback, []() -> vexil::VexilBase* { return new GainWithEditor; });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(g_editorsAlive, 0);
    EXPECT_EQ(e->flags & vexil::vst2::effFlagsHasEditor, vexil::vst2::effFlagsHasEditor);
    vexil::vst2::ERect* rect = nullptr;
    // The rectangle comes back through the pointer-to-pointer, with a return of 1. The next call
    // shows that a null pointer gives 0.
    EXPECT_EQ(e->dispatcher(e, vexil::vst2::effEditGetRect, 0, 0, &rect, 0), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 274);
    EXPECT_EQ(rect->bottom, 350);
    EXPECT_EQ(e->dispatcher(e, vexil::vst2::effEditGetRect, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(g_editorsAlive, 0);
    int parent = 0;
    // The offscreen editor has no window to open: failure is 0.
    EXPECT_EQ(e->dispatcher(e, vexil::vst2::effEditOpen, 0, 0, &parent, 0), 0);
    // The count is still 0 after the failed open, so any editor built for it was destroyed again.
    EXPECT_EQ(g_editorsAlive, 0);
    // Closing succeeds even with no editor open.
    EXPECT_EQ(e->dispatcher(e, vexil::vst2::effEditClose, 0, 0, nullptr, 0), 1);
    e->dispatcher(e, vexil::vst2::effClose, 0, 0, nullptr, 0);
    EXPECT_EQ(g_editorsAlive, 0);
}

TEST(Lifecycle, CloseWhileAnotherThreadWaitsOnTheLockIsOrderly) {
    // effClose takes the lock, so a call in progress on another thread ends
    // before the plug-in goes away.
    FakeHost host;
    vexil::vst2::VexilVST* plug = CreateFixture();
    vexil::vst2::AEffect* e = plug->Effect();
    std::atomic<bool> inside{false};
    // The worker unlocks when hold goes out of scope after the sleep. If effClose did not wait for
    // the lock, that unlock would run on a plug-in that had already been destroyed.
    std::thread audio([&] {
        vexil::ScopedLock hold(plug->Plug().PluginLock());
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    while (!inside) std::this_thread::yield();
    e->dispatcher(e, vexil::vst2::effClose, 0, 0, nullptr, 0);
    audio.join();
}

// Audio thread, user-interface thread and a third host thread calling in at
// once. Run under ThreadSanitizer to prove the absence of data races.
TEST(Lifecycle, ThreeThreadsCallingInAtOnce) {
    FakeHost host;
    vexil::vst2::VexilVST* plug = CreateFixture();
    vexil::vst2::AEffect* e = plug->Effect();
    e->dispatcher(e, vexil::vst2::effOpen, 0, 0, nullptr, 0);
    // The announced block is 64 frames, yet the audio thread asks for 100 and 128. Meanwhile the
    // third thread keeps changing the block to 32, 64 or 96, so slicing runs against concurrent
    // block changes.
    e->dispatcher(e, vexil::vst2::effSetBlockSize, 0, 64, nullptr, 0);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        // One vector holds six 128-frame channels, four inputs followed by two outputs. No call
        // uses more than 128 frames.
        std::vector<float> buf(6 * 128, 0.1f);
        float* ins[4] = {&buf[0], &buf[128], &buf[256], &buf[384]};
        float* outs[2] = {&buf[512], &buf[640]};
        std::vector<double> dbuf(6 * 128, 0.1);
        double* dins[4] = {&dbuf[0], &dbuf[128], &dbuf[256], &dbuf[384]};
        double* douts[2] = {&dbuf[512], &dbuf[640]};
        while (!stop) {
            e->processReplacing(e, ins, outs, 100);
            e->process(e, ins, outs, 64);
            e->processDoubleReplacing(e, dins, douts, 128);
        }
    });
    std::thread ui([&] {
        char text[64];
        for (int i = 0; !stop; ++i) {
            // i % 10 / 10.0 cycles the value through 0.0, 0.1, … 0.9.
            plug->Port().SetFromEditor(i % FixtureGain::kNumParams, (i % 10) / 10.0);
            e->dispatcher(e, vexil::vst2::effGetParamDisplay, i % FixtureGain::kNumParams, 0, text,
                          0);
            void* chunk = nullptr;
            const vexil::vst2::VstIntPtr size =
                e->dispatcher(e, vexil::vst2::effGetChunk, 1, 0, &chunk, 0);
            e->dispatcher(e, vexil::vst2::effSetChunk, 1, size, chunk, 0);
        }
    });
    std::thread other([&] {
        char name[256];
        for (int i = 0; !stop; ++i) {
            e->setParameter(e, i % FixtureGain::kNumParams, 0.3f);
            (void)e->getParameter(e, i % FixtureGain::kNumParams);
            e->dispatcher(e, vexil::vst2::effSetProgram, 0, i % FixtureGain::kNumPresets, nullptr,
                          0);
            e->dispatcher(e, vexil::vst2::effGetProgramName, 0, 0, name, 0);
            e->dispatcher(e, vexil::vst2::effSetBlockSize, 0, 32 + (i % 3) * 32, nullptr, 0);
            void* bank = nullptr;
            const vexil::vst2::VstIntPtr size =
                e->dispatcher(e, vexil::vst2::effGetChunk, 0, 0, &bank, 0);
            e->dispatcher(e, vexil::vst2::effSetChunk, 0, size, bank, 0);
        }
    });
    // After 300 ms of contention all three threads are joined, so effClose runs with no call still
    // in flight.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    audio.join();
    ui.join();
    other.join();
    e->dispatcher(e, vexil::vst2::effClose, 0, 0, nullptr, 0);
}
