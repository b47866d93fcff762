/*
 * Checks the base plug-in's defaults, version encoding, editor-to-host ordering, name truncation,
 * sample-rate validation and locking. Each test uses TestPlug and observes results only through
 * its public calls and recorded events.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "tests/core/TestPlug.h"

TEST(Base, FreshPlugInDefaults) {
    TestPlug plug(3);
    EXPECT_EQ(plug.SampleRate(), 44100.0);
    EXPECT_EQ(plug.BlockSize(), 0);
    EXPECT_EQ(plug.CurrentPreset(), 0);
    EXPECT_FALSE(plug.HasEditor());
    EXPECT_EQ(plug.Param(3), nullptr);
    EXPECT_EQ(plug.Param(-1), nullptr);
}

// The cases fit major*10000 + minor*100 + patch from bytes of the packed value: 0x10002 gives 1,
// 0, 2, which is 10002.
TEST(Base, VersionNumber) {
    const struct {
        int version, decimal;
    } cases[] = {{0x10002, 10002}, {(2 << 16) | (10 << 8) | 5, 21005}, {0, 0}};
    for (const auto& c : cases) {
        TestPlug plug(0, "1-1", 0, c.version);
        EXPECT_EQ(plug.VersionNumber(true), c.decimal);
        EXPECT_EQ(plug.VersionNumber(false), c.version);
    }
}

// The host's automate event must be logged before the changed hook. A normalised 0.5 on a 0-to-10
// range is expected as 5.
TEST(Base, EditorChangeReachesHostBeforeTheValueIsStored) {
    TestPlug plug(2);
    plug.Param(1)->SetupContinuous("x", 0, 0, 10, 1);
    plug.Port().SetFromEditor(1, 0.5);
    ASSERT_EQ(plug.events.size(), 2u);
    EXPECT_EQ(plug.events[0], "automate 1 0.000000");
    EXPECT_EQ(plug.events[1], "changed 1 5.000000");
    plug.Port().SetFromEditor(2, 0.5);  // no such parameter: ignored
    plug.Port().SetFromEditor(-1, 0.5);
    EXPECT_EQ(plug.events.size(), 2u);
}

// Each name is expected to keep exactly the first 127 of the 300 characters.
TEST(Base, NamesAreCutToTheirFields) {
    const std::string longName(300, 'e');
    TestPlug plug(0, "1-1", 0, 0, longName.c_str());
    EXPECT_EQ(std::string(plug.EffectName()), longName.substr(0, 127));
    EXPECT_EQ(std::string(plug.ProductName()), longName.substr(0, 127));
    EXPECT_EQ(std::string(plug.VendorName()), longName.substr(0, 127));
}

// Each bad rate must leave the default of 44100 in place, and a valid rate must then still be
// taken.
TEST(Base, SampleRateRefusesNonsense) {
    TestPlug plug(0);
    for (double bad : {0.0, -48000.0, std::nan(""), double(INFINITY)}) plug.StoreSampleRate(bad);
    EXPECT_EQ(plug.SampleRate(), 44100.0);
    plug.StoreSampleRate(96000.0);
    EXPECT_EQ(plug.SampleRate(), 96000.0);
}

// Each rate is offered after 48 kHz: taken or refused with 48 kHz kept.
TEST(Base, SampleRateRangeIsEightKilohertzTo768) {
    // The accepted range includes both ends: 8000 and 768000 are taken, while 7999.99 and 768000.1
    // are refused.
    const struct {
        double rate;
        bool taken;
    } cases[] = {
        {8000.0, true},        {768000.0, true},
        {11025.0, true},       {384000.0, true},
        {7999.99, false},      {768000.1, false},
        {1e9, false},          {1e30, false},
        {0.0, false},          {-44100.0, false},
        {std::nan(""), false}, {INFINITY, false},
        {-INFINITY, false},    {std::numeric_limits<double>::denorm_min(), false},
    };
    for (const auto& c : cases) {
        TestPlug plug(0);
        plug.StoreSampleRate(48000.0);
        plug.StoreSampleRate(c.rate);
        EXPECT_EQ(plug.SampleRate(), c.taken ? c.rate : 48000.0) << c.rate;
    }
}

// The lock is re-entered twice on the holding thread before another thread tries it.
TEST(Base, TheLockIsRecursiveAndExcludesOtherThreads) {
    TestPlug plug(1);
    vexil::RecursiveLock& lock = plug.PluginLock();
    lock.Lock();
    plug.Port().Reset();  // hooks may take it again on the same thread
    { vexil::ScopedLock inner(lock); }
    std::atomic<bool> entered{false};
    std::thread other([&] {
        vexil::ScopedLock hold(lock);
        entered = true;
    });
    // The sleep gives the other thread time to block. entered must still be false while this
    // thread holds the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered);
    lock.Unlock();
    other.join();
    EXPECT_TRUE(entered);
}
