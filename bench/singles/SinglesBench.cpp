// The processing of each single effect through its port, per stereo frame at 44.1 kHz, with its
// default settings (limiter on) on a noise signal at about -6 dBFS.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "framework/vst2/VexilVST.h"
#include "products/quorvex_chorus/QuorvexChorus.h"
#include "products/quorvex_drive/QuorvexDrive.h"
#include "products/quorvex_phaser/QuorvexPhaser.h"

namespace {

// Answers every callback from the plug-in with 0.
vexil::vst2::VstIntPtr VSTCALLBACK SilentHost(vexil::vst2::AEffect*, vexil::vst2::VstInt32,
                                              vexil::vst2::VstInt32, vexil::vst2::VstIntPtr, void*,
                                              float) {
    return 0;
}

template <class Plug>
void BM_ProcessBlock(benchmark::State& state, double driveAmount) {
    // The block length comes from the benchmark's argument, which is 512 in every registration
    // below.
    const int frames = static_cast<int>(state.range(0));
    // The adapter takes the plug-in made with new. effClose at the end deletes it, so the
    // unique_ptr only holds it until then.
    auto plug = std::make_unique<vexil::vst2::VexilVST>(&SilentHost, new Plug);
    vexil::vst2::AEffect* fx = plug->Effect();
    // Sample rate, block size, open, the optional parameter, and finally mains on: the plug-in is
    // switched on only after it is set up.
    fx->dispatcher(fx, vexil::vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    fx->dispatcher(fx, vexil::vst2::effSetBlockSize, 0, frames, nullptr, 0.0f);
    fx->dispatcher(fx, vexil::vst2::effOpen, 0, 0, nullptr, 0.0f);
    // Only the drive benchmark passes an amount, set on parameter index 1. The others keep every
    // default.
    if (driveAmount > 0.0) fx->setParameter(fx, 1, static_cast<float>(driveAmount));
    fx->dispatcher(fx, vexil::vst2::effMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<double> inL(frames), inR(frames), outL(frames), outR(frames);
    // A fixed seed gives the same uniform noise in -0.5..0.5 on every run, peaking at about -6
    // dBFS.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    for (int i = 0; i < frames; ++i) {
        inL[i] = noise(rng);
        inR[i] = noise(rng);
    }
    double* in[2] = {inL.data(), inR.data()};
    double* out[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        // The same input block is processed on every iteration. The outputs are kept alive by
        // DoNotOptimize and ClobberMemory.
        plug->Port().Process(in, 2, out, 2, frames);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    // Frames per iteration as an inverted rate, so the counter reads as seconds per frame.
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    fx->dispatcher(fx, vexil::vst2::effClose, 0, 0, nullptr, 0.0f);
    plug.release();  // effClose deleted it
}

}  // namespace

void BM_Phaser(benchmark::State& state) {
    BM_ProcessBlock<quorvex::QuorvexPhaser>(state, 0.0);
}
void BM_Chorus(benchmark::State& state) {
    BM_ProcessBlock<quorvex::QuorvexChorus>(state, 0.0);
}
void BM_Drive(benchmark::State& state) {
    BM_ProcessBlock<quorvex::QuorvexDrive>(state, 0.5);
}

BENCHMARK(BM_Phaser)->Arg(512);
BENCHMARK(BM_Chorus)->Arg(512);
BENCHMARK(BM_Drive)->Arg(512);
