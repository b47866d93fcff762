/*
 * Checks every plug-in format runs in the same way: a fixed test signal, silence or non-finite
 * samples are fed in blocks of the plug-in's block size, and the output of each run is examined.
 * Processing checks cover silence, many block sizes, recovery after NaN and infinite input, and
 * 32-bit against 64-bit output. The parameter check sets a value read back from the plug-in and
 * expects neither the value nor its text to change. The state check saves from one instance, loads
 * into a fresh one, and compares parameters and saved bytes. Every check loads its own instances
 * through the loader it is given.
 */
#include "host/validate/SharedChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <vector>

#include "host/validate/RunOutput.h"

namespace vhost::validate {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The block sizes every format is run at: the smallest, odd ones, and the
// largest a host announces in practice (offline rendering).
constexpr int kBlocks[] = {1, 7, 17, 64, 333, 4099, 8192};
// Blocks of silence after a block of NaN and infinities, every one of
// which must be finite.
constexpr int kSilenceBlocks = 16;
// Allowed gap between 32-bit and 64-bit outputs, scaled up for loud samples by Difference.
constexpr double kWideTolerance = 1e-4;
constexpr float kReadBackTolerance = 1e-6f;

// A fixed pseudo-random sequence, the same on every platform.
float Noise(long position, int pin) {
    // Only unsigned 32-bit arithmetic, whose wrap-around the language defines, so the sequence
    // depends only on position and pin.
    std::uint32_t x = static_cast<std::uint32_t>(position) * 2654435761u ^
                      static_cast<std::uint32_t>(pin + 1) * 40503u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    // The low 16 bits map onto -1..1: 0 gives -1 and 65535 gives 1.
    return static_cast<float>(x & 0xffff) / 65535.0f * 2.0f - 1.0f;
}

enum class Input { Signal, Silence, NonFinite };

double InputSample(Input kind, long n, int pin, double rate) {
    switch (kind) {
        case Input::Signal:
            return SignalSample(n, pin, rate);
        case Input::Silence:
            return 0.0;
        case Input::NonFinite: {
            const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(), 0.5};
            // Pins are offset within the cycle NaN, +inf, -inf, 0.5: at frame 0, pin 0 gets NaN
            // and pin 1 gets +inf, so each block mixes all four across the inputs.
            return values[(n + pin) % 4];
        }
    }
    return 0.0;
}

// Runs 'frames' frames of the input kind through the active plug-in in
// blocks of its block size, 32-bit (replacing, else accumulating into zeroed
// outputs) or 64-bit. The input's position starts at 'start'. Empty when a
// block was refused.
template <typename T>
Output RunAs(Plugin& plugin, Input kind, long frames, long start) {
    // A block size of zero or below still runs one frame at a time.
    const int block = std::max(1, static_cast<int>(plugin.BlockSize()));
    const double rate = plugin.SampleRate();
    const std::size_t nIn = std::size_t(std::max(plugin.NumInputs(), 0));
    const std::size_t nOut = std::size_t(std::max(plugin.NumOutputs(), 0));
    std::vector<std::vector<T>> in(nIn, std::vector<T>(std::size_t(block)));
    std::vector<std::vector<T>> out(nOut, std::vector<T>(std::size_t(block)));
    // With no inputs or no outputs, the pointer array still holds one pointer to a real buffer
    // instead of being empty.
    std::vector<T> spare(static_cast<std::size_t>(block));
    std::vector<T*> inPtr{spare.data()}, outPtr{spare.data()};
    if (nIn) inPtr.clear();
    if (nOut) outPtr.clear();
    for (auto& c : in) inPtr.push_back(c.data());
    for (auto& c : out) outPtr.push_back(c.data());
    // Each output channel holds every frame of the run, gathered block by block.
    Output output(nOut, std::vector<float>(std::size_t(frames)));
    for (long done = 0; done < frames;) {
        // The last block is shorter: 2048 frames in blocks of 333 are six blocks of 333 and one of
        // 50.
        const int n = static_cast<int>(std::min<long>(block, frames - done));
        for (std::size_t p = 0; p < nIn; ++p)
            for (int i = 0; i < n; ++i)
                in[p][std::size_t(i)] =
                    static_cast<T>(InputSample(kind, start + done + i, int(p), rate));
        bool taken;
        if constexpr (std::is_same_v<T, double>) {
            taken = plugin.Process(inPtr.data(), outPtr.data(), n, {});
        } else if (plugin.Supports(ProcessForm::Replacing)) {
            taken = plugin.Process(ProcessForm::Replacing, inPtr.data(), outPtr.data(), n, {});
        } else {
            // Accumulating processing adds into the outputs, so they are cleared before each block
            // for the result to be the block's own output.
            for (auto& c : out) std::fill(c.begin(), c.end(), 0.0f);
            taken = plugin.Process(ProcessForm::Accumulating, inPtr.data(), outPtr.data(), n, {});
        }
        // One refused block throws away the whole run, which then reads as refused to the callers
        // below.
        if (!taken) return {};
        for (std::size_t c = 0; c < nOut; ++c)
            for (int i = 0; i < n; ++i)
                output[c][std::size_t(done + i)] = static_cast<float>(out[c][std::size_t(i)]);
        done += n;
    }
    return output;
}

Output Run(Plugin& plugin, Input kind, long frames, bool wide = false, long start = 0) {
    return wide ? RunAs<double>(plugin, kind, frames, start)
                : RunAs<float>(plugin, kind, frames, start);
}

// A run comes back without samples when a block was refused: said so
// before the samples are asked about.
constexpr char kRefused[] = "a block was refused";

std::string BadSample(const Output& output) {
    // A run without samples is reported as refused rather than passing as having no bad sample.
    return output.empty() ? kRefused : NonFinite(output);
}

std::string Disagreement(const Output& a, const Output& b, double tolerance) {
    return a.empty() || b.empty() ? kRefused : Difference(a, b, tolerance);
}

double Peak(const Output& output) {
    double peak = 0.0;
    for (const auto& channel : output)
        for (float x : channel) peak = std::max(peak, static_cast<double>(std::fabs(x)));
    return peak;
}

long Frames(const Plugin& plugin, double seconds) {
    // Rounds down: 0.25 seconds at 44100 Hz gives 11025 frames.
    return static_cast<long>(plugin.SampleRate() * seconds);
}

std::string ParamTitle(Plugin& plugin, int index) {
    return "parameter " + std::to_string(index) + " (" + plugin.ParamName(index) + ")";
}

// Yields "1, 7, 17, 64, 333, 4099 and 8192".
std::string BlockList() {
    std::string list;
    const int n = int(std::size(kBlocks));
    for (int i = 0; i < n; ++i)
        list += (i == 0 ? "" : i == n - 1 ? " and " : ", ") + std::to_string(kBlocks[i]);
    return list;
}

}  // namespace

float SignalSample(long position, int pin, double rate) {
    // Two sines plus noise: 110 Hz times the pin number plus one at 0.35, 1870 Hz shifted by the
    // pin in radians at 0.15, and noise at 0.05, so no sample goes beyond 0.55.
    const double t = static_cast<double>(position) / rate;
    const double tone = 0.35 * std::sin(2.0 * kPi * 110.0 * (pin + 1) * t) +
                        0.15 * std::sin(2.0 * kPi * 1870.0 * t + pin);
    return static_cast<float>(tone + 0.05 * Noise(position, pin));
}

std::string Number(double value) {
    // Spelled out, because the printf form of NaN and infinity differs between platforms.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void CheckSharedProcessing(Group& g, const PluginLoader& load) {
    g.Check("silence in gives finite output, from the start and after the signal", [&] {
        auto plugin = load();
        plugin->Resume();
        // Half a second of silence right after activation, before the plug-in has seen any signal.
        if (auto bad = BadSample(Run(*plugin, Input::Silence, Frames(*plugin, 0.5))); !bad.empty())
            return Fail("from the start: " + bad);
        // Its output is not examined; the signal only leaves the plug-in's internal state non-zero
        // before the second stretch of silence.
        Run(*plugin, Input::Signal, Frames(*plugin, 0.25));
        if (auto bad = BadSample(Run(*plugin, Input::Silence, Frames(*plugin, 0.5))); !bad.empty())
            return Fail("after the signal: " + bad);
        return Ok();
    });

    g.Check("block sizes " + BlockList() + " give finite output, 32 and 64-bit", [&] {
        auto plugin = load();
        const bool wide = plugin->Supports(ProcessForm::Double);
        Findings f;
        for (int block : kBlocks) {
            // Changed between activations, as hosts do.
            plugin->SetBlockSize(block);
            plugin->Resume();
            // At least 2048 frames and at least two blocks: blocks of 8192 run 16384 frames.
            const long frames = std::max(2048L, 2L * block);
            for (bool w : {false, true}) {
                // The 64-bit pass runs only where the plug-in has 64-bit processing.
                if (w && !wide) continue;
                if (auto bad = BadSample(Run(*plugin, Input::Signal, frames, w)); !bad.empty())
                    f.Add("blocks of " + std::to_string(block) + (w ? " (64-bit)" : "") + ": " +
                          bad);
            }
            plugin->Suspend();
        }
        return f.ToVerdict();
    });

    g.Check(
        "after a block of NaN and infinite input, silence gives finite output at once and "
        "the signal passes again",
        [&] {
            double reference = 0.0;
            {
                auto fresh = load();
                fresh->Resume();
                // The level a fresh instance gives the signal, against which recovery is judged.
                reference = Peak(Run(*fresh, Input::Signal, Frames(*fresh, 0.25)));
            }
            auto plugin = load();
            plugin->Resume();
            // Four blocks of signal, one block of non-finite input, then sixteen blocks of
            // silence, all at the plug-in's own block size.
            const long block = plugin->BlockSize();
            Run(*plugin, Input::Signal, 4 * block);
            Run(*plugin, Input::NonFinite, block);
            const Output silence = Run(*plugin, Input::Silence, kSilenceBlocks * block);
            if (auto bad = BadSample(silence); !bad.empty())
                return Fail("the silence after it: " + bad);
            const Output after = Run(*plugin, Input::Signal, Frames(*plugin, 0.25));
            if (auto bad = BadSample(after); !bad.empty())
                return Fail("the signal after it: " + bad);
            const double peak = Peak(after);
            // A reference of 0.5 fails the check if the output afterwards peaks below 0.005; a
            // plug-in whose fresh output is near silent is not judged on this.
            if (reference > 1e-3 && peak < 0.01 * reference)
                return Fail("the output stays silent: peak " + Number(peak) + " against " +
                            Number(reference) + " from a fresh instance");
            return Ok();
        });

    g.Check("32-bit and 64-bit processing agree within " + Number(kWideTolerance), [&] {
        auto narrow = load();
        if (!narrow->Supports(ProcessForm::Double))
            return Skip("the plug-in has no 64-bit processing");
        // A second instance, so neither run's history touches the other.
        auto wide = load();
        narrow->Resume();
        wide->Resume();
        const long frames = Frames(*narrow, 0.25);
        const Output a = Run(*narrow, Input::Signal, frames, false);
        const Output b = Run(*wide, Input::Signal, frames, true);
        if (auto d = Disagreement(a, b, kWideTolerance); !d.empty())
            return Fail("32-bit against 64-bit, " + d);
        return Ok();
    });
}

void CheckSharedParameters(Group& g, const PluginLoader& load) {
    g.Check("a value read back and set again changes neither the value nor its text", [&] {
        auto plugin = load();
        Findings f;
        for (int i = 0; i < plugin->NumParams(); ++i)
            for (float x : {0.0f, 0.3f, 0.77f, 1.0f}) {
                // A stepped parameter set to 0.3 may read 0.333; setting 0.333 must then read
                // 0.333 again, within 1e-6, with the same text.
                plugin->SetParam(i, x);
                const float v = plugin->GetParam(i);
                const std::string text = plugin->ParamDisplay(i);
                plugin->SetParam(i, v);
                const float again = plugin->GetParam(i);
                const std::string textAgain = plugin->ParamDisplay(i);
                if (!(std::fabs(again - v) <= kReadBackTolerance) || textAgain != text)
                    f.Add(ParamTitle(*plugin, i) + " reads " + Number(v) + " ('" + text +
                          "'), set to that it reads " + Number(again) + " ('" + textAgain + "')");
            }
        return f.ToVerdict();
    });
}

void CheckSharedState(Group& g, const PluginLoader& load) {
    g.Check("a saved state loads into a fresh instance: every parameter and the same bytes", [&] {
        // The program stays the first: a bank of programs restores the
        // programs, while which one is current is the host's to keep.
        auto source = load();
        for (int i = 0; i < source->NumParams(); ++i) {
            // A parameter that picks the program is left on the program.
            const int program = source->Program();
            // Values cycle through 0.25, 0.5 and 0.75, so neighbouring parameters differ.
            source->SetParam(i, float((i % 3) + 1) / 4.0f);
            // The program is put back, so that loading the state should restore every parameter
            // without the fresh instance changing its program.
            if (source->Program() != program) source->SetProgram(program);
        }
        // A block run first, as a host saves a project that has played.
        source->Resume();
        // One block is run and the instance suspended before saving.
        Run(*source, Input::Signal, source->BlockSize());
        source->Suspend();
        const std::vector<std::uint8_t> saved = source->SaveState();
        if (saved.empty()) return Fail("save gave nothing");
        auto fresh = load();
        if (!fresh->LoadState(saved)) return Fail("the fresh instance refused the state");
        Findings f;
        for (int i = 0; i < source->NumParams(); ++i)
            if (!(std::fabs(fresh->GetParam(i) - source->GetParam(i)) <= kReadBackTolerance))
                f.Add(ParamTitle(*source, i) + " reads " + Number(fresh->GetParam(i)) +
                      " against " + Number(source->GetParam(i)));
        // Saving the loaded state again must give exactly the same bytes, not merely the same
        // values.
        if (fresh->SaveState() != saved) f.Add("saving again gives other bytes");
        return f.ToVerdict();
    });
}

}  // namespace vhost::validate
