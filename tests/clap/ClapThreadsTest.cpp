// Threads meeting in a CLAP instance: a state or preset load on the main
// thread while the audio thread processes parameter events, which CLAP
// allows. Run under the thread sanitizer (label "threads"), where any write
// both sides make to the same memory fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/clap/ClapTestHost.h"

using namespace clap_test;

TEST(ClapThreads, StateAndPresetLoadsWhileAudioProcessesParameterEvents) {
    constexpr std::uint32_t kBlock = 128;
    ForEachInstance([&](const Product& product, Instance& instance) {
        const std::vector<std::uint8_t> saved = instance.Save();
        ASSERT_TRUE(instance.Activate(44100.0, kBlock));
        // Every parameter moves, one a block; on the multi-effect the LFO
        // rates (2 and 3) among them, whose knobs quantise by another value.
        const std::uint32_t count = instance.ParamCount();
        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};
        std::thread audio([&] {
            std::vector<std::vector<double>> in(2, std::vector<double>(kBlock, 0.1)), out = in;
            std::vector<std::vector<double>> side;
            if (product.sideChain) side = in;
            for (std::uint32_t b = 0; !stop.load() || blocks.load() < 20; ++b) {
                const std::vector<vexil::clap::clap_event_param_value_t> events{
                    ValueEvent(0, b % count, (b % 5) / 4.0),
                    ValueEvent(kBlock / 2, 2 % count, 0.5)};
                if (instance.Process64(in, side, out, events) == vexil::clap::CLAP_PROCESS_ERROR)
                    break;
                ++blocks;
            }
        });
        for (int i = 0; i < 30; ++i) {
            EXPECT_TRUE(instance.Load(saved));
            instance.LoadProgram(i % 3);  // products without programs refuse it
        }
        stop = true;
        audio.join();
        EXPECT_GE(blocks.load(), 20);
    });
}
