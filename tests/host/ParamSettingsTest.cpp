// Parameters and programs by name or index, plain values found through the
// plug-in's own display, and state chunks.
#include <gtest/gtest.h>

#include "host/HostError.h"
#include "host/ParamSettings.h"
#include "host/vst2/PluginInstance.h"
#include "tests/host/HostTestSupport.h"

namespace {

using vhost::PluginInstance;

// Each call loads a fresh instance of the fixture library, so every test and every loop pass
// starts from the fixture's defaults; the caller owns the returned instance.
std::unique_ptr<PluginInstance> LoadFixture() {
    return PluginInstance::Load(host_test::FixturePath("host_fixture"));
}

TEST(ParamSettings, FindsParametersByNameOrIndex) {
    auto plugin = LoadFixture();
    EXPECT_EQ(vhost::FindParameter(*plugin, "Gain"), 0);
    // Names match without regard to case or surrounding spaces, so " mode " finds the parameter
    // shown as "Mode" at index 1.
    EXPECT_EQ(vhost::FindParameter(*plugin, " mode "), 1);
    EXPECT_EQ(vhost::FindParameter(*plugin, "3"), 3);
    // Index 3 is the last one accepted. "4", a negative index, empty text and a number too large
    // for an int are each refused with HostError instead of being clamped or wrapped.
    for (const char* bad : {"Volume", "4", "-1", "", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(vhost::FindParameter(*plugin, bad), vhost::HostError);
    }
}

// Gain shows one decimal and maps a normalized n to -60 + 72 n dB. So "n:0.5" gives -60 + 36 =
// -24.0, "1.04" lands on 1.0 and "3.26" on 3.3. A dB suffix is allowed with or without a space.
// Steps rounds to the nearest step, so 3.4 shows 3 and 3.6 shows 4. Mode names match without case.
TEST(ParamSettings, PlainValuesLandOnWhatTheDisplayShows) {
    const struct {
        const char* param;
        const char* value;
        const char* shown;
    } cases[] = {
        {"Gain", "-6", "-6.0"},  {"Gain", "-6 dB", "-6.0"},    {"Gain", "-6dB", "-6.0"},
        {"Gain", "12", "12.0"},  {"Gain", "-60", "-60.0"},     {"Gain", "1.04", "1.0"},
        {"Gain", "3.26", "3.3"}, {"Mode", "Invert", "Invert"}, {"Mode", "half", "Half"},
        {"Steps", "3", "3"},     {"Steps", "3.4", "3"},        {"Steps", "3.6", "4"},
        {"Bypass", "On", "On"},  {"Gain", "n:0.5", "-24.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.param) + "=" + c.value);
        // A new instance per case keeps a value set in one case from affecting the next one.
        auto plugin = LoadFixture();
        const int index = vhost::FindParameter(*plugin, c.param);
        // Resolving only finds the normalized value; setting it is a separate call, and the
        // display read back afterwards is what the case checks.
        plugin->SetParam(index, vhost::ResolveParamValue(*plugin, index, c.value));
        EXPECT_EQ(plugin->ParamDisplay(index), c.shown);
    }
    // A rounded display lands in the middle of its stretch: exactly -6 dB.
    auto plugin = LoadFixture();
    // With dB = -60 + 72 n, -6 dB gives n = 54/72 = 0.75, and -60 + 72 * 0.75 is exactly -6.
    EXPECT_NEAR(vhost::ResolveParamValue(*plugin, 0, "-6"), 54.0 / 72.0, 1e-6);
    // An "n:" value skips the display search and passes the normalized number through unchanged.
    EXPECT_FLOAT_EQ(vhost::ResolveParamValue(*plugin, 0, "n:0.25"), 0.25f);
}

// Each reason is a fragment of the error text. 13 and -61 lie just past Gain's ends of +12 and
// -60. Mode displays only names, so a number is refused, and an unknown name lists the choices.
// "n:" needs a number from 0 to 1, and a unit other than the label's is refused.
TEST(ParamSettings, RejectsValuesItCannotPlace) {
    const struct {
        const char* param;
        const char* value;
        const char* reason;
    } cases[] = {
        {"Gain", "13", "outside the range"},
        {"Gain", "-61", "outside the range"},
        {"Gain", "loud", "shows no text 'loud'"},
        {"Mode", "2", "shows no numbers"},
        {"Mode", "Sine", "'Clean', 'Half', 'Invert'"},
        {"Gain", "n:1.5", "expected n:0..1"},
        {"Gain", "n:x", "expected n:0..1"},
        {"Gain", "-6 Hz", "shows no text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.param) + "=" + c.value);
        auto plugin = LoadFixture();
        const int index = vhost::FindParameter(*plugin, c.param);
        // The value before resolving is kept so the check below can show that a failed search
        // leaves the parameter where it was.
        const float before = plugin->GetParam(index);
        try {
            vhost::ResolveParamValue(*plugin, index, c.value);
            ADD_FAILURE() << "accepted";
        } catch (const vhost::HostError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // The search restores the value it tried.
        EXPECT_EQ(plugin->GetParam(index), before);
    }
    auto plugin = LoadFixture();
    // An assignment needs a name, an '=' and a value; a missing side or a missing '=' is an error.
    for (const char* bad : {"Gain", "=3", "Gain=", "Gain 3"})
        EXPECT_THROW(vhost::ParseAssignment(bad), vhost::HostError) << bad;
}

TEST(ParamSettings, ProgramsByNameOrIndexThenSettings) {
    auto plugin = LoadFixture();
    // Program names also match without case, and a decimal text is taken as an index.
    EXPECT_EQ(vhost::FindProgram(*plugin, "loud invert"), 2);
    EXPECT_EQ(vhost::FindProgram(*plugin, "1"), 1);
    // Index 3 is past the last program.
    EXPECT_THROW(vhost::FindProgram(*plugin, "3"), vhost::HostError);
    EXPECT_THROW(vhost::FindProgram(*plugin, "Loudest"), vhost::HostError);

    // The program is chosen first and the assignments are applied after it. "0=-3" names Gain by
    // its index.
    vhost::ApplySettings(*plugin, std::string("Quiet"), {"Mode=Half", "0=-3"});
    EXPECT_EQ(plugin->Program(), 1);
    EXPECT_EQ(plugin->ProgramName(), "Quiet");
    EXPECT_EQ(plugin->ParamDisplay(0), "-3.0");
    EXPECT_EQ(plugin->ParamDisplay(1), "Half");
    // Steps is not assigned, so it keeps the value that program "Quiet" set.
    EXPECT_EQ(plugin->ParamDisplay(2), "4");  // from the program

    // A plug-in that names only its current program is still found by name.
    auto unnamed = vhost::PluginInstance::Load(host_test::FixturePath("host_fixture_unnamed"));
    unnamed->SetProgram(2);
    // To match "quiet", the lookup has to visit programs to read their names. It still leaves the
    // current program at 2, as the next line checks.
    EXPECT_EQ(vhost::FindProgram(*unnamed, "quiet"), 1);
    EXPECT_EQ(unnamed->Program(), 2);
    EXPECT_THROW(vhost::FindProgram(*unnamed, "Loudest"), vhost::HostError);

    // One bad setting changes nothing, not even the program.
    EXPECT_THROW(vhost::ApplySettings(*plugin, std::string("Unity"), {"Mode=Clean", "Nope=1"}),
                 vhost::HostError);
    // "Nope" does not resolve, so neither the program switch to Unity nor Mode=Clean may take
    // effect. Every setting has to be resolved before anything is applied.
    EXPECT_EQ(plugin->Program(), 1);
    EXPECT_EQ(plugin->ParamDisplay(1), "Half");
}

TEST(Chunks, RoundTripAndRefusal) {
    auto plugin = LoadFixture();
    vhost::ApplySettings(*plugin, std::string("Loud Invert"), {"Gain=-12", "Steps=5"});
    // false asks for the bank chunk, true for the chunk of the current program.
    for (bool program : {false, true}) {
        SCOPED_TRACE(program);
        const std::vector<std::uint8_t> saved = plugin->GetChunk(program);
        ASSERT_FALSE(saved.empty());
        auto other = LoadFixture();
        // A second fresh instance must take the chunk and then match the first in program and in
        // every parameter, and it must save the same bytes again.
        EXPECT_TRUE(other->SetChunk(saved, program));
        EXPECT_EQ(other->Program(), 2);
        for (int i = 0; i < plugin->NumParams(); ++i)
            EXPECT_EQ(other->GetParam(i), plugin->GetParam(i));
        EXPECT_EQ(other->GetChunk(program), saved);

        // The fixture refuses a chunk of the wrong size and keeps its state.
        EXPECT_FALSE(other->SetChunk({1, 2, 3}, program));
        EXPECT_FALSE(other->SetChunk({}, program));
        EXPECT_EQ(other->GetChunk(program), saved);
    }
}

}  // namespace
