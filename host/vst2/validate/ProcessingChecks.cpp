// Audio as hosts really deliver it: any sample rate, odd and huge block
// sizes, more frames than announced, buffers shared between inputs and
// outputs, silence, denormals and the odd NaN from another plug-in, and
// suspend and resume around every change.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "host/vst2/validate/ValidateSupport.h"

namespace vhost::validate {

namespace {

// Each rate is set in turn on one resumed instance, and both a signal and silence are run at it.
constexpr double kRates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
// Block size announced at load for the oversized check; both sizes in kOversized exceed it, and
// 1000 is not a multiple of it.
constexpr int kAnnounced = 64;
constexpr int kOversized[] = {4 * kAnnounced, 1000};
constexpr double kInPlaceTolerance = 1e-6;

// Truncates toward zero: 0.25 s at 44100 Hz gives 11025 frames, 0.1 s at 22050 Hz gives 2205.
long Frames(const PluginInstance& plugin, double seconds) {
    return static_cast<long>(plugin.SampleRate() * seconds);
}

// The run's blocks with every output pin the same buffer as the input pin
// of its number, as hosts that process in place hand them over.
Output RunInPlace(PluginInstance& plugin, long frames) {
    // Raised to at least 1 so a reported block size of 0 cannot stall the loop below.
    const int block = std::max(1, static_cast<int>(plugin.BlockSize()));
    Buffers32 b(plugin.NumInputs(), plugin.NumOutputs(), block);
    // Only pins present on both sides are shared; extra outputs keep buffers of their own.
    const size_t shared = std::min(b.in.size(), b.out.size());
    for (size_t c = 0; c < shared; ++c) b.outPtr[c] = b.inPtr[c];
    Output output(b.out.size(), std::vector<float>(size_t(frames)));
    for (long done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<long>(block, frames - done));
        // The input is refilled every block because the plug-in's output from the previous block
        // now sits in the shared buffers.
        FillInput(b, Input::Signal, done, n, plugin.SampleRate());
        Process32(plugin, b, n);
        // Output is read through outPtr, which for shared pins is the input buffer the plug-in
        // wrote into.
        for (size_t c = 0; c < output.size(); ++c)
            std::copy(b.outPtr[c], b.outPtr[c] + n, output[c].begin() + done);
        // The last block may be short: 11025 frames in blocks of 512 run as 21 full blocks and one
        // of 273.
        done += n;
    }
    return output;
}

// Whether any sample is a 32-bit subnormal (the values that make processing
// downstream slow).
std::string Subnormal(const Output& output, long from) {
    for (size_t c = 0; c < output.size(); ++c)
        for (size_t i = size_t(from); i < output[c].size(); ++i) {
            const float v = std::fabs(output[c][i]);
            // numeric_limits<float>::min is the smallest positive normal float, so this catches
            // nonzero subnormals while v > 0 excludes zero; only the first one found is reported.
            if (v > 0.0f && v < std::numeric_limits<float>::min())
                return "output " + std::to_string(c) + " is " + Number(output[c][i]) +
                       " at frame " + std::to_string(i);
        }
    return {};
}

}  // namespace

void CheckProcessing(Report& report, const Options& options) {
    Group g(report, "processing");
    {
        auto probe = LoadPlugin(options);
        if (probe->NumOutputs() <= 0) {
            g.Skip("audio", "the plug-in has no outputs");
            return;
        }
        // The group is skipped unless the plug-in offers at least one 32-bit path, replacing or
        // accumulating.
        if (!probe->SupportsReplacing() && !probe->SupportsAccumulating()) {
            g.Skip("audio", "the plug-in has no 32-bit processing");
            return;
        }
    }
    CheckSharedProcessing(g, [&] { return std::unique_ptr<Plugin>(LoadPlugin(options)); });

    g.Check("sample rates 22050, 44100, 48000, 96000 and 192000 give finite output", [&] {
        auto plugin = LoadPlugin(options);
        plugin->Resume();
        Findings f;
        for (double rate : kRates) {
            // Frames(*plugin, 0.1) reads the rate just set, so the run is 2205 frames at 22050 Hz
            // and 19200 at 192000 Hz.
            plugin->SetSampleRate(rate);
            for (Input kind : {Input::Signal, Input::Silence})
                if (auto bad = NonFinite(Run(*plugin, kind, Frames(*plugin, 0.1))); !bad.empty())
                    f.Add("at " + Number(rate) + " Hz: " + bad);
        }
        return f.ToVerdict();
    });

    g.Check("32-bit processing writes every frame of every output", [&] {
        auto plugin = LoadPlugin(options);
        plugin->Resume();
        Buffers32 b(plugin->NumInputs(), plugin->NumOutputs(), plugin->BlockSize());
        FillInput(b, Input::Signal, 0, plugin->BlockSize(), plugin->SampleRate());
        // NaN where the plug-in should write: what it leaves shows.
        b.FillOutputs(std::numeric_limits<float>::quiet_NaN());
        Process32(*plugin, b, plugin->BlockSize());
        if (auto bad = NonFinite(b.out); !bad.empty())
            return Fail(bad + " (the buffer held NaN before the call)");
        return Ok();
    });

    g.Check("calls with more frames than the announced block size are processed whole", [&] {
        auto plugin = LoadPlugin(options, 0.0, kAnnounced);
        plugin->Resume();
        Findings f;
        // Each oversized call gets a buffer of its own size, again NaN-filled, so a plug-in that
        // processes only the announced 64 frames leaves NaN in the rest.
        for (int frames : kOversized) {
            Buffers32 b(plugin->NumInputs(), plugin->NumOutputs(), frames);
            FillInput(b, Input::Signal, 0, frames, plugin->SampleRate());
            b.FillOutputs(std::numeric_limits<float>::quiet_NaN());
            Process32(*plugin, b, frames);
            if (auto bad = NonFinite(b.out); !bad.empty())
                f.Add(std::to_string(frames) + " frames after announcing " +
                      std::to_string(kAnnounced) + ": " + bad +
                      " (the buffer held NaN before the call)");
        }
        return f.ToVerdict();
    });

    g.Check("denormal input gives finite output", [&] {
        auto plugin = LoadPlugin(options);
        plugin->Resume();
        if (auto bad = NonFinite(Run(*plugin, Input::Denormal, Frames(*plugin, 0.5))); !bad.empty())
            return Fail(bad);
        return Ok();
    });

    g.Check("the output holds no denormal values 2 s after the signal stops", [&] {
        auto plugin = LoadPlugin(options);
        plugin->Resume();
        // The output of this signal run is discarded; only the silence after it is examined.
        Run(*plugin, Input::Signal, Frames(*plugin, 0.25));
        const long frames = Frames(*plugin, 2.0);
        const Output tail = Run(*plugin, Input::Silence, frames);
        // Only the last 0.25 s of the 2 s of silence is searched, e.g. frames 84000 to 95999 at
        // 48000 Hz, so subnormals while the tail decays are allowed.
        if (auto bad = Subnormal(tail, frames - Frames(*plugin, 0.25)); !bad.empty())
            return Fail(bad + " after " + Number(2.0 - 0.25) + " s and more of silence");
        return Ok();
    });

    g.Check("in-place processing (outputs in the input buffers) matches separate buffers", [&] {
        // Two fresh instances, so neither carries state from the other's run; both get the same
        // signal, one through separate buffers and one in place.
        auto separate = LoadPlugin(options);
        auto inPlace = LoadPlugin(options);
        separate->Resume();
        inPlace->Resume();
        const long frames = Frames(*separate, 0.25);
        const Output a = Run(*separate, Input::Signal, frames);
        const Output b = RunInPlace(*inPlace, frames);
        if (auto d = Difference(a, b, kInPlaceTolerance); !d.empty())
            return Fail("separate against in place, " + d);
        return Ok();
    });

    g.Check("suspend, resume, and block size and sample rate changes between resumes", [&] {
        auto plugin = LoadPlugin(options);
        Findings f;
        // Each step runs three blocks at the current block size, so after SetBlockSize(100) it
        // runs 300 frames.
        const auto step = [&](const std::string& what) {
            if (auto bad = NonFinite(Run(*plugin, Input::Signal, 3L * plugin->BlockSize()));
                !bad.empty())
                f.Add("after " + what + ": " + bad);
        };
        plugin->Resume();
        step("resume");
        plugin->Suspend();
        plugin->Resume();
        step("suspend and resume");
        // Repeated resume and suspend calls, with no opposite call in between, are part of the
        // sequence; rate and block size change only while suspended.
        plugin->Resume();
        step("a second resume");
        plugin->Suspend();
        plugin->Suspend();
        plugin->SetSampleRate(48000.0);
        plugin->SetBlockSize(100);
        plugin->Resume();
        step("suspend twice, 48000 Hz, blocks of 100, resume");
        plugin->Suspend();
        plugin->SetBlockSize(1024);
        plugin->SetSampleRate(96000.0);
        plugin->Resume();
        step("blocks of 1024, 96000 Hz, resume");
        return f.ToVerdict();
    });

    g.Check(
        "parameter and program changes from another thread while audio runs keep the "
        "output finite",
        [&] {
            auto plugin = LoadPlugin(options);
            plugin->Resume();
            const long frames = Frames(*plugin, 0.5);
            // done is atomic because this thread polls it while the audio thread sets it; bad is
            // written only by the audio thread and read only after join.
            std::atomic<bool> done{false};
            std::string bad;
            // The audio thread, as fast as it goes; this thread plays the
            // user-interface thread of a host moving knobs and presets.
            std::thread audio([&] {
                bad = NonFinite(Run(*plugin, Input::Signal, frames));
                done = true;
            });
            const int nParams = plugin->NumParams();
            const int nPrograms = plugin->NumPrograms();
            for (int k = 0; !done; ++k) {
                if (nParams > 0) {
                    // Values are (k*37 mod 101) / 100: k=1 gives 0.37, k=3 gives 0.10, and all lie
                    // in 0..1.
                    plugin->SetParam(k % nParams, static_cast<float>((k * 37) % 101) / 100.0f);
                    plugin->ParamDisplay(k % nParams);
                }
                // Every 64th pass switches program, cycling through them: passes 63, 127 and 191
                // select programs 0, 1 and 2 modulo the count.
                if (nPrograms > 1 && k % 64 == 63) plugin->SetProgram((k / 64) % nPrograms);
                // With nothing to change, the loop only yields until the audio thread finishes.
                if (nParams == 0 && nPrograms <= 1) std::this_thread::yield();
            }
            audio.join();
            if (!bad.empty()) return Fail(bad);
            return Ok();
        });

    g.Check("every program gives finite output", [&] {
        auto plugin = LoadPlugin(options);
        const int n = plugin->NumPrograms();
        // No programs skips this check only; a plug-in with a single program is still run.
        if (n == 0) return Skip("the plug-in has no programs");
        plugin->Resume();
        Findings f;
        for (int p = 0; p < n; ++p) {
            plugin->SetProgram(p);
            if (auto bad = NonFinite(Run(*plugin, Input::Signal, 4L * plugin->BlockSize()));
                !bad.empty())
                f.Add("program " + std::to_string(p) + ": " + bad);
        }
        return f.ToVerdict();
    });
}

}  // namespace vhost::validate
