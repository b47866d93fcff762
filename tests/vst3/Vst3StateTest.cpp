// State through host streams: a round trip into a fresh instance, and
// streams that are cut, read short, fail, belong to another product or
// announce lengths they do not hold; each refused with nothing changed.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vst3/Vst3TestHost.h"

using namespace vexil::vst3;
using namespace vst3_test;

namespace {

// Moves every parameter somewhere else, bypass on, through the processor
// (the only way a host changes what the processor holds).
void Disturb(Instance& instance) {
    ParamChanges changes;
    for (int32 i = 0; i < instance.ParamCount(); ++i) {
        ParameterInfo info{};
        instance.controller->getParameterInfo(i, info);
        if (info.flags & kIsProgramChange) continue;
        double v = info.defaultNormalizedValue < 0.5 ? 0.8 : 0.2;
        if (info.stepCount > 0) v = std::floor(v * info.stepCount + 0.5) / info.stepCount;
        changes.Add(info.id, 0, v);
        instance.controller->setParamNormalized(info.id, v);
    }
    std::vector<std::vector<double>> none, out;
    ASSERT_EQ(instance.Process64(none, none, out, &changes), kResultOk);  // a flush
}

// Normalized values come back through the product's shape: equal to
// rounding.
void ExpectNear(const std::vector<double>& a, const std::vector<double>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << "parameter " << i;
}

}  // namespace

TEST(Vst3State, RoundTripIntoAFreshInstance) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Module module(BundlePath(product.file));
        Instance first(module);
        ASSERT_TRUE(first.Activate(48000.0, 256));
        Disturb(first);
        const std::vector<std::uint8_t> saved = first.Save();
        ASSERT_GT(saved.size(), 12u);
        EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "QVXS");

        Instance second(module);
        const std::vector<double> defaults = second.Values();
        MemoryStream stream(saved);
        stream.piece = 7;  // a host whose stream hands out little at a time
        ASSERT_EQ(second.Load(stream), kResultOk);
        ExpectNear(second.Values(), first.Values());
        EXPECT_NE(second.Values(), defaults);
        EXPECT_EQ(second.Save(), saved);
        // The controller side reads the same bytes.
        MemoryStream again(saved);
        EXPECT_EQ(second.controller->setComponentState(&again), kResultOk);
        ExpectNear(second.Values(), first.Values());
        MemoryStream empty;
        EXPECT_EQ(second.controller->getStateOfController(&empty), kResultOk);
        EXPECT_EQ(second.controller->setStateOfController(&empty), kResultOk);
    }
}

TEST(Vst3State, HostileStreamsChangeNothing) {
    Module module(BundlePath("quorvex_phaser"));
    Module other(BundlePath("quorvex_chorus"));
    Instance donor(module);
    Disturb(donor);
    const std::vector<std::uint8_t> good = donor.Save();
    std::vector<std::uint8_t> foreign;
    {
        Instance stranger(other);
        foreign = stranger.Save();
    }
    Instance target(module);
    const std::vector<std::uint8_t> before = target.Save();
    const std::vector<double> values = target.Values();
    auto refused = [&](MemoryStream& stream, const char* what) {
        EXPECT_EQ(target.Load(stream), kResultFalse) << what;
        EXPECT_EQ(target.Values(), values) << what;
    };
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        MemoryStream stream(std::vector<std::uint8_t>(good.begin(), good.begin() + cut));
        refused(stream, "truncated");
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "cut at " << cut;
            break;
        }
    }
    for (std::int64_t failAt : {std::int64_t{0}, std::int64_t{4}, std::int64_t{12},
                                std::int64_t{40}, static_cast<std::int64_t>(good.size()) - 1}) {
        MemoryStream stream(good);
        stream.failAfter = failAt;
        refused(stream, "failing");
    }
    MemoryStream wrong(foreign);
    refused(wrong, "another product's state");
    // Lengths far beyond what the stream holds: the id, the chunk, all bits.
    const std::size_t chunkLengthAt = 20u + good[8];
    for (std::size_t at : {std::size_t{8}, chunkLengthAt}) {
        std::vector<std::uint8_t> huge = good;
        for (std::size_t b = 0; b < 4; ++b) huge[at + b] = 0xFF;
        MemoryStream stream(huge);
        refused(stream, "huge length");
    }
    std::vector<std::uint8_t> badBypass = good;
    ASSERT_GT(badBypass.size(), 12u);
    badBypass.end()[-4] = 7;
    MemoryStream bypassStream(badBypass);
    refused(bypassStream, "bypass out of range");
    EXPECT_EQ(target.component->setState(nullptr), kResultFalse);
    EXPECT_EQ(target.Save(), before);
    // And the good one still loads afterwards.
    MemoryStream stream(good);
    EXPECT_EQ(target.Load(stream), kResultOk);
    ExpectNear(target.Values(), donor.Values());
}

// A stream that never ends behind a good header: whatever chunk length the
// header announces, the load is refused after little more than the longest
// state the product can have, and nothing changes.
TEST(Vst3State, EndlessStreamIsRefusedPromptly) {
    class Endless final : public vhost::vst3::MemoryStream {
      public:
        tresult VST3_API read(void* buffer, int32 n, int32* got) override {
            auto* out = static_cast<std::uint8_t*>(buffer);
            for (int32 i = 0; i < n; ++i, ++given)
                out[i] = given < bytes.size() ? bytes[given] : 0x41;
            if (got) *got = n;
            return kResultOk;
        }
        std::size_t given = 0;
    };
    Module module(BundlePath("quorvex"));
    Instance target(module);
    const std::vector<std::uint8_t> before = target.Save();
    const std::size_t chunkLengthAt = 20u + before[8];
    for (std::uint32_t length :
         {std::uint32_t{60000}, std::uint32_t{1} << 20, std::uint32_t{16} << 20, 0xFFFFFFF0u}) {
        Endless stream;
        stream.bytes.assign(before.begin(), before.begin() + chunkLengthAt + 4);
        for (std::size_t b = 0; b < 4; ++b)
            stream.bytes[chunkLengthAt + b] = static_cast<std::uint8_t>(length >> (8 * b));
        EXPECT_EQ(target.component->setState(&stream), kResultFalse) << length;
        EXPECT_LE(stream.given, std::size_t{256} << 10) << length;
    }
    EXPECT_EQ(target.Save(), before);
}
