// Parameter changes in the formats whose audio thread never waits: changes
// from other threads wait as pending changes until the audio thread takes
// them, and nothing is lost when they arrive from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/core/TestPlug.h"

TEST(DeferredChanges, EditorAndStateChangesWaitForTheAudioThread) {
    TestPlug plug(3);
    for (int i = 0; i < 3; ++i) plug.Param(i)->SetupContinuous("p", 0, 0, 10, 1);
    plug.host.defers = true;

    plug.Port().SetFromEditor(1, 0.5);
    // The host hears of it and the value is stored at once (displays and
    // state read it), but the signal state is left to the audio thread.
    ASSERT_EQ(plug.events.size(), 1u);
    EXPECT_EQ(plug.events[0], "automate 1 0.000000");
    EXPECT_EQ(plug.Param(1)->Value(), 5.0);

    plug.events.clear();
    plug.Port().TakePendingChanges();
    ASSERT_EQ(plug.events.size(), 1u);
    EXPECT_EQ(plug.events[0], "changed 1 5.000000");
    // Taken once: nothing is left for the next block.
    plug.events.clear();
    plug.Port().TakePendingChanges();
    EXPECT_TRUE(plug.events.empty());

    // A program or state load asks for everything, then a reset.
    plug.events.clear();
    plug.Port().RestartAll();
    EXPECT_TRUE(plug.events.empty());
    plug.Port().TakePendingChanges();
    ASSERT_EQ(plug.events.size(), 4u);
    EXPECT_EQ(plug.events[0], "changed 0 0.000000");
    EXPECT_EQ(plug.events[3], "reset");

    // Without deferral (nothing processing) changes reach the product at once.
    plug.host.defers = false;
    plug.events.clear();
    plug.Port().SetFromEditor(2, 1.0);
    ASSERT_EQ(plug.events.size(), 2u);
    EXPECT_EQ(plug.events[1], "changed 2 10.000000");
    plug.events.clear();
    plug.Port().TakePendingChanges();
    EXPECT_TRUE(plug.events.empty());
}

TEST(DeferredChanges, PendingChangesFromManyThreadsAreAllTaken) {
    constexpr int kParams = 130;  // more than two words of marks
    vexil::PendingChanges pending(kParams);
    std::atomic<bool> go{false};
    std::thread writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w] = std::thread([&, w] {
            while (!go) std::this_thread::yield();
            for (int round = 0; round < 200; ++round)
                for (int i = w; i < kParams; i += 2) pending.Mark(i);
        });
    std::vector<int> seen(kParams, 0);
    go = true;
    for (int t = 0; t < 1000; ++t)
        pending.Take(
            kParams, [&](int i) { ++seen[i]; }, [] {});
    for (auto& w : writers) w.join();
    pending.Take(
        kParams, [&](int i) { ++seen[i]; }, [] {});
    for (int i = 0; i < kParams; ++i) EXPECT_GE(seen[i], 1) << i;
    pending.Mark(kParams);  // out of range: ignored
    pending.Mark(-1);
    bool called = false;
    pending.Take(
        kParams, [&](int) { called = true; }, [] {});
    EXPECT_FALSE(called);
}
