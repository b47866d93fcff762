// Bank and program chunks are loaded all or nothing: a chunk the plug-in
// refuses leaves everything a host can see exactly as it was, and whatever
// the plug-in saves it reads back exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/hostile_host/HostileHostKit.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Everything a load may change, as a host can read it: the chunks the
// plug-in would save now, the current program and every program name.
struct Seen {
    Bytes bank;
    Bytes program;
    int current = 0;
    std::vector<std::string> names;
    bool operator==(const Seen&) const = default;
};

Seen Look(vhost::PluginInstance& plugin) {
    Seen s{plugin.GetChunk(false), plugin.GetChunk(true), plugin.Program(), {}};
    for (int p = 0; p < plugin.NumPrograms(); ++p) s.names.push_back(plugin.ProgramNameIndexed(p));
    return s;
}

// A state of its own: a user preset filled from moved parameters in the
// last slot, a renamed factory program current, and its parameters moved too.
void MakeDistinct(vhost::PluginInstance& plugin, int salt) {
    const int last = plugin.NumPrograms() - 1;
    plugin.SetProgram(last);
    for (int i = 0; i < plugin.NumParams(); ++i)
        plugin.SetParam(i, static_cast<float>((i * salt % 100) / 100.0));
    plugin.SetProgram(last > 0 ? salt % last : 0);
    plugin.SetProgramName("renamed " + std::to_string(salt));
    for (int i = 0; i < plugin.NumParams(); i += 3)
        plugin.SetParam(i, static_cast<float>(((i + salt) * 7 % 100) / 100.0));
}

// Offsets of the "initialized" byte of every empty slot in a bank chunk.
std::vector<std::size_t> EmptySlotFlags(const Bytes& bank, int nParams) {
    std::vector<std::size_t> flags;
    std::size_t at = 8;
    while (at + 4 <= bank.size()) {
        std::int32_t length = 0;
        std::memcpy(&length, bank.data() + at, 4);
        const std::size_t flag = at + 4 + static_cast<std::size_t>(length);
        if (flag >= bank.size()) break;
        if (bank[flag] == 0) flags.push_back(flag);
        at = flag + 1 + (bank[flag] ? 8u * static_cast<std::size_t>(nParams) : 0u);
    }
    return flags;
}

}  // namespace

TEST(ChunkLoading, ACutChunkChangesNothingAndTheWholeOneRoundTrips) {
    for (const char* product : hostile::kProducts)
        for (bool program : {false, true}) {
            SCOPED_TRACE(std::string(product) + (program ? " program chunk" : " bank chunk"));
            auto source = hostile::Open(product);
            MakeDistinct(*source, 37);
            const Bytes real = source->GetChunk(program);
            ASSERT_GT(real.size(), 8u);

            // Cut everywhere, and cut after the flag of an empty slot set to
            // claim values (the slot used to stay marked initialized with no
            // values, and the next saved bank was misaligned).
            std::vector<Bytes> damaged;
            for (std::size_t n = 0; n < real.size(); ++n)
                damaged.emplace_back(real.begin(), real.begin() + n);
            if (!program) {
                for (std::size_t flag : EmptySlotFlags(real, source->NumParams())) {
                    Bytes claims(real.begin(), real.begin() + flag + 1);
                    claims.back() = 1;
                    damaged.push_back(claims);
                }
                if (source->NumPrograms() > 1) {
                    ASSERT_GT(damaged.size(), real.size());
                }
            }

            auto target = hostile::Open(product);
            MakeDistinct(*target, 53);
            const Seen before = Look(*target);
            for (const Bytes& chunk : damaged) {
                ASSERT_FALSE(target->SetChunk(chunk, program)) << chunk.size() << " bytes";
                ASSERT_TRUE(Look(*target) == before) << "changed by " << chunk.size() << " bytes";
            }
            ASSERT_TRUE(target->SetChunk(real, program));
            EXPECT_EQ(target->GetChunk(program), real);
        }
}

// Damaged banks that are still well formed are taken; whatever a fresh
// instance holds after any damaged bank, the bank it saves loads back
// exactly (a refused bank used to leave a slot marked initialized without
// values, and every bank saved after it was refused).
TEST(ChunkLoading, WhatIsSavedAfterADamagedBankLoadsBackExactly) {
    for (const char* product : hostile::kProducts) {
        SCOPED_TRACE(product);
        auto source = hostile::Open(product);
        MakeDistinct(*source, 37);
        const Bytes real = source->GetChunk(false);
        const auto nParams = static_cast<std::size_t>(source->NumParams());
        std::vector<Bytes> damaged;
        auto add = [&](std::size_t at, int value) {
            Bytes b = real;
            b[at] = static_cast<std::uint8_t>(value);
            damaged.push_back(b);
        };
        // Every flag and the low byte of every name length changed, a spread
        // of single bytes anywhere, and the bank cut after the flag of an
        // empty slot that claims values.
        for (std::size_t at = 8; at + 4 <= real.size();) {
            const std::size_t flag = at + 4 + real[at];
            add(flag, real[flag] ? 0 : 1);
            add(at, real[at] + 1);
            add(at, real[at] - 1);
            at = flag + 1 + (real[flag] ? 8 * nParams : 0);
        }
        for (std::size_t i = 8; i < real.size(); i += 127) add(i, real[i] ^ 0x5A);
        for (std::size_t flag : EmptySlotFlags(real, source->NumParams())) {
            Bytes claims(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(flag) + 1);
            claims.back() = 1;
            damaged.push_back(claims);
        }

        auto check = hostile::Open(product);
        int taken = 0;
        for (std::size_t k = 0; k < damaged.size(); ++k) {
            auto target = hostile::Open(product);
            taken += target->SetChunk(damaged[k], false);
            const Bytes saved = target->GetChunk(false);
            check->SetProgram(target->Program());
            ASSERT_TRUE(check->SetChunk(saved, false)) << "after damaged bank " << k;
            ASSERT_EQ(check->GetChunk(false), saved) << "after damaged bank " << k;
        }
        EXPECT_GT(taken, 0);
    }
}
