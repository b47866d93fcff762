// What hosts do besides the plain path: calls out of order, bypass, both
// sample sizes, the editor's gestures, references released in the orders
// hosts use, state loaded while audio runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/vst3/Vst3TestHost.h"

using namespace vexil::vst3;
using namespace vst3_test;

namespace {

// Frames per block passed to every Activate call and used to size every generated buffer in this
// file.
constexpr int kBlock = 256;

// Deterministic noise: returns channels by frames samples from a 32-bit linear congruential step,
// so the same seed always gives the same buffers. The seed is a by-value copy that keeps advancing
// across channels, so channel 1 continues the sequence where channel 0 ended.
std::vector<std::vector<double>> Noise(int channels, int frames, unsigned seed) {
    std::vector<std::vector<double>> out(static_cast<std::size_t>(channels),
                                         std::vector<double>(static_cast<std::size_t>(frames)));
    for (auto& c : out)
        for (auto& x : c) {
            // Unsigned arithmetic wraps modulo 2^32, which keeps this recurrence well defined.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 give a value in [0, 1). Subtracting 0.5 and halving
            // maps it to [-0.25, 0.25). For example, seed >> 8 equal to 8388608 gives exactly 0.0.
            x = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.5;
        }
    return out;
}

}  // namespace

// Drives one component and processor through calls made in the wrong order and checks that each
// returns a defined result code. Every step runs on whatever state the earlier steps left.
TEST(Vst3CallOrder, OutOfOrderCallsAreHarmless) {
    Module module(BundlePath("quorvex"));
    Instance instance(module);
    IComponent* c = instance.component;
    IAudioProcessor* p = instance.processor;
    ASSERT_NE(c, nullptr);
    // Processing before activation: a flush is answered, audio refused.
    auto in = Noise(2, kBlock, 1), side = Noise(2, kBlock, 2), out = Noise(2, kBlock, 3);
    std::vector<std::vector<double>> none;
    EXPECT_EQ(instance.Process64(none, none, none), kResultOk);
    EXPECT_NE(instance.Process64(in, side, out), kResultOk);
    // A value-initialised ProcessData has zero samples and null input and output pointers, so the
    // processor must accept it without touching any buffer.
    ProcessData empty{};
    EXPECT_EQ(p->process(empty), kResultOk);
    // A second initialize (hosts that use the object as its own controller).
    EXPECT_EQ(c->initialize(nullptr), kResultOk);
    // The bus layout still reports two audio inputs after the repeated initialize, so that call
    // neither dropped nor added input buses.
    EXPECT_EQ(c->getBusCount(kAudio, kInput), 2);
    // Set-up while active is refused; cycles of activation and terminate.
    ASSERT_TRUE(instance.Activate(44100.0, kBlock));
    ProcessSetup setup{kRealtime, kSample64, 128, 48000.0};
    // The 48000 Hz setup is refused while active. The same setup is accepted in the rounds below,
    // once the component is inactive again.
    EXPECT_EQ(p->setupProcessing(setup), kResultFalse);
    // setActive(1) on a component that is already active still answers kResultOk, and processing
    // keeps working afterwards.
    EXPECT_EQ(c->setActive(1), kResultOk);
    EXPECT_EQ(instance.Process64(in, side, out), kResultOk);
    // Zero samples with null buffers while active.
    EXPECT_EQ(p->process(empty), kResultOk);
    // Deactivating before the loop means each round starts from an inactive, initialized
    // component.
    instance.Deactivate();
    // Three full cycles of terminate, initialize, setup and activate/deactivate on the same
    // object. State that terminate frees and initialize does not rebuild would show up as a non-ok
    // result in a later round.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(c->terminate(), kResultOk);
        EXPECT_EQ(c->initialize(nullptr), kResultOk);
        EXPECT_EQ(p->setupProcessing(setup), kResultOk);
        EXPECT_EQ(c->setActive(1), kResultOk);
        EXPECT_EQ(c->setActive(0), kResultOk);
    }
    // Sample rates the product cannot run at are refused.
    ProcessSetup odd{kRealtime, kSample64, 128, 1.0};
    // NaN is tested separately from 1 Hz because every comparison with NaN is false, so range
    // comparisons alone do not reject it.
    EXPECT_EQ(p->setupProcessing(odd), kResultFalse);
    odd.sampleRate = std::nan("");
    EXPECT_EQ(p->setupProcessing(odd), kResultFalse);
    // Unknown ids and bad values.
    EXPECT_EQ(instance.controller->setParamNormalized(0x6FFFFFFF, 0.5), kInvalidArgument);
    EXPECT_EQ(instance.controller->setParamNormalized(0, std::nan("")), kInvalidArgument);
    ParameterInfo info{};
    // ParamCount() is one past the last valid index, so this is the first index out of range.
    EXPECT_EQ(instance.controller->getParameterInfo(instance.ParamCount(), info), kInvalidArgument);
    // Only the name "editor", used elsewhere in these tests, yields a view; any other name gives
    // null.
    EXPECT_EQ(instance.controller->createView("other"), nullptr);
}

// Finds the bypass parameter and turns it on at frame 0 of the first block. It then checks that
// later blocks pass the input bit-exactly, both with separate buffers and in place, and that the
// setting survives a save loaded into a fresh instance.
TEST(Vst3CallOrder, BypassPassesTheInputAndIsKept) {
    Module module(BundlePath("quorvex_drive"));
    Instance instance(module);
    ParameterInfo bypass{};
    // Scans every parameter. If several carried kIsBypass, the last would win; if none does,
    // bypass.flags stays 0 and the assert below fails.
    for (int32 i = 0; i < instance.ParamCount(); ++i) {
        ParameterInfo info{};
        instance.controller->getParameterInfo(i, info);
        if (info.flags & kIsBypass) bypass = info;
    }
    // The flags must be exactly these two, with no other flag set.
    ASSERT_EQ(bypass.flags, kIsBypass | kCanAutomate);
    // One step makes it a two-state switch: normalized 0 and 1.
    EXPECT_EQ(bypass.stepCount, 1);
    ASSERT_TRUE(instance.Activate(44100.0, kBlock));
    std::vector<std::vector<double>> none;
    ParamChanges on;
    on.Add(bypass.id, 0, 1.0);
    int block = 0;
    for (; block < 4; ++block) {
        // Each block's input has its own seed, and out starts as different noise (seed 9), so an
        // output left untouched cannot match the input by accident.
        auto in = Noise(2, kBlock, static_cast<unsigned>(block)), out = Noise(2, kBlock, 9);
        // Only block 0 carries the change queue; later blocks pass null, so the processor must
        // keep bypass on by itself from block to block.
        ASSERT_EQ(instance.Process64(in, none, out, block == 0 ? &on : nullptr), kResultOk);
        // The first block fades; after it the input passes untouched.
        if (block > 0) {
            // Exact equality of doubles: any gain, filtering or leftover fade in blocks 1 to 3
            // fails.
            EXPECT_EQ(out, in) << "block " << block;
        }
        // No jump larger than the signal's own in the fade.
        for (int i = 1; block == 0 && i < kBlock; ++i)
            EXPECT_LT(std::fabs(out[0][i] - out[0][i - 1]), 1.0);
    }
    // In place (input and output the same memory) as well.
    auto io = Noise(2, kBlock, 77);
    // copy keeps the input, because io itself is overwritten by the output.
    const auto copy = io;
    // Only the 64-bit pointer field is filled. The single bus below serves as both input and
    // output, so both refer to the same memory.
    std::vector<double*> pointers{io[0].data(), io[1].data()};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers64 = pointers.data();
    // Built by hand rather than through the helper so that inputs and outputs point at one
    // AudioBusBuffers; bypass is still on from block 0.
    ProcessData data{};
    data.symbolicSampleSize = kSample64;
    data.numSamples = kBlock;
    data.numInputs = 1;
    data.inputs = &bus;
    data.numOutputs = 1;
    data.outputs = &bus;
    ASSERT_EQ(instance.processor->process(data), kResultOk);
    // With bypass on and processing in place, the buffer must come back bit-identical.
    EXPECT_EQ(io, copy);
    // Bypass travels in the processor's state.
    const std::vector<std::uint8_t> saved = instance.Save();
    Instance fresh(module);
    // A fresh instance starts with bypass off, so reading 1.0 after Load can only come from the
    // saved bytes.
    EXPECT_EQ(fresh.controller->getParamNormalized(bypass.id), 0.0);
    MemoryStream stream(saved);
    ASSERT_EQ(fresh.Load(stream), kResultOk);
    EXPECT_EQ(fresh.controller->getParamNormalized(bypass.id), 1.0);
}

// Runs two instances of one product side by side, one with 64-bit and one with 32-bit samples, on
// identical input for eight blocks. Every output sample must agree within 1e-4.
TEST(Vst3CallOrder, ThirtyTwoBitMatchesSixtyFourToFloatPrecision) {
    Module module(BundlePath("quorvex_chorus"));
    Instance wide(module), narrow(module);
    ASSERT_TRUE(wide.Activate(44100.0, kBlock, kSample64));
    ASSERT_TRUE(narrow.Activate(44100.0, kBlock, kSample32));
    std::vector<std::vector<double>> none;
    for (int block = 0; block < 8; ++block) {
        auto in = Noise(2, kBlock, static_cast<unsigned>(block)), out = Noise(2, kBlock, 5);
        std::vector<std::vector<float>> in32(2, std::vector<float>(kBlock)), out32 = in32;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i) {
                in32[c][i] = static_cast<float>(in[c][i]);
                // The double input is rounded through float so both instances see the same values.
                // Without this write-back, the comparison would mix input rounding with processing
                // error.
                in[c][i] = in32[c][i];
            }
        // Each instance carries its own state, so block n depends on all earlier blocks in each.
        // ASSERT stops at the first block that diverges.
        ASSERT_EQ(wide.Process64(in, none, out), kResultOk);
        ASSERT_EQ(narrow.Process32(in32, out32), kResultOk);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i) ASSERT_NEAR(out32[c][i], out[c][i], 1e-4);
    }
}

// Hosts release the interfaces they queried in any order, and keep the view
// after the component is gone; the address sanitizer build sees every leak
// or double release.
TEST(Vst3CallOrder, ReferencesReleasedInHostOrders) {
    Module module(BundlePath("quorvex_phaser"));
    // Each order builds a fresh component from the factory, so one round's leftovers cannot hide
    // another's.
    for (int order = 0; order < 3; ++order) {
        void* obj = nullptr;
        const UidBytes iid = NativeBytes(IComponent::kIid);
        // The object is created as IComponent, and the controller and processor are queried from
        // it. Each of the three pointers is released exactly once in the switch below.
        ASSERT_EQ(module.Factory()->createInstance(module.ClassId(), iid.b, &obj), kResultOk);
        auto* component = static_cast<IComponent*>(obj);
        auto* controller = Query<IEditController>(component);
        auto* processor = Query<IAudioProcessor>(component);
        // The handler lives on the stack. The last check of the round expects its count to be 1,
        // so every reference the plug-in took through setComponentHandler must be gone by then.
        Handler handler;
        ASSERT_EQ(component->initialize(nullptr), kResultOk);
        ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
        IPlugView* view = controller->createView("editor");
        ASSERT_NE(view, nullptr);
        // A second createView while the first view still exists returns null.
        EXPECT_EQ(controller->createView("editor"), nullptr) << "one view at a time";
        ViewRect rect{};
        EXPECT_EQ(view->getSize(&rect), kResultOk);
        EXPECT_EQ(view->canResize(), kResultTrue);
        // removed on a view that was never attached returns kResultFalse.
        EXPECT_EQ(view->removed(), kResultFalse) << "never attached";
        switch (order) {
            case 0:  // component first, the view outlives everything
                component->terminate();
                component->release();
                processor->release();
                controller->release();
                break;
            case 1:  // controller side first
                controller->setComponentHandler(nullptr);
                controller->release();
                processor->release();
                component->terminate();
                component->release();
                break;
            default:  // without terminate
                processor->release();
                component->release();
                controller->release();
                break;
        }
        // The view is released last in every order and must report zero remaining references. It
        // is still callable after the component, processor and controller are gone.
        EXPECT_EQ(view->release(), 0u);
        // In the default order, setComponentHandler(nullptr) is never called, so releasing the
        // controller alone must drop the handler's reference.
        EXPECT_EQ(handler.Refs(), 1u);
    }
}

// Loads a saved state and sets a parameter 50 times from the test thread while a second thread
// processes blocks without pause.
TEST(Vst3CallOrder, StateLoadedWhileAudioRuns) {
    Module module(BundlePath("quorvex"));
    Instance instance(module);
    // Saved before activation, so every Load restores the same initial state.
    const std::vector<std::uint8_t> saved = instance.Save();
    ASSERT_TRUE(instance.Activate(44100.0, kBlock));
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        auto in = Noise(2, kBlock, 1), side = Noise(2, kBlock, 2), out = Noise(2, kBlock, 3);
        while (!stop.load()) {
            // A non-ok result ends the audio thread instead of asserting from it.
            if (instance.Process64(in, side, out) != kResultOk) break;
            ++blocks;
        }
    });
    for (int i = 0; i < 50; ++i) {
        MemoryStream stream(saved);
        EXPECT_EQ(instance.Load(stream), kResultOk);
        // (i % 3) / 10 cycles through 0, 0.1 and 0.2; for example, i = 5 gives 2 / 10 = 0.2.
        EXPECT_EQ(instance.controller->setParamNormalized(0x70000001, (i % 3) / 10.0), kResultOk);
    }
    while (blocks.load() < 20) std::this_thread::yield();
    stop = true;
    audio.join();
}

// The processor's own parameter changes meet the load on the other thread,
// in every product; the thread sanitizer build watches both sides.
TEST(Vst3CallOrder, StateLoadedWhileBlocksCarryParameterChanges) {
    // Repeated for every product, each with its own module and instance.
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Module module(BundlePath(product.file));
        Instance instance(module);
        const std::vector<std::uint8_t> saved = instance.Save();
        const int count = instance.ParamCount();
        // At least three parameters are required, because id 2 is written in every block below.
        ASSERT_GT(count, 2);
        ASSERT_TRUE(instance.Activate(44100.0, kBlock));
        std::atomic<bool> stop{false};
        std::atomic<int> blocks{0};
        std::thread audio([&] {
            auto in = Noise(2, kBlock, 1), out = Noise(2, kBlock, 3);
            std::vector<std::vector<double>> side;
            // Side-chain buffers go only to products that declare one; otherwise side stays empty.
            if (product.sideChain) side = Noise(2, kBlock, 2);
            // Processing continues until stop is set and at least 20 blocks are done, so without
            // an error the thread cannot end with fewer than 20 blocks.
            for (int b = 0; !stop.load() || blocks.load() < 20; ++b) {
                ParamChanges changes;
                // The index b % count is used directly as the ParamID. Its value cycles 0, 0.25,
                // 0.5, 0.75, 1; for example, b = 7 gives 2 / 4 = 0.5.
                changes.Add(static_cast<ParamID>(b % count), 0, (b % 5) / 4.0);
                // A second point at frame 128. When b % count is 2, parameter 2 gets two points in
                // one block.
                changes.Add(2, kBlock / 2, 0.5);
                if (instance.Process64(in, side, out, &changes) != kResultOk) break;
                ++blocks;
            }
        });
        for (int i = 0; i < 30; ++i) {
            MemoryStream stream(saved);
            EXPECT_EQ(instance.Load(stream), kResultOk);
        }
        stop = true;
        audio.join();
        // Fails if an error result ended the audio thread before 20 blocks.
        EXPECT_GE(blocks.load(), 20);
    }
}

// A host that loads a program through the controller with no editor open
// (no timer to carry a restart) learns the program's values from the next
// block's output changes, as Ardour does.
TEST(Vst3CallOrder, ProgramValuesReachTheHostWithTheNextBlock) {
    // Selects a program through the controller only, then checks two things. The first processed
    // block must report every other parameter's current value once as an output change, and the
    // second block must report nothing.
    Module module(BundlePath("quorvex_phaser"));
    Instance instance(module);
    ASSERT_TRUE(instance.Activate(44100.0, kBlock));
    ParameterInfo program{};
    for (int32 i = 0; i < instance.ParamCount(); ++i) {
        ParameterInfo info{};
        instance.controller->getParameterInfo(i, info);
        if (info.flags & kIsProgramChange) program = info;
    }
    // 10.0 / stepCount is the normalized position of step 10 on a scale of stepCount steps.
    ASSERT_GT(program.stepCount, 1);
    // Snapshot taken before the change, indexed by parameter index as the loop below reads it.
    const std::vector<double> before = instance.Values();
    ASSERT_EQ(instance.controller->setParamNormalized(program.id, 10.0 / program.stepCount),
              kResultOk);
    auto in = Noise(2, kBlock, 1), out = Noise(2, kBlock, 2);
    std::vector<std::vector<double>> none;
    ParamChanges reported;
    // No input changes and no context are passed; reported collects the processor's output
    // parameter changes for this block.
    ASSERT_EQ(instance.Process64(in, none, out, nullptr, nullptr, &reported), kResultOk);
    int changed = 0;
    for (int32 i = 0; i < instance.ParamCount(); ++i) {
        ParameterInfo info{};
        instance.controller->getParameterInfo(i, info);
        if (info.flags & (kIsProgramChange | kIsBypass)) continue;
        const double value = instance.controller->getParamNormalized(info.id);
        // Counts values that moved. Parameters that did not move must still be reported, with
        // their unchanged value.
        changed += value != before[static_cast<std::size_t>(i)];
        const ParamQueue* queue = nullptr;
        for (const ParamQueue& q : reported.queues)
            if (q.id == info.id) queue = &q;
        ASSERT_NE(queue, nullptr) << "parameter " << info.id << " not reported";
        // Exactly one point per parameter, and its value must equal what the controller now holds.
        ASSERT_EQ(queue->points.size(), 1u);
        EXPECT_EQ(queue->points[0].second, value) << "parameter " << info.id;
    }
    // More than three values must differ from the snapshot.
    EXPECT_GT(changed, 3) << "the program changes several values";
    // Reported once: the next block has nothing more to say.
    ParamChanges again;
    ASSERT_EQ(instance.Process64(in, none, out, nullptr, nullptr, &again), kResultOk);
    EXPECT_TRUE(again.queues.empty());
}
