// The display block: groups of slots handed from a writing thread to a
// reading one without a lock and without tearing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/core/DisplayBlock.h"

// A fresh block can already be read and shows write count 0 with every slot at 0. Each
// DisplayWrite makes one group, numbered from 1. A Set outside [0, kSlots) is dropped, and a frame
// read outside that range yields 0.0.
TEST(DisplayBlock, ReadsWhatWasWrittenWithTheWriteCount) {
    vexil::DisplayBlock block;
    vexil::DisplayFrame f;
    ASSERT_TRUE(block.Read(f));
    EXPECT_EQ(f.writes, 0u);
    EXPECT_EQ(f[0], 0.0);
    {
        vexil::DisplayWrite w(block);
        EXPECT_EQ(w.Number(), 1u);
        w.Set(0, 0.25);
        w.Set(vexil::DisplayBlock::kSlots - 1, 1.0);
        w.Set(vexil::DisplayBlock::kSlots, 5.0);  // outside: ignored
        w.Set(-1, 5.0);
    }
    // This read runs after w has gone out of scope, so it sees the whole group and a write count
    // of 1.
    ASSERT_TRUE(block.Read(f));
    EXPECT_EQ(f.writes, 1u);
    EXPECT_EQ(f[0], 0.25);
    EXPECT_EQ(f[vexil::DisplayBlock::kSlots - 1], 1.0);
    EXPECT_EQ(f[vexil::DisplayBlock::kSlots], 0.0);
    EXPECT_EQ(f[-1], 0.0);
}

// Every group sets all slots to its own k, so a frame whose slots disagree would mean a group was
// read while only partly written.
TEST(DisplayBlock, AReaderNeverSeesHalfAGroup) {
    vexil::DisplayBlock block;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int k = 1; k <= 200000; ++k) {
            vexil::DisplayWrite w(block);
            for (int i = 0; i < vexil::DisplayBlock::kSlots; ++i) w.Set(i, double(k));
        }
        done.store(true, std::memory_order_release);
    });
    long good = 0, torn = 0;
    double last = 0.0;
    // The acquire load pairs with the writer's release store, so once done is seen, every group
    // the writer made is visible.
    while (!done.load(std::memory_order_acquire)) {
        vexil::DisplayFrame f;
        // Read can return false while a write is under way, and that attempt is simply skipped.
        if (!block.Read(f)) continue;
        ++good;
        for (int i = 1; i < vexil::DisplayBlock::kSlots; ++i)
            if (f[i] != f[0]) ++torn;
        // Groups arrive in order.
        EXPECT_GE(f[0], last);
        last = f[0];
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    vexil::DisplayFrame f;
    ASSERT_TRUE(block.Read(f));
    // After join, the last group (k = 200000) and its count are what a final read returns.
    EXPECT_EQ(f[0], 200000.0);
    EXPECT_EQ(f.writes, 200000u);
    (void)good;
}
