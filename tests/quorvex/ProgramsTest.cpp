// Factory programs: names and order, recall, user presets and chunks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "QuorvexTestKit.h"

namespace quorvex {
namespace {

using test::Block;
using test::FillSignal;
using test::MeterLevel;
using test::ScriptedQuorvex;
using test::Shown;

// Two plug-ins whose engines follow the same values sound the same.
void ExpectSameOutput(ScriptedQuorvex& a, ScriptedQuorvex& b) {
    // Each plug-in gets its own block, and both are filled the same way before every run, so any
    // difference in output comes only from the engines.
    Block x(256), y(256);
    for (int blk = 0; blk < 6; ++blk) {
        // The offset advances by 256 per block, so the signal continues across the six blocks
        // (1536 frames in all).
        FillSignal(x, blk * 256, 0, 4);
        FillSignal(y, blk * 256, 0, 4);
        x.Run(a);
        y.Run(b);
        // Exact equality: the two outputs must match bit for bit, and the first block that differs
        // stops the test.
        ASSERT_EQ(x.out, y.out) << "block " << blk;
    }
}

// The expected factory program names in slot order; the double space after each bracketed tag is
// part of the name.
const char* const kFactoryNames[] = {
    "Default",
    "Full Bypass",
    "[DRUM]  Decorate the Peaks",
    "[DRUM]  Dirt Mover",
    "[DRUM]  Loop Mangler",
    "[DRUM]  Heavy Comp",
    "[DRUM]  Put Him in the Tank",
    "[EPIANO]  Duck and Cover",
    "[EPIANO]  Intense Tremolo",
    "[EPIANO]  Vintage Combo",
    "[FX]  3AM and I Hate This band",
    "[FX]  Planet of the Trance Sweeps",
    "[FX]  Short Wave",
    "[FX]  Toyland Chase",
    "[GUITAR]  Chord Smoothener",
    "[GUITAR]  Chord Sweetener",
    "[GUITAR]  Chord Vogonizer",
    "[GUITAR]  Sergeant Love",
    "[GUITAR]  Sergeant Hate",
    "[GUITAR]  Spiced Tremolo",
    "[GUITAR]  Swirly Tail 3000",
    "[GUITAR]  Touch-Wah",
    "[SYNTH]  Bass Shape",
    "[SYNTH]  Bidirectional Phaser",
    "[SYNTH]  Chord Groove",
    "[SYNTH]  Rehydration",
    "[VOX]  Doublexpander",
};
// Must equal the length of kFactoryNames; slots 27 to 31 of the 32 start uninitialized.
constexpr int kFactoryCount = 27;

// The current value of every parameter, in index order.
std::vector<double> LiveValues(const Quorvex& plug) {
    std::vector<double> v;
    for (int i = 0; i < plug.NParams(); ++i) v.push_back(plug.Param(i)->Value());
    return v;
}

// Reads the slot's stored values as packed doubles; with 60 parameters that is 480 bytes, and any
// trailing bytes short of a whole double are dropped.
std::vector<double> StoredValues(const Quorvex& plug, int slot) {
    const vexil::GrowBuffer& chunk = plug.Preset(slot)->values;
    std::vector<double> v(chunk.Size() / sizeof(double));
    std::memcpy(v.data(), chunk.Data(), v.size() * sizeof(double));
    return v;
}

TEST(QuorvexPrograms, NamesAndOrder) {
    ScriptedQuorvex plug;
    ASSERT_EQ(plug.NPresets(), 32);
    for (int i = 0; i < kFactoryCount; ++i) {
        EXPECT_STREQ(plug.PresetName(i), kFactoryNames[i]) << i;
        EXPECT_TRUE(plug.PresetInitialized(i)) << i;
    }
    // Each empty slot is named after its own index, for example "- 30 -".
    for (int i = kFactoryCount; i < 32; ++i) {
        EXPECT_EQ(std::string(plug.PresetName(i)), "- " + std::to_string(i) + " -");
        EXPECT_FALSE(plug.PresetInitialized(i));
    }
}

TEST(QuorvexPrograms, StoredValuesLieInTheirRanges) {
    ScriptedQuorvex plug;
    for (int slot = 0; slot < kFactoryCount; ++slot) {
        const std::vector<double> v = StoredValues(plug, slot);
        ASSERT_EQ(v.size(), 60u) << slot;
        for (int i = 0; i < 60; ++i) {
            const vexil::IParameter* p = plug.Param(i);
            EXPECT_GE(v[i], p->Minimum()) << kFactoryNames[slot] << " " << p->Name();
            EXPECT_LE(v[i], p->Maximum()) << kFactoryNames[slot] << " " << p->Name();
        }
    }
}

TEST(QuorvexPrograms, RecallSetsNamedValuesAndDefaultsElsewhere) {
    ScriptedQuorvex plug;
    const std::vector<double> defaults = LiveValues(plug);

    ASSERT_TRUE(plug.RecallPreset(1));  // "Full Bypass"
    std::vector<double> expected = defaults;
    // Starting from all defaults, "Full Bypass" differs only by switching off the four effect
    // blocks.
    for (int off : {kCutoffEnable, kDriveEnable, kPhaserEnable, kChorusEnable}) expected[off] = 0;
    EXPECT_EQ(LiveValues(plug), expected);

    // A program naming only eleven values still puts every other back to its
    // default, whatever the previous program left.
    ASSERT_TRUE(plug.RecallPreset(3));  // "[DRUM]  Dirt Mover" changes nearly everything
    // Recalling program 3 first proves that program 5 puts back every value that program 3
    // changed, not just the ones it names.
    ASSERT_TRUE(plug.RecallPreset(5));  // "[DRUM]  Heavy Comp"
    expected = defaults;
    const std::pair<int, double> named[] = {
        {8, 0.89}, {9, -24},   {10, 0}, {18, 0}, {25, 1}, {26, 3},
        {27, 0.7}, {28, 0.45}, {29, 0}, {30, 0}, {45, 0},
    };
    for (auto [idx, value] : named) expected[idx] = value;
    EXPECT_EQ(LiveValues(plug), expected);
    EXPECT_EQ(plug.CurrentPreset(), 5);
    // ...and the engine follows: the display's floor needle, and the sound of
    // a fresh plug-in given the same values.
    EXPECT_NEAR(MeterLevel(Shown(plug, display::kFloorNeedle)), std::exp(-24.0 * 0.1151292546497),
                1e-12);
    ScriptedQuorvex twin;
    // SetClamped before Open gives the twin the same values without going through Set, so matching
    // output shows that the recalled plug-in's engine follows its values.
    for (int i = 0; i < twin.NParams(); ++i) twin.Param(i)->SetClamped(expected[size_t(i)]);
    twin.Open();
    ExpectSameOutput(plug, twin);
}

TEST(QuorvexPrograms, UntouchedSlotsBecomeNumberedUserPresets) {
    ScriptedQuorvex plug;
    // Program 7 supplies the live values that the empty slot is expected to take over.
    ASSERT_TRUE(plug.RecallPreset(7));
    const std::vector<double> live = LiveValues(plug);
    // An uninitialized slot takes a user preset number in the order of first recall: slot 29
    // becomes 1 and slot 27 becomes 2, while slot 28, never recalled, keeps its placeholder name.
    ASSERT_TRUE(plug.RecallPreset(29));
    EXPECT_STREQ(plug.PresetName(29), "user preset 1");
    EXPECT_EQ(LiveValues(plug), live);  // it takes the live values
    EXPECT_EQ(StoredValues(plug, 29), live);
    ASSERT_TRUE(plug.RecallPreset(27));
    EXPECT_STREQ(plug.PresetName(27), "user preset 2");
    EXPECT_STREQ(plug.PresetName(28), "- 28 -");
}

TEST(QuorvexPrograms, ProgramChunksRoundTrip) {
    for (int slot = 0; slot < kFactoryCount; ++slot) {
        SCOPED_TRACE(kFactoryNames[slot]);
        ScriptedQuorvex source;
        ASSERT_TRUE(source.RecallPreset(slot));
        vexil::GrowBuffer chunk;
        ASSERT_TRUE(source.SerializeParams(chunk));
        // One double for each of the 60 parameters: 480 bytes, which UnserializeParams reports as
        // read.
        ASSERT_EQ(chunk.Size(), 60u * 8u);

        ScriptedQuorvex target;
        // The target starts on a different program (4 when the slot is 3, otherwise 3) so that
        // matching values cannot simply be left over.
        ASSERT_TRUE(target.RecallPreset(slot == 3 ? 4 : 3));  // start somewhere else
        EXPECT_EQ(target.UnserializeParams(chunk, 0), 480);
        EXPECT_EQ(LiveValues(target), LiveValues(source));
        EXPECT_EQ(LiveValues(target), StoredValues(source, slot));
        ExpectSameOutput(target, source);  // the engine follows
    }
}

TEST(QuorvexPrograms, BankRoundTripKeepsEverySlot) {
    ScriptedQuorvex source;
    // Recalling an empty slot makes it a user preset; the drive change is then stored into it
    // under the name "mine".
    ASSERT_TRUE(source.RecallPreset(30));  // becomes "user preset 1"
    source.Set(kDrive, 0.33);
    source.StoreIntoCurrentPreset("mine");
    vexil::GrowBuffer bank;
    ASSERT_TRUE(source.SerializeBank(bank));

    ScriptedQuorvex target;
    EXPECT_GT(target.UnserializeBank(bank, 0), 0);
    for (int i = 0; i < 32; ++i) {
        EXPECT_STREQ(target.PresetName(i), source.PresetName(i)) << i;
        EXPECT_EQ(target.PresetInitialized(i), source.PresetInitialized(i)) << i;
        // Stored values are compared only for initialized slots, since the others hold none.
        if (source.PresetInitialized(i)) {
            EXPECT_EQ(StoredValues(target, i), StoredValues(source, i));
        }
    }
    EXPECT_STREQ(target.PresetName(30), "mine");
}

}  // namespace
}  // namespace quorvex
