// Cost of the multi-effect's whole ProcessBlock, in nanoseconds per stereo
// frame: every block on with all nine targets modulated, and every block off.
// Two variants of "all on" show what the cutoff filter's coefficients cost
// when they move every frame (the shaped cutoff's power, the ladder's
// exponential, the band pass's sine and cosine, all exact library calls):
// the cutoff left unmodulated, and the plain low pass in place of the band
// pass.
//
// Also the cost of one host value on the audio thread, from the port to the
// engine: a setting the editor's lamps and needles follow (its display group
// written at once) against one they do not.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "framework/core/PluginPort.h"
#include "products/quorvex/Quorvex.h"

namespace {

using quorvex::Quorvex;

constexpr int kBlock = 512;

class BenchQuorvex : public Quorvex {
  public:
    BenchQuorvex() {
        // The block size the VST 2 adapter announces before the host does.
        ChangeBlockSize(1024);
        SetHostServices(&host_);
        ResetState();
    }
    void Set(int idx, double value) { vexil::PluginPort(*this).SetFromHost(idx, value); }
    // The product's own processing, without the frame around it.
    void Process(double** inputs, double** outputs, int n) { ProcessBlock(inputs, outputs, n); }
    std::int64_t position = 0;

  private:
    // A host at 124 BPM whose transport the bench moves on.
    struct Host : vexil::IHostServices {
        explicit Host(BenchQuorvex& owner) : plug(owner) {}
        void BeginEdit(int) override {}
        void Automate(int, double) override {}
        void EndEdit(int) override {}
        std::int64_t SamplePosition() override { return plug.position; }
        double Tempo() override { return 124.0; }
        void TimeSignature(int& n, int& d) override { n = d = 0; }
        BenchQuorvex& plug;
    };
    Host host_{*this};
};

enum class Setting { AllOff, AllOn, AllOnCutoffSteady, AllOnLowPass };

void Configure(BenchQuorvex& plug, Setting setting, double sampleRate) {
    using namespace quorvex;
    plug.StoreSampleRate(sampleRate);
    plug.ChangeBlockSize(kBlock);
    if (setting != Setting::AllOff) {
        plug.Set(kCutoffEnable, 1);
        plug.Set(kCutoffShape, setting == Setting::AllOnLowPass ? kLowPass : kWideBandPass);
        plug.Set(kResonance, 0.5);
        plug.Set(kDriveEnable, 1);
        plug.Set(kDrive, 0.5);
        plug.Set(kPhaserEnable, 1);
        plug.Set(kChorusEnable, 1);
        plug.Set(kLfo1TempoSync, 1);
        const int sources[] = {kSourceLfo1, kSourceAdsr, kSourceFollower, kSourceLfo2};
        int k = 0;
        for (const ModTargetInfo& info : kModTargetInfo) {
            plug.Set(info.sourceParam, sources[k++ % 4]);
            plug.Set(info.strengthParam, 0.5);
        }
        if (setting == Setting::AllOnCutoffSteady) plug.Set(kCutoffSource, kSourceNone);
    } else {
        for (int idx : {kCutoffEnable, kDriveEnable, kPhaserEnable, kChorusEnable})
            plug.Set(idx, 0);
        for (const ModTargetInfo& info : kModTargetInfo) plug.Set(info.sourceParam, kSourceNone);
    }
    vexil::PluginPort(plug).RestartAll();
}

void ProcessBlock(benchmark::State& state, Setting setting, double sampleRate) {
    BenchQuorvex plug;
    Configure(plug, setting, sampleRate);
    // A second of input made up front, so the timed loop only processes.
    const int blocks = static_cast<int>(sampleRate) / kBlock;
    std::vector<std::vector<double>> in(4, std::vector<double>(size_t(blocks) * kBlock));
    for (int c = 0; c < 4; ++c) {
        for (size_t i = 0; i < in[c].size(); ++i) {
            const double x = static_cast<double>(i) / sampleRate;
            in[c][i] = 0.4 * std::sin(6.283185307179586 * (110.0 + 55.0 * c) * x) *
                       (0.6 + 0.4 * std::sin(6.283185307179586 * 2.0 * x));
        }
    }
    std::vector<std::vector<double>> out(2, std::vector<double>(kBlock));
    double* outputs[2] = {out[0].data(), out[1].data()};
    int b = 0;
    for (auto _ : state) {
        const size_t at = size_t(b) * kBlock;
        double* inputs[4] = {&in[0][at], &in[1][at], &in[2][at], &in[3][at]};
        plug.position += kBlock;
        plug.Process(inputs, outputs, kBlock);
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
        if (++b == blocks) b = 0;
    }
    // Shown as time per stereo frame.
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AllOn_44k(benchmark::State& s) {
    ProcessBlock(s, Setting::AllOn, 44100.0);
}
void BM_AllOn_96k(benchmark::State& s) {
    ProcessBlock(s, Setting::AllOn, 96000.0);
}
void BM_AllOnCutoffSteady_44k(benchmark::State& s) {
    ProcessBlock(s, Setting::AllOnCutoffSteady, 44100.0);
}
void BM_AllOnLowPass_44k(benchmark::State& s) {
    ProcessBlock(s, Setting::AllOnLowPass, 44100.0);
}
void BM_AllOff_44k(benchmark::State& s) {
    ProcessBlock(s, Setting::AllOff, 44100.0);
}
void BM_AllOff_96k(benchmark::State& s) {
    ProcessBlock(s, Setting::AllOff, 96000.0);
}

// One host value after another, alternating between two values so every
// call changes the setting; nanoseconds per change.
void HostValue(benchmark::State& state, int param, double a, double b) {
    BenchQuorvex plug;
    Configure(plug, Setting::AllOn, 44100.0);
    vexil::PluginPort port(plug);
    bool flip = false;
    for (auto _ : state) {
        port.SetFromHost(param, flip ? a : b);
        flip = !flip;
        benchmark::ClobberMemory();
    }
}

void BM_HostValueShown(benchmark::State& s) {
    HostValue(s, quorvex::kOutputStrength, 0.25, 0.5);
}
void BM_HostValueNotShown(benchmark::State& s) {
    HostValue(s, quorvex::kDrive, 0.25, 0.5);
}

BENCHMARK(BM_AllOn_44k);
BENCHMARK(BM_AllOn_96k);
BENCHMARK(BM_AllOnCutoffSteady_44k);
BENCHMARK(BM_AllOnLowPass_44k);
BENCHMARK(BM_AllOff_44k);
BENCHMARK(BM_AllOff_96k);
BENCHMARK(BM_HostValueShown);
BENCHMARK(BM_HostValueNotShown);

}  // namespace
