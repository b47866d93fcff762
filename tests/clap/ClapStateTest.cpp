// State through the host's streams: a round trip into a fresh instance
// restores every parameter and the current program, and damaged, truncated,
// failing or foreign streams are refused with nothing changed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "tests/clap/ClapTestHost.h"

using namespace clap_test;

namespace {

// Moves every parameter off its default, after choosing a program.
void Disturb(Instance& instance) {
    // The second program where there is one.
    ASSERT_TRUE(instance.LoadProgram(1) || instance.LoadProgram(0));
    const vexil::clap::clap_plugin_params_t* params = instance.Params();
    for (std::uint32_t i = 0; i < instance.ParamCount(); ++i) {
        vexil::clap::clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(instance.Plugin(), i, &info));
        double v = info.min_value + 0.3 * (info.max_value - info.min_value);
        if (info.flags & vexil::clap::CLAP_PARAM_IS_STEPPED) v = std::ceil(v);
        instance.Set(i, v);
    }
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<std::uint8_t>(v >> (8 * b));
}

}  // namespace

TEST(ClapState, RoundTripIntoFreshInstance) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Library library(ClapPath(product.file));
        Instance source(library);
        ASSERT_NE(source.Plugin(), nullptr);
        Disturb(source);
        const std::vector<std::uint8_t> saved = source.Save();
        ASSERT_FALSE(saved.empty());

        Instance target(library);
        ASSERT_NE(target.Values(), source.Values());
        ASSERT_TRUE(target.Load(saved, 5));  // short reads
        EXPECT_EQ(target.Values(), source.Values());
        // Saving again gives the same bytes: the current program came too.
        EXPECT_EQ(target.Save(), saved);

        // Loaded while active (a preset recall), the block after it runs.
        Instance active(library);
        ASSERT_TRUE(active.Activate(44100.0, 128));
        ASSERT_TRUE(active.Load(saved));
        EXPECT_EQ(active.Values(), source.Values());
        std::vector<std::vector<double>> in(2, std::vector<double>(128, 0.1)), out = in, side;
        if (product.sideChain) side = in;
        EXPECT_EQ(active.Process64(in, side, out), vexil::clap::CLAP_PROCESS_TAIL);
        EXPECT_EQ(active.Save(), saved);
    }
}

TEST(ClapState, HostileStreamsChangeNothing) {
    std::vector<std::vector<std::uint8_t>> states;
    for (const Product& product : Products()) {
        Library library(ClapPath(product.file));
        Instance source(library);
        ASSERT_NE(source.Plugin(), nullptr);
        Disturb(source);
        states.push_back(source.Save());
    }
    for (std::size_t k = 0; k < Products().size(); ++k) {
        const Product& product = Products()[k];
        SCOPED_TRACE(product.file);
        Library library(ClapPath(product.file));
        Instance target(library);
        ASSERT_NE(target.Plugin(), nullptr);
        const std::vector<double> before = target.Values();
        const std::vector<std::uint8_t> beforeBytes = target.Save();
        const std::vector<std::uint8_t>& good = states[k];

        // Every truncation through the header and the first programs, then
        // a spread of lengths through the rest, and every one near the end.
        for (std::size_t length = 0; length < good.size();
             length += length < 512 || length + 64 >= good.size() ? 1 : 61) {
            const std::vector<std::uint8_t> cut(good.begin(), good.begin() + length);
            ASSERT_FALSE(target.Load(cut)) << "truncated to " << length;
        }
        // A stream that fails midway, or at once.
        EXPECT_FALSE(target.Load(good, 100, static_cast<std::int64_t>(good.size() / 2)));
        EXPECT_FALSE(target.Load(good, 100, 0));
        // Lengths that overflow: the id's and the chunk's.
        std::vector<std::uint8_t> bad = good;
        PutU32(bad, 8, 0xFFFFFFFFu);
        EXPECT_FALSE(target.Load(bad));
        const std::uint32_t idLength = static_cast<std::uint32_t>(std::strlen(product.id));
        for (std::uint32_t length : {0xFFFFFFFFu, 0xFFFFFFF0u, 0x80000000u}) {
            bad = good;
            PutU32(bad, 20 + idLength, length);
            EXPECT_FALSE(target.Load(bad));
        }
        // Trailing bytes, the wrong magic, another product's state.
        bad = good;
        bad.push_back(0);
        EXPECT_FALSE(target.Load(bad));
        bad = good;
        bad[0] ^= 0x20;
        EXPECT_FALSE(target.Load(bad));
        EXPECT_FALSE(target.Load(states[(k + 1) % states.size()]));
        EXPECT_FALSE(target.Load({}));

        EXPECT_EQ(target.Values(), before);
        EXPECT_EQ(target.Save(), beforeBytes);
        // And a good state still loads afterwards, one byte at a time.
        EXPECT_TRUE(target.Load(good, 1));
    }
}

// A host stream that writes nothing or fails makes the save fail.
TEST(ClapState, FailingOutputStream) {
    Library library(ClapPath(Products()[1].file));
    Instance instance(library);
    ASSERT_NE(instance.Plugin(), nullptr);
    for (std::int64_t answer : {0, -1}) {
        vexil::clap::clap_ostream_t stream{
            &answer, [](const vexil::clap::clap_ostream_t* s, const void*, std::uint64_t) {
                return *static_cast<std::int64_t*>(s->ctx);
            }};
        EXPECT_FALSE(instance.State()->save(instance.Plugin(), &stream));
    }
}

// A stream that never ends, starting as a good state would, is refused
// after little more than the longest state a product can have, at once and
// with nothing changed.
TEST(ClapState, EndlessStreamIsRefusedPromptly) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Library library(ClapPath(product.file));
        Instance target(library);
        ASSERT_NE(target.Plugin(), nullptr);
        struct Endless {
            std::vector<std::uint8_t> start;
            std::uint64_t given = 0;
            int reads = 0;
        } endless{target.Save()};
        const std::vector<std::uint8_t> before = target.Save();
        vexil::clap::clap_istream_t stream{
            &endless,
            [](const vexil::clap::clap_istream_t* s, void* buffer,
               std::uint64_t size) -> std::int64_t {
                auto* e = static_cast<Endless*>(s->ctx);
                auto* out = static_cast<std::uint8_t*>(buffer);
                for (std::uint64_t i = 0; i < size; ++i, ++e->given)
                    out[i] = e->given < e->start.size() ? e->start[e->given] : 0x41;
                ++e->reads;
                return static_cast<std::int64_t>(size);
            }};
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(target.State()->load(target.Plugin(), &stream));
        // Well under a second even under the sanitizers; the figure that
        // matters is how much was read.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_LE(endless.given, std::uint64_t{256} << 10);
        EXPECT_EQ(target.Save(), before);
    }
}
