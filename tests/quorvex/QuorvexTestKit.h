// Shared helpers for the multi-effect's tests: a plug-in with a scripted
// host (tempo, transport), buffers to run blocks through it, and what its
// display block shows.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/core/PluginPort.h"
#include "products/quorvex/Quorvex.h"
#include "products/quorvex/QuorvexDisplay.h"
#include "products/quorvex/QuorvexEditorLayout.h"

namespace quorvex::test {

// What the display block holds in one slot (0 before the first update).
inline double Shown(const Quorvex& plug, int slot) {
    vexil::DisplayFrame frame;
    return plug.Display().Read(frame) ? frame[slot] : 0.0;
}

// The display block's slot of a target, by its engine index.
inline int DisplayIndex(int target) {
    for (int i = 0; i < kNumModTargets; ++i)
        if (editor::kDisplayOrder[i] == target) return i;
    return -1;
}

// A target's lamp: with a full strength and its block running, the value
// its source had at the end of the last displayed block.
inline double Lamp(const Quorvex& plug, int target) {
    return Shown(plug, display::kTargetLamp + DisplayIndex(target));
}
inline double MotorPosition(const Quorvex& plug, int target) {
    return Shown(plug, display::kMotorPosition + DisplayIndex(target));
}

// Whether the display block has the knobs follow their modulation, as the
// output knob (whose block always runs) shows it.
inline bool MotorsShown(const Quorvex& plug) {
    return Shown(plug, display::kMotorMode + DisplayIndex(kTargetOutput)) == 1.0;
}

// The level a meter or needle position stands for (the inverse of the
// editor's MeterPosition).
inline double MeterLevel(double position) {
    return position * 0.93690426555198 + 0.06309573444802;
}

// The plug-in as a format adapter drives it, through its port, with the
// host's answers set by the test.
class ScriptedQuorvex : public Quorvex {
  public:
    ScriptedQuorvex() {
        // The block size the VST 2 adapter announces before the host does.
        ChangeBlockSize(1024);
        SetHostServices(&host_);
        ConnectInputs(0, MaxInputs(), true);
        ConnectOutputs(0, MaxOutputs(), true);
        Port().Reset();
    }

    vexil::PluginPort Port() { return vexil::PluginPort(*this); }

    // What the host's open call does: apply every parameter, then reset.
    void Open() { Port().RestartAll(); }
    void Reset() { Port().Reset(); }

    // A plain host value, stored and applied at once.
    void Set(int paramIdx, double value) { Port().SetFromHost(paramIdx, value); }

    // The product's own processing of a block of any length, without the
    // frame, which never hands it more than the block size.
    void ProcessUnframed(double** inputs, double** outputs, int n) {
        ProcessBlock(inputs, outputs, n);
    }

    double tempo = 0.0;
    std::int64_t samplePosition = 0;

  private:
    // The host's timing, as the test sets it above.
    struct Host : vexil::IHostServices {
        explicit Host(ScriptedQuorvex& owner) : plug(owner) {}
        void BeginEdit(int) override {}
        void Automate(int, double) override {}
        void EndEdit(int) override {}
        std::int64_t SamplePosition() override { return plug.samplePosition; }
        double Tempo() override { return plug.tempo; }
        void TimeSignature(int& n, int& d) override { n = d = 0; }
        ScriptedQuorvex& plug;
    };
    Host host_{*this};
};

// Four inputs and two outputs of one block, run through the port.
struct Block {
    explicit Block(int frames)
        : in(4, std::vector<double>(static_cast<size_t>(frames), 0.0)),
          out(2, std::vector<double>(static_cast<size_t>(frames), 0.0)),
          n(frames) {}

    void Run(ScriptedQuorvex& plug) {
        double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
        double* outputs[2] = {out[0].data(), out[1].data()};
        plug.Port().Process(inputs, 4, outputs, 2, n);
    }

    std::vector<std::vector<double>> in;
    std::vector<std::vector<double>> out;
    int n;
};

// A deterministic test signal: two sines and a little noise, about -6 dBFS.
inline double TestSignal(int64_t i, int channel) {
    const double t = static_cast<double>(i) / 44100.0;
    std::uint32_t h = static_cast<std::uint32_t>(i * 2654435761u + channel * 40503u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const double noise = (h & 0xffff) / 65535.0 - 0.5;
    return 0.3 * std::sin(6.283185307179586 * 220.0 * t + channel) +
           0.15 * std::sin(6.283185307179586 * 1375.0 * t) + 0.05 * noise;
}

inline void FillSignal(Block& b, int64_t start, int firstChannel = 0, int count = 2,
                       double gain = 1.0) {
    for (int c = firstChannel; c < firstChannel + count; ++c) {
        for (int i = 0; i < b.n; ++i) {
            b.in[static_cast<size_t>(c)][static_cast<size_t>(i)] = gain * TestSignal(start + i, c);
        }
    }
}

// A steady level on both main inputs, its sign alternating, and silence on
// the side chain: the detector hears 1.5 times the level at every frame.
inline void FillSteady(Block& b, double level) {
    for (auto& ch : b.in) std::fill(ch.begin(), ch.end(), 0.0);
    for (int i = 0; i < b.n; ++i)
        b.in[0][static_cast<size_t>(i)] = b.in[1][static_cast<size_t>(i)] = i % 2 ? level : -level;
}

}  // namespace quorvex::test
