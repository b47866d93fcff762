/*
 * Tests the plug-in's chunk save and load through effGetChunk and effSetChunk, using an Instance
 * from the fake host. The helpers pass index 0 for a bank and 1 for a single program, matching how
 * the dispatcher is called directly further down. Each test reads a chunk, changes the plug-in,
 * and loads the chunk back. It then checks parameter values and program names afterwards, and
 * checks that malformed input is refused with the plug-in left in a state that still round-trips.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/vst/FakeHost.h"

namespace {

// Copies the chunk out of the buffer the plug-in points data at, so later calls cannot change the
// returned bytes. A size of zero or less, or a null pointer, gives an empty vector.
std::vector<unsigned char> GetChunk(Instance& it, bool bank) {
    void* data = nullptr;
    // The size comes back as the call's result, and the buffer address is written through the
    // pointer argument.
    const vexil::vst2::VstIntPtr size = it.Call(vexil::vst2::effGetChunk, bank ? 0 : 1, 0, &data);
    if (size <= 0 || !data) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return {bytes, bytes + size};
}

// The vector is taken by value so its bytes stay alive for the whole call. The size travels as the
// value argument and the bytes as the pointer.
vexil::vst2::VstIntPtr SetChunk(Instance& it, bool bank, std::vector<unsigned char> bytes) {
    return it.Call(vexil::vst2::effSetChunk, bank ? 0 : 1,
                   static_cast<vexil::vst2::VstIntPtr>(bytes.size()), bytes.data());
}

// Lays each int32 down in the machine's own byte order, four bytes apiece. On a little-endian
// machine, Bytes({0x70666674, 0x10000}) gives exactly the eight header bytes the first test
// checks.
std::vector<unsigned char> Bytes(std::initializer_list<std::int32_t> ints) {
    std::vector<unsigned char> b;
    for (std::int32_t v : ints) {
        unsigned char le[4];
        std::memcpy(le, &v, 4);
        b.insert(b.end(), le, le + 4);
    }
    return b;
}

// Appends the eight bytes of a double in machine order, the per-parameter record a program chunk
// holds.
void AppendDouble(std::vector<unsigned char>& b, double v) {
    unsigned char le[8];
    std::memcpy(le, &v, 8);
    b.insert(b.end(), le, le + 8);
}

}  // namespace

TEST(Chunks, ProgramChunkRoundTripsWithAndWithoutHeader) {
    Instance it;
    it.effect->setParameter(it.effect, FixtureGain::kGain, 0.75f);
    it.effect->setParameter(it.effect, FixtureGain::kRouting, 1.0f);
    const std::vector<unsigned char> chunk = GetChunk(it, false);
    // An eight-byte header, then eight bytes, one double, for each parameter.
    ASSERT_EQ(chunk.size(), 8u + 8u * FixtureGain::kNumParams);
    const unsigned char header[] = {0x74, 0x66, 0x66, 0x70, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(chunk.data(), header, 8), 0);
    const double gain = it.plug->Param(FixtureGain::kGain)->Value();

    it.effect->setParameter(it.effect, FixtureGain::kGain, 0.0f);
    it.effect->setParameter(it.effect, FixtureGain::kRouting, 0.0f);
    EXPECT_EQ(SetChunk(it, false, chunk), 1);
    EXPECT_EQ(it.plug->Param(FixtureGain::kGain)->Value(), gain);
    // The normalized position 1.0 set before saving comes back as the plain value 2.0 for this
    // parameter.
    EXPECT_EQ(it.plug->Param(FixtureGain::kRouting)->Value(), 2.0);

    it.effect->setParameter(it.effect, FixtureGain::kGain, 0.0f);
    // The same values with the first eight bytes cut off are also accepted.
    EXPECT_EQ(SetChunk(it, false, {chunk.begin() + 8, chunk.end()}), 1);
    EXPECT_EQ(it.plug->Param(FixtureGain::kGain)->Value(), gain);
}

// The plug-in must cope with a load whose source is its own chunk buffer, for both a program and a
// bank.
TEST(Chunks, HandingBackTheChunkBufferItselfIsSafe) {
    Instance it;
    for (bool bank : {false, true}) {
        void* data = nullptr;
        const vexil::vst2::VstIntPtr size =
            it.Call(vexil::vst2::effGetChunk, bank ? 0 : 1, 0, &data);
        ASSERT_GT(size, 0);
        EXPECT_EQ(it.Call(vexil::vst2::effSetChunk, bank ? 0 : 1, size, data), 1) << bank;
    }
}

TEST(Chunks, BankRoundTripRestoresNamesAndCurrentValues) {
    Instance it;
    // Selects program 2 before renaming it, so the rename and the mix change belong to that slot.
    it.Call(vexil::vst2::effSetProgram, 0, 2);
    it.Call(vexil::vst2::effSetProgramName, 0, 0, const_cast<char*>("Mine"));
    it.effect->setParameter(it.effect, FixtureGain::kMix, 0.2f);
    const std::vector<unsigned char> bank = GetChunk(it, true);
    ASSERT_FALSE(bank.empty());

    Instance other;
    // The receiving instance also selects program 2, so the restored current values land in the
    // program being checked.
    other.Call(vexil::vst2::effSetProgram, 0, 2);
    EXPECT_EQ(SetChunk(other, true, bank), 1);
    char name[256];
    other.Call(vexil::vst2::effGetProgramNameIndexed, 2, 0, name);
    EXPECT_STREQ(name, "Mine");
    other.Call(vexil::vst2::effGetProgramNameIndexed, 4, 0, name);
    // A slot that was never renamed keeps its built-in name after the bank is loaded.
    EXPECT_STREQ(name, "- 4 -");
    EXPECT_NEAR(other.plug->Param(FixtureGain::kMix)->Value(), 20.0, 1e-4);
}

// Each case runs on a fresh Instance, and an expected result of 1 means accepted, 0 means refused.
// Whatever the result, every parameter must stay finite and every program name shorter than 256
// characters, and a chunk read back afterwards must still load.
TEST(Chunks, HostileChunksFailAndLeaveThePlugInUsable) {
    const std::string longName(300, 'x');
    // A complete program whose values are all NaN. It is accepted, but the finiteness checks below
    // show the NaNs never reach the parameters.
    std::vector<unsigned char> nanProgram = Bytes({0x70666674, 0x10000});
    for (int i = 0; i < FixtureGain::kNumParams; ++i)
        AppendDouble(nanProgram, std::numeric_limits<double>::quiet_NaN());
    // A bank that claims and carries a 300-byte name, beyond the 256 the name checks allow.
    std::vector<unsigned char> longNameBank = Bytes({0x70666674, 0x10000, 300});
    longNameBank.insert(longNameBank.end(), longName.begin(), longName.end());
    longNameBank.push_back(0);
    // A good program and then a megabyte: longer than any chunk of the
    // product, refused before it is read.
    std::vector<unsigned char> megabyteProgram = nanProgram;
    megabyteProgram.resize(megabyteProgram.size() + (1u << 20));
    std::vector<unsigned char> trailingProgram = nanProgram;
    // Sixteen spare bytes after a full program are tolerated, unlike the megabyte case.
    trailingProgram.resize(trailingProgram.size() + 16);
    const struct {
        const char* what;
        bool bank;
        std::vector<unsigned char> bytes;
        vexil::vst2::VstIntPtr expected;
    } cases[] = {
        {"few bytes", false, {0x74, 0x66}, 0},
        {"magic only", false, Bytes({0x70666674}), 0},
        {"header only", false, Bytes({0x70666674, 0x10000}), 0},
        {"short program", false, Bytes({0x70666674, 0x10000, 0, 0}), 0},
        {"NaN values", false, nanProgram, 1},
        {"a few bytes after the values", false, trailingProgram, 1},
        {"a megabyte after the values", false, megabyteProgram, 0},
        {"bank, negative name length", true, Bytes({0x70666674, 0x10000, -100, 0}), 0},
        {"bank, huge name length", true, Bytes({0x70666674, 0x10000, 0x7FFFFFF0, 1}), 0},
        {"bank, truncated length", true, {0x74, 0x66, 0x66, 0x70, 0, 0, 1, 0, 5}, 0},
        {"bank, 300-byte name", true, longNameBank, 0},
        {"bank, empty", true, {}, 0},
    };
    for (const auto& c : cases) {
        Instance it;
        EXPECT_EQ(SetChunk(it, c.bank, c.bytes), c.expected) << c.what;
        for (int i = 0; i < FixtureGain::kNumParams; ++i)
            EXPECT_TRUE(std::isfinite(it.plug->Param(i)->Value())) << c.what;
        char name[300];
        for (int p = 0; p < FixtureGain::kNumPresets; ++p) {
            it.Call(vexil::vst2::effGetProgramNameIndexed, p, 0, name);
            EXPECT_LT(std::strlen(name), 256u) << c.what;
        }
        // Still usable: a fresh chunk round-trips.
        EXPECT_EQ(SetChunk(it, false, GetChunk(it, false)), 1) << c.what;
    }
    Instance it;
    // A negative size and a null buffer with a positive size are both refused outright.
    EXPECT_EQ(it.Call(vexil::vst2::effSetChunk, 1, -5, nanProgram.data()), 0);
    EXPECT_EQ(it.Call(vexil::vst2::effSetChunk, 1, 8, nullptr), 0);
}

// Without a place to write the buffer address, neither a program nor a bank chunk is produced.
TEST(Chunks, GetWithNullBuildsNothing) {
    Instance it;
    EXPECT_EQ(it.Call(vexil::vst2::effGetChunk, 0, 0, nullptr), 0);
    EXPECT_EQ(it.Call(vexil::vst2::effGetChunk, 1, 0, nullptr), 0);
}
