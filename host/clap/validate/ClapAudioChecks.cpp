// Processing as hosts drive it: silence, tones, non-finite input, odd block
// sizes, 32 and 64-bit, and parameter changes at their sample.
#include <cmath>

#include "host/Render.h"
#include "host/clap/validate/ClapChecks.h"

namespace vhost::validate {

namespace {

// Agreement expected between 32 and 64-bit processing of the same input.
constexpr double kWideTolerance = 1e-3;

}  // namespace

void CheckClapProcessing(Report& report, const Options& options) {
    Group g(report, "processing");
    auto plugin = LoadClap(options);
    const std::size_t frames = static_cast<std::size_t>(plugin->SampleRate());  // a second
    if (!plugin->Supports(ProcessForm::Replacing)) {
        g.Skip("processing", "the plug-in has no audio output");
        return;
    }
    g.Check("silence, tones, then silence again give finite output", [&] {
        for (Signal kind : {Signal::Silence, Signal::Tones, Signal::Silence}) {
            AudioBuffer out = Render(*plugin, MakeSignal(*plugin, kind, frames), {});
            if (auto bad = NonFiniteAt(out); !bad.empty()) return Fail(bad);
        }
        return Ok();
    });
    g.Check("after NaN and infinite input, silence gives finite output within a second", [&] {
        auto victim = LoadClap(options);
        AudioBuffer bad = MakeSignal(*victim, Signal::NonFinite, 4096);
        AudioBuffer silence = MakeSignal(*victim, Signal::Silence, frames);
        // One activation: the bad block, then the silence.
        AudioBuffer joined = bad;
        for (std::size_t c = 0; c < joined.channels.size(); ++c)
            joined.channels[c].insert(joined.channels[c].end(), silence.channels[c].begin(),
                                      silence.channels[c].end());
        AudioBuffer out = Render(*victim, joined, {});
        if (auto p = NonFiniteAt(out, 4096 + frames / 2); !p.empty()) return Fail(p);
        return Ok();
    });
    g.Check("block sizes 1, 7, 100 and 4099 give finite output", [&] {
        for (int block : {1, 7, 100, 4099}) {
            auto odd = LoadClap(options);
            odd->SetBlockSize(block);
            AudioBuffer out = Render(*odd, MakeSignal(*odd, Signal::Tones, frames / 4), {});
            if (auto p = NonFiniteAt(out); !p.empty())
                return Fail("blocks of " + std::to_string(block) + ": " + p);
        }
        return Ok();
    });
    if (!plugin->Supports(ProcessForm::Double)) {
        g.Skip("64-bit processing", "the ports do not offer it");
    } else {
        g.Check("32-bit and 64-bit processing agree within " + Num(kWideTolerance), [&] {
            auto narrow = LoadClap(options);
            auto wide = LoadClap(options);
            AudioBuffer in = MakeSignal(*narrow, Signal::Tones, frames);
            RenderOptions doubles;
            doubles.form = ProcessForm::Double;
            const double d =
                MaxDifference(Render(*narrow, in, {}), Render(*wide, in, doubles), 0, frames);
            if (!(d <= kWideTolerance)) return Fail("they differ by " + Num(d));
            return Ok();
        });
    }
    if (plugin->NumParams() == 0) return;
    g.Check("a parameter change inside a block takes effect at its frame", [&] {
        // The first parameter whose change shows in the output.
        const std::size_t at = static_cast<std::size_t>(options.blockSize) * 3 / 2 + 7;
        const std::size_t length = at + 4096;
        for (int i = 0; i < plugin->NumParams(); ++i) {
            auto still = LoadClap(options);
            auto moved = LoadClap(options);
            AudioBuffer in = MakeSignal(*still, Signal::Tones, length);
            RenderOptions change;
            const float n = still->GetParam(i);
            change.automation.push_back(
                {static_cast<std::uint32_t>(at), i, n < 0.5f ? 1.0f : 0.0f});
            AudioBuffer a = Render(*still, in, {});
            AudioBuffer b = Render(*moved, in, change);
            if (MaxDifference(a, b, at, length) == 0.0) continue;
            if (const double d = MaxDifference(a, b, 0, at); d != 0.0)
                return Fail("parameter " + std::to_string(i) + " changed the output before frame " +
                            std::to_string(at) + " (by " + Num(d) + ")");
            return Ok();
        }
        return Skip("no parameter changes the output");
    });
}

}  // namespace vhost::validate
