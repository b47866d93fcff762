// The one way in for the adapters: which host values reach the store and
// the product's hook, at once or through the pending changes, and which are
// refused without a trace.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/core/TestPlug.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PortPlug : TestPlug {
    PortPlug() : TestPlug(2) {
        Param(0)->SetupContinuous("x", 2, 0, 10, 1);
        Param(1)->SetupChoice("c", 0, 3);
    }
};

}  // namespace

TEST(PluginPort, HostValuesReachTheStoreAndTheHookOrNothing) {
    enum class Way { Plain, Normalized, Pending };
    const struct {
        Way way;
        int index;
        double value;
        bool taken;
        std::vector<std::string> events;  // after the pending changes are taken
        double stored;                    // parameter 0 afterwards
    } cases[] = {
        {Way::Plain, 0, 7.0, true, {"changed 0 7.000000"}, 7.0},
        {Way::Plain, 0, 40.0, true, {"changed 0 10.000000"}, 10.0},
        {Way::Plain, 0, kNaN, false, {}, 2.0},
        {Way::Plain, 5, 1.0, false, {}, 2.0},
        {Way::Plain, -1, 1.0, false, {}, 2.0},
        {Way::Normalized, 0, 0.5, true, {"changed 0 5.000000"}, 5.0},
        {Way::Normalized, 0, 3.0, true, {"changed 0 10.000000"}, 10.0},
        // A position that is not a number keeps the value, as the VST 2
        // host call always has, and still notifies.
        {Way::Normalized, 0, kNaN, true, {"changed 0 2.000000"}, 2.0},
        {Way::Normalized, 2, 0.5, false, {}, 2.0},
        {Way::Pending, 0, 7.0, true, {"changed 0 7.000000"}, 7.0},
        // The value already held is no change: nothing waits for the audio.
        {Way::Pending, 0, 2.0, false, {}, 2.0},
        {Way::Pending, 0, kNaN, false, {}, 2.0},
        {Way::Pending, 9, 1.0, false, {}, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.way) * 100 + c.index);
        PortPlug plug;
        plug.host.defers = true;
        vexil::PluginPort port = plug.Port();
        bool taken = false;
        switch (c.way) {
            case Way::Plain:
                taken = port.SetFromHost(c.index, c.value);
                break;
            case Way::Normalized:
                taken = port.SetNormalizedFromHost(c.index, c.value);
                break;
            case Way::Pending:
                taken = port.SetFromHostPending(c.index, c.value);
                // Stored at once, the product told only by the audio thread.
                EXPECT_TRUE(plug.events.empty());
                port.TakePendingChanges();
                break;
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(plug.events, c.events);
        EXPECT_EQ(plug.Param(0)->Value(), c.stored);
    }
}

TEST(PluginPort, StoredValuesWaitForActivationAndChangesForTheHostAreTakenOnce) {
    PortPlug plug;
    vexil::PluginPort port = plug.Port();
    EXPECT_TRUE(port.StoreNormalized(1, 1.0));
    EXPECT_FALSE(port.StoreNormalized(2, 1.0));
    EXPECT_EQ(plug.Param(1)->Value(), 2.0);
    EXPECT_TRUE(plug.events.empty());

    vexil::PendingChanges marks(plug.NParams());
    marks.Mark(1);
    marks.Mark(0);
    std::vector<std::pair<int, double>> reported;
    auto report = [&](int i, double normalized) { reported.push_back({i, normalized}); };
    port.TakeChangesForHost(marks, report);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].first, 0);
    EXPECT_NEAR(reported[0].second, 0.2, 1e-12);
    EXPECT_EQ(reported[1].first, 1);
    EXPECT_EQ(reported[1].second, 1.0);
    reported.clear();
    port.TakeChangesForHost(marks, report);
    EXPECT_TRUE(reported.empty());
}
