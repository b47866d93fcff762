// Processing as hosts drive it: the checks every format shares, and
// parameter changes at their sample.
#include "host/Render.h"
#include "host/clap/validate/ClapChecks.h"
#include "host/validate/SharedChecks.h"

namespace vhost::validate {

// Needs the Replacing form; without it the whole group is skipped, shared checks included.
void CheckClapProcessing(Report& report, const Options& options) {
    Group g(report, "processing");
    auto plugin = LoadClap(options);
    if (!plugin->Supports(ProcessForm::Replacing)) {
        g.Skip("processing", "the plug-in has no audio output");
        return;
    }
    CheckSharedProcessing(g, [&] { return std::unique_ptr<Plugin>(LoadClap(options)); });
    if (plugin->NumParams() == 0) return;
    g.Check("a parameter change inside a block takes effect at its frame", [&] {
        // The first parameter whose change shows in the output.
        const std::size_t at = static_cast<std::size_t>(options.blockSize) * 3 / 2 + 7;
        const std::size_t length = at + 4096;
        for (int i = 0; i < plugin->NumParams(); ++i) {
            // Two fresh instances per parameter, so only the automation sets them apart; the value
            // goes to the far end, 1 when it sits below 0.5, else 0.
            auto still = LoadClap(options);
            auto moved = LoadClap(options);
            AudioBuffer in = MakeTones(*still, length);
            RenderOptions change;
            const float n = still->GetParam(i);
            change.automation.push_back(
                {static_cast<std::uint32_t>(at), i, n < 0.5f ? 1.0f : 0.0f});
            AudioBuffer a = Render(*still, in, {});
            AudioBuffer b = Render(*moved, in, change);
            // A parameter with no effect from at onward is passed over; the first one with an
            // effect must leave every earlier frame exactly equal.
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
