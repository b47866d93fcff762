#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "tests/core/TestPlug.h"

namespace {

struct StatePlug : TestPlug {
    explicit StatePlug(int nPresets = 3) : TestPlug(2, "1-1 2-2", nPresets) {
        Param(0)->SetupContinuous("A", 1, 0, 10, 0.1);
        Param(1)->SetupContinuous("B", 2, -5, 5, 0.1);
    }
};

ChunkWriter Entry(ChunkWriter w, const std::string& name, bool initialized, double a = 0,
                  double b = 0) {
    w.I32(static_cast<std::int32_t>(name.size())).Text(name).Byte(initialized ? 1 : 0);
    if (initialized) w.F64(a).F64(b);
    return w;
}

}  // namespace

TEST(State, ParamsRoundTripAsLittleEndianDoubles) {
    StatePlug plug;
    plug.Param(0)->SetClamped(3.5);
    plug.Param(1)->SetClamped(-4.25);
    vexil::GrowBuffer chunk;
    ASSERT_TRUE(plug.SerializeParams(chunk));
    ASSERT_EQ(chunk.Size(), 16u);
    const unsigned char expected[8] = {0, 0, 0, 0, 0, 0, 0x0C, 0x40};  // 3.5
    EXPECT_EQ(std::memcmp(chunk.Data(), expected, 8), 0);

    StatePlug other;
    other.events.clear();
    EXPECT_EQ(other.UnserializeParams(chunk, 0), 16);
    EXPECT_EQ(other.Param(0)->Value(), 3.5);
    EXPECT_EQ(other.Param(1)->Value(), -4.25);
    EXPECT_EQ(other.events.size(), 3u);  // two changes, one reset
}

// Loading is all or nothing: a chunk without every value is refused and
// nothing changes, not even a hook runs.
TEST(State, ShortChunkChangesNothing) {
    StatePlug plug;
    plug.Param(0)->SetClamped(7);
    plug.Param(1)->SetClamped(4);
    plug.events.clear();
    ChunkWriter one;
    one.F64(2);
    for (const ChunkWriter& w : {ChunkWriter{}, ChunkWriter{}.Byte(0).Byte(0).Byte(0), one,
                                 ChunkWriter{one}.Byte(0).Byte(0).Byte(0).Byte(0)}) {
        EXPECT_EQ(plug.UnserializeParams(w.Buffer(), 0), -1) << w.bytes.size();
        EXPECT_EQ(plug.Param(0)->Value(), 7.0);
        EXPECT_EQ(plug.Param(1)->Value(), 4.0);
        EXPECT_TRUE(plug.events.empty());
    }
}

TEST(State, NonFiniteValuesInAChunkKeepTheOldValue) {
    StatePlug plug;
    ChunkWriter w;
    w.F64(std::numeric_limits<double>::quiet_NaN()).F64(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(plug.UnserializeParams(w.Buffer(), 0), 16);
    EXPECT_EQ(plug.Param(0)->Value(), 1.0);
    EXPECT_EQ(plug.Param(1)->Value(), -5.0);
}

TEST(State, PositionsOutsideTheChunkReadNothing) {
    StatePlug plug;
    ChunkWriter w;
    w.F64(5).F64(3);
    for (int position : {-1, 1, 17, std::numeric_limits<int>::max()}) {
        plug.Param(0)->SetClamped(1);
        const int result = plug.UnserializeParams(w.Buffer(), position);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(plug.Param(0)->Value(), 1.0) << position;
    }
}

TEST(State, BankRoundTripRestoresSlotsAndMakesTheCurrentOneLive) {
    StatePlug plug;
    plug.AddPresetValues("First", 1.5, 2.5);
    plug.AddPresetValues("Second", 7.0, -1.0);
    ASSERT_TRUE(plug.RecallPreset(1));
    vexil::GrowBuffer bank;
    ASSERT_TRUE(plug.SerializeBank(bank));

    StatePlug other;
    ASSERT_TRUE(other.RecallPreset(1));  // current 1: the user preset
    const int end = other.UnserializeBank(bank, 0);
    EXPECT_EQ(end, static_cast<int>(bank.Size()));
    EXPECT_STREQ(other.PresetName(0), "First");
    EXPECT_STREQ(other.PresetName(1), "Second");
    EXPECT_STREQ(other.PresetName(2), "- 2 -");
    EXPECT_FALSE(other.PresetInitialized(2));
    EXPECT_EQ(other.CurrentPreset(), 1);
    EXPECT_EQ(other.Param(0)->Value(), 7.0);
    EXPECT_EQ(other.Param(1)->Value(), -1.0);
}

// Untrusted banks: none may read out of bounds, leave a name unterminated or
// report success where a length is broken; a refused one changes nothing.
TEST(State, HostileBanksFailCleanly) {
    const std::string huge(300, 'N');
    struct Case {
        const char* what;
        ChunkWriter chunk;
        bool ok;
        const char* firstName;
    };
    auto base = [] { return ChunkWriter{}; };
    Case cases[] = {
        {"negative length", base().I32(-8).Byte(1).F64(1).F64(1), false, "Keep"},
        {"length past the end", base().I32(1000).Text("abc").Byte(1), false, "Keep"},
        {"length overflowing", base().I32(std::numeric_limits<std::int32_t>::max()).Byte(0), false,
         "Keep"},
        {"truncated length", base().Byte(3).Byte(0), false, "Keep"},
        {"empty chunk", base(), false, "Keep"},
        {"name without flag", base().I32(3).Text("abc"), false, "Keep"},
        {"flag without values",
         Entry(Entry(base(), "a", false), "b", false).I32(1).Text("c").Byte(1), false, "Keep"},
        {"zero length", Entry(Entry(Entry(base(), "", true), "b", false), "c", false), true, ""},
        {"name of 300 bytes is cut",
         Entry(Entry(Entry(base(), huge, true), "b", false), "c", false), true, nullptr},
        {"fewer entries", Entry(base(), "only", true), false, "Keep"},
    };
    for (Case& c : cases) {
        StatePlug plug;
        plug.AddPresetValues("Keep", 4.0, 4.0);
        const int result = plug.UnserializeBank(c.chunk.Buffer(), 0);
        EXPECT_EQ(result >= 0, c.ok) << c.what;
        for (int i = 0; i < plug.NPresets(); ++i)
            EXPECT_LT(std::strlen(plug.PresetName(i)), 256u) << c.what;
        if (c.firstName)
            EXPECT_STREQ(plug.PresetName(0), c.firstName) << c.what;
        else
            EXPECT_EQ(std::string(plug.PresetName(0)), huge.substr(0, 255)) << c.what;
        EXPECT_TRUE(std::isfinite(plug.Param(0)->Value())) << c.what;
    }
}

namespace {

// Everything a bank load may touch, in a form that compares exactly.
std::string Snapshot(StatePlug& plug) {
    vexil::GrowBuffer bank;
    plug.SerializeBank(bank);
    vexil::GrowBuffer live;
    plug.SerializeParams(live);
    std::string s(reinterpret_cast<const char*>(bank.Data()), bank.Size());
    s.append(reinterpret_cast<const char*>(live.Data()), live.Size());
    return s + "|" + std::to_string(plug.CurrentPreset());
}

}  // namespace

// A bank cut anywhere is refused without a trace: slots, live values,
// current slot and hooks all stay as they were. Cut after the flag of an
// empty slot that claims values is the case that used to leave a slot
// marked initialized without values, and the next saved bank misaligned.
TEST(State, BankCutAnywhereChangesNothing) {
    StatePlug source(4);
    source.AddPresetValues("First", 1.5, 2.5);
    source.AddPresetValues("Second", 7.0, -1.0);
    vexil::GrowBuffer real;
    ASSERT_TRUE(source.SerializeBank(real));
    std::string bytes(reinterpret_cast<const char*>(real.Data()), real.Size());
    const std::size_t emptyFlag = bytes.size() - 1 - (4 + 5) - 1;  // flag of "- 2 -"
    ASSERT_EQ(bytes[emptyFlag], 0);
    std::string claimsValues = bytes.substr(0, emptyFlag + 1);
    claimsValues.back() = 1;

    StatePlug plug(4);
    plug.AddPresetValues("Mine", 3.0, 3.0);
    ASSERT_TRUE(plug.RecallPreset(1));  // user preset 1 from the live values
    plug.Param(0)->SetClamped(9.0);
    const std::string before = Snapshot(plug);
    auto refused = [&](const std::string& cut) {
        plug.events.clear();
        ChunkWriter w;
        w.Text(cut);
        EXPECT_EQ(plug.UnserializeBank(w.Buffer(), 0), -1) << cut.size();
        EXPECT_TRUE(plug.events.empty()) << cut.size();
        return Snapshot(plug) == before;
    };
    for (std::size_t n = 0; n < bytes.size(); ++n)
        ASSERT_TRUE(refused(bytes.substr(0, n))) << "cut at " << n;
    ASSERT_TRUE(refused(claimsValues));

    ChunkWriter whole;
    whole.Text(bytes);
    EXPECT_EQ(plug.UnserializeBank(whole.Buffer(), 0), static_cast<int>(bytes.size()));
    vexil::GrowBuffer again;
    ASSERT_TRUE(plug.SerializeBank(again));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.Data()), again.Size()), bytes);
}

// Applying entries one after the other is what a bank means for the live
// values: a value that is not a number keeps the one the entry before left.
TEST(State, BankEntriesPassThroughTheLiveValues) {
    StatePlug plug(3);
    plug.AddPresetValues("Keep", 4.0, 4.0);
    ASSERT_TRUE(plug.RecallPreset(2));  // current: a user preset made now
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ChunkWriter w = Entry(Entry(ChunkWriter{}, "A", true, 20.0, 3.0), "B", true, nan, nan);
    w = Entry(w, "C", false);
    ASSERT_GT(plug.UnserializeBank(w.Buffer(), 0), 0);
    auto values = [&](int slot) {
        const vexil::GrowBuffer& v = plug.Preset(slot)->values;
        EXPECT_EQ(v.Size(), 16u);
        return std::pair{v.As<double>()[0], v.As<double>()[1]};
    };
    EXPECT_EQ(values(0), std::pair(10.0, 3.0));  // clamped into range
    EXPECT_EQ(values(1), std::pair(10.0, 3.0));  // NaN: what entry A left
    // The current slot came without values: it becomes a user preset of the
    // values the last entry left live.
    EXPECT_TRUE(plug.PresetInitialized(2));
    EXPECT_STREQ(plug.PresetName(2), "user preset 1");
    EXPECT_EQ(values(2), std::pair(10.0, 3.0));
    EXPECT_EQ(plug.CurrentPreset(), 2);
}
