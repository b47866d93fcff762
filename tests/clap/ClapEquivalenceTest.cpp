// The CLAP and VST 2 libraries of a product are the same plug-in: every
// factory program renders the same 64-bit output from the same blocks, and
// a parameter set through CLAP shows the text the VST 2 library shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/vst2/PluginInstance.h"
#include "tests/clap/ClapTestHost.h"

using namespace clap_test;

namespace {

// Twelve blocks of 512 frames cover 6144 frames, about 0.14 s at this rate. The same block size is
// both the VST 2 block size and the CLAP activation maximum.
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kBlocks = 12;

// Noise with a slow sweep, different per channel and block.
void Fill(std::vector<std::vector<double>>& channels, unsigned seed) {
    for (std::size_t c = 0; c < channels.size(); ++c) {
        // Each channel starts from a state mixed from the block seed and the channel index, so no
        // two channels or blocks share a sequence. With seed 0 on channel 0, the state starts at
        // 1.
        unsigned s = seed * 7919u + static_cast<unsigned>(c) * 104729u + 1u;
        for (std::size_t i = 0; i < channels[c].size(); ++i) {
            // Linear congruential step that wraps in unsigned arithmetic. For seed 0 on channel 0,
            // s goes from 1 to 1015568748.
            s = s * 1664525u + 1013904223u;
            // The top 24 bits become a fraction in [0, 1), which is centred and scaled to [-0.35,
            // 0.35). With s = 1015568748: s >> 8 = 3967065, divided by 2^24 gives about 0.2365, so
            // the sample is about -0.1845.
            channels[c][i] = (static_cast<double>(s >> 8) / 16777216.0 - 0.5) * 0.7;
        }
    }
}

// The transport the VST 2 host library reports: 120 BPM, 4/4, playing from 0.
vexil::clap::clap_event_transport_t TransportAt(std::int64_t frame) {
    // Positions are fixed-point: the seconds and beats, computed in floating point, are multiplied
    // by the CLAP factors and rounded.
    vexil::clap::clap_event_transport_t t{};
    t.header = {sizeof t, 0, vexil::clap::CLAP_CORE_EVENT_SPACE_ID,
                vexil::clap::CLAP_EVENT_TRANSPORT, 0};
    t.flags =
        vexil::clap::CLAP_TRANSPORT_HAS_TEMPO | vexil::clap::CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
        vexil::clap::CLAP_TRANSPORT_HAS_SECONDS_TIMELINE |
        vexil::clap::CLAP_TRANSPORT_HAS_TIME_SIGNATURE | vexil::clap::CLAP_TRANSPORT_IS_PLAYING;
    // Frame 5632 (block 11) gives 0.1277 s and 0.2554 beats. A 4/4 bar at 120 BPM is 88200 frames,
    // so every block in this test lies in the first bar.
    const double seconds = static_cast<double>(frame) / kRate;
    const double beats = seconds * 120.0 / 60.0;
    t.tempo = 120.0;
    t.song_pos_seconds = std::llround(seconds * vexil::clap::CLAP_SECTIME_FACTOR);
    t.song_pos_beats = std::llround(beats * vexil::clap::CLAP_BEATTIME_FACTOR);
    // The bar start is the last whole multiple of four beats. The 1e-9 keeps a position that
    // should sit exactly on a bar line, but falls a hair short in floating point, in that bar.
    // Frame 88200, for example, gives 4.0 beats and a bar start of 4 beats.
    t.bar_start =
        std::llround(std::floor(beats / 4.0 + 1e-9) * 4.0 * vexil::clap::CLAP_BEATTIME_FACTOR);
    t.tsig_num = 4;
    t.tsig_denom = 4;
    return t;
}

}  // namespace

// Each product and program renders the same blocks through new VST 2 and CLAP instances, and the
// first two output channels must match bit for bit.
TEST(ClapEquivalence, EveryProgramRendersAsInVst2) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Library library(ClapPath(product.file));
        ASSERT_TRUE(library.Loaded());
        vhost::LoadOptions options;
        options.sampleRate = kRate;
        options.blockSize = kBlock;
        // This instance is only used to count programs. Each program below gets new instances on
        // both sides, so no state carries over from one program to the next.
        const int programs =
            vhost::PluginInstance::Load(Vst2Path(product.file), options)->NumPrograms();
        ASSERT_GT(programs, 0);
        for (int program = 0; program < programs; ++program) {
            SCOPED_TRACE(program);
            auto vst = vhost::PluginInstance::Load(Vst2Path(product.file), options);
            vst->SetProgram(program);
            vst->Resume();
            Instance clap(library);
            ASSERT_NE(clap.Plugin(), nullptr);
            ASSERT_TRUE(clap.LoadProgram(program));
            ASSERT_TRUE(clap.Activate(kRate, kBlock));

            std::vector<std::vector<double>> main(2, std::vector<double>(kBlock));
            // Without a side chain this list is empty and adds no channels on either side.
            std::vector<std::vector<double>> side(product.sideChain ? 2 : 0,
                                                  std::vector<double>(kBlock));
            std::vector<std::vector<double>> outClap(2, std::vector<double>(kBlock));
            // Sized to the VST 2 output count; only channels 0 and 1 are compared.
            std::vector<std::vector<double>> outVst(vst->NumOutputs(), std::vector<double>(kBlock));
            bool same = true;
            for (int block = 0; block < kBlocks && same; ++block) {
                Fill(main, static_cast<unsigned>(block));
                // The offset seed keeps the side-chain noise different from the main input in
                // every block.
                Fill(side, static_cast<unsigned>(block + 1000));
                // Main channels go first, then the side chain, then main channel 0 repeated until
                // the VST 2 input count is reached.
                std::vector<double*> in;
                for (auto& c : main) in.push_back(c.data());
                for (auto& c : side) in.push_back(c.data());
                while (static_cast<int>(in.size()) < vst->NumInputs()) in.push_back(main[0].data());
                std::vector<double*> out;
                for (auto& c : outVst) out.push_back(c.data());
                ASSERT_TRUE(vst->ProcessDouble(in.data(), out.data(), kBlock));
                const vexil::clap::clap_event_transport_t transport =
                    TransportAt(static_cast<std::int64_t>(block) * kBlock);
                // The CLAP side gets the same samples plus the transport for this block's first
                // frame, and must answer that it keeps running.
                ASSERT_EQ(clap.Process64(main, side, outClap, {}, &transport),
                          vexil::clap::CLAP_PROCESS_TAIL);
                // The comparison is exact. These loops and the block loop stop at the first
                // mismatch, so a failing program reports a single frame.
                for (int c = 0; c < 2 && same; ++c)
                    for (int i = 0; i < kBlock && same; ++i)
                        if (outClap[c][i] != outVst[c][i]) {
                            same = false;
                            ADD_FAILURE() << "block " << block << " channel " << c << " frame " << i
                                          << ": " << outClap[c][i] << " vs " << outVst[c][i];
                        }
            }
        }
    }
}

// At three positions of each parameter, the VST 2 display text must parse through CLAP's
// text_to_value and format back to the same text, bare or followed by a space and the VST 2 unit
// label.
TEST(ClapEquivalence, ParameterTextsAsInVst2) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Library library(ClapPath(product.file));
        auto vst = vhost::PluginInstance::Load(Vst2Path(product.file));
        Instance clap(library);
        ASSERT_NE(clap.Plugin(), nullptr);
        // Equal counts let VST 2 index i stand for CLAP id i.
        ASSERT_EQ(static_cast<int>(clap.ParamCount()), vst->NumParams());
        for (int i = 0; i < vst->NumParams(); ++i) {
            for (float position : {0.0f, 0.37f, 1.0f}) {
                vst->SetParam(i, position);
                const std::string shown = vst->ParamDisplay(i);
                const std::string label = vst->ParamLabel(i);
                double value = 0.0;
                ASSERT_TRUE(clap.Params()->text_to_value(
                    clap.Plugin(), static_cast<vexil::clap::clap_id>(i), shown.c_str(), &value))
                    << shown;
                // The text is formatted from the value read back from the plugin after setting it,
                // not from the parsed value, so any clamping or rounding in Set shows up in the
                // comparison.
                clap.Set(static_cast<vexil::clap::clap_id>(i), value);
                const std::string text =
                    clap.Text(static_cast<vexil::clap::clap_id>(i), clap.Value(i));
                EXPECT_TRUE(text == shown || text == shown + " " + label)
                    << "parameter " << i << ": " << text << " vs " << shown;
            }
        }
    }
}
