// The state the newer formats store: a round trip restores every value, the
// bank and the current program; anything damaged or foreign is refused with
// nothing changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/ProductState.h"
#include "tests/core/TestPlug.h"

namespace {

void SetUpPlug(TestPlug& plug) {
    plug.Param(0)->SetupContinuous("a", 1, 0, 10, 0.5);
    plug.Param(1)->SetupToggle("b", false);
    plug.AddPresetValues("First", 2.0, 1);
    plug.AddPresetValues("Second", 7.5, 0);
}

std::vector<unsigned char> Saved(TestPlug& plug) {
    vexil::GrowBuffer out;
    EXPECT_TRUE(vexil::SaveProductState(plug, out));
    return {out.Data(), out.Data() + out.Size()};
}

}  // namespace

TEST(ProductState, RoundTripIntoAFreshInstance) {
    TestPlug a(2, "2-2", 3);
    SetUpPlug(a);
    a.RecallPreset(1);
    a.Param(0)->SetClamped(9.0);  // an edit on top of the program
    const std::vector<unsigned char> state = Saved(a);

    TestPlug b(2, "2-2", 3);
    SetUpPlug(b);
    ASSERT_TRUE(vexil::LoadProductState(b, state.data(), state.size()));
    EXPECT_EQ(b.CurrentPreset(), 1);
    EXPECT_EQ(b.Param(0)->Value(), 9.0);
    EXPECT_EQ(b.Param(1)->Value(), 0.0);
    EXPECT_STREQ(b.PresetName(0), "First");
    EXPECT_EQ(Saved(b), state);  // written back byte for byte
}

TEST(ProductState, DamagedOrForeignStateChangesNothing) {
    TestPlug a(2, "2-2", 3);
    SetUpPlug(a);
    a.RecallPreset(1);
    const std::vector<unsigned char> state = Saved(a);

    TestPlug b(2, "2-2", 3);
    SetUpPlug(b);
    b.RecallPreset(0);
    const std::vector<unsigned char> before = Saved(b);
    auto refused = [&](const std::vector<unsigned char>& bytes, const std::string& what) {
        EXPECT_FALSE(vexil::LoadProductState(b, bytes.data(), bytes.size())) << what;
        EXPECT_EQ(Saved(b), before) << what;
    };
    for (std::size_t n = 0; n < state.size(); ++n)
        refused({state.begin(), state.begin() + static_cast<long>(n)},
                "cut at " + std::to_string(n));

    std::vector<unsigned char> longer = state;
    longer.push_back(0);
    refused(longer, "trailing byte");
    std::vector<unsigned char> badMagic = state;
    badMagic[0] = 'X';
    refused(badMagic, "magic");
    std::vector<unsigned char> future = state;
    future[4] = 2;
    refused(future, "newer layout");
    std::vector<unsigned char> huge = state;
    std::memset(&huge[8], 0xff, 4);  // id length
    refused(huge, "id length");
    std::vector<unsigned char> program = state;
    const std::size_t programAt = 16 + std::strlen("com.norvu.test");
    std::memset(&program[programAt], 0x7f, 4);
    refused(program, "program out of range");

    const std::vector<unsigned char> foreign = [&] {
        // Same layout, another product's id.
        std::vector<unsigned char> s = state;
        s[12] = 'X';
        return s;
    }();
    refused(foreign, "foreign product");
    EXPECT_FALSE(vexil::LoadProductState(b, nullptr, 10));
}

// The cap readers apply sits near the longest state a product can write:
// every program filled under a name of the full length still loads, and it
// is not far below the cap.
TEST(ProductState, TheLongestStateLoadsAndTheCapIsNearIt) {
    const std::string name(vexil::PresetRecord::kNameSize - 1, 'n');
    auto build = [&](TestPlug& plug) {
        plug.Param(0)->SetupContinuous("a", 1, 0, 10, 0.5);
        plug.Param(1)->SetupToggle("b", false);
        for (int i = 0; i < plug.NPresets(); ++i) plug.AddPresetValues(name.c_str(), 3.0, 1);
    };
    TestPlug a(2, "2-2", 3);
    build(a);
    const std::vector<unsigned char> state = Saved(a);
    ASSERT_LE(state.size(), vexil::MaxProductStateSize(a));
    EXPECT_GT(state.size() * 3, vexil::MaxProductStateSize(a));

    TestPlug b(2, "2-2", 3);
    build(b);
    EXPECT_TRUE(vexil::LoadProductState(b, state.data(), state.size()));
    const std::vector<unsigned char> tooLong(vexil::MaxProductStateSize(b) + 1, 0);
    EXPECT_FALSE(vexil::LoadProductState(b, tooLong.data(), tooLong.size()));
}
