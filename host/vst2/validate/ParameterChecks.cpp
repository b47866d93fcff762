// Parameters as a host drives them: automation writes any float it has,
// including values outside 0..1 from a broken lane and NaN from a broken
// curve; the host reads values back to draw them and sets what it read.
#include <cmath>
#include <limits>

#include "host/vst2/validate/ValidateSupport.h"

namespace vhost::validate {

namespace {

// Ends and middle of the normalized range; in the first check each is written to one parameter and
// read back, and in the processing check each is set on every parameter at once.
constexpr float kInRange[] = {0.0f, 0.5f, 1.0f};
// Bound passed to TextProblem for every display text read back.
constexpr size_t kTextBound = 32;

const std::vector<float>& OutsideValues() {
    // Built once on first call and shared by both checks that use it: values just outside 0..1,
    // huge finite ones, both infinities and a quiet NaN.
    static const std::vector<float> values = {-0.5f,
                                              1.5f,
                                              -1e30f,
                                              1e30f,
                                              std::numeric_limits<float>::infinity(),
                                              -std::numeric_limits<float>::infinity(),
                                              std::numeric_limits<float>::quiet_NaN()};
    return values;
}

// NaN fails std::isfinite as well as both comparisons, so it is never valid; -0.5 fails v >= 0 and
// 1.5 fails v <= 1, while 0 and 1 themselves pass.
bool Valid(float v) {
    return std::isfinite(v) && v >= 0.0f && v <= 1.0f;
}

void SetAll(PluginInstance& plugin, float value) {
    for (int i = 0; i < plugin.NumParams(); ++i) plugin.SetParam(i, value);
}

// A short run of the signal; "" when the output is finite.
std::string ProcessProblem(PluginInstance& plugin) {
    // Four blocks at the announced block size, e.g. 2048 frames for blocks of 512.
    return NonFinite(Run(plugin, Input::Signal, 4L * plugin.BlockSize()));
}

}  // namespace

void CheckParameters(Report& report, const Options& options) {
    Group g(report, "parameters");
    auto plugin = LoadPlugin(options);
    const int n = plugin->NumParams();
    // With no parameters the group reports one skip and returns before any check, the shared ones
    // included.
    if (n == 0) {
        g.Skip("parameter values", "the plug-in has no parameters");
        return;
    }

    g.Check(
        "every parameter set to 0, 0.5 and 1 reads back within 0..1 with a printable value "
        "text",
        [&] {
            Findings f;
            for (int i = 0; i < n; ++i)
                for (float x : kInRange) {
                    plugin->SetParam(i, x);
                    const float v = plugin->GetParam(i);
                    if (!Valid(v))
                        f.Add(ParamTitle(*plugin, i) + " set to " + Number(x) + " reads " +
                              Number(v));
                    // The display text is read right after each write, so each text belongs to the
                    // value just set.
                    const TextReply text = AskText(*plugin, vexil::vst2::effGetParamDisplay, i);
                    if (auto p = TextProblem(text, kTextBound); !p.empty())
                        f.Add(ParamTitle(*plugin, i) + " at " + Number(x) + ": " + p);
                }
            return f.ToVerdict();
        });

    g.Check("values outside 0..1, infinities and NaN read back finite within 0..1", [&] {
        Findings f;
        for (int i = 0; i < n; ++i)
            for (float x : OutsideValues()) {
                // Reset to a valid middle value first, so each reading reflects only the outside
                // value just written and not one left by the previous case; a plug-in that ignores
                // the bad write reads back 0.5 and passes.
                plugin->SetParam(i, 0.5f);
                plugin->SetParam(i, x);
                const float v = plugin->GetParam(i);
                if (!Valid(v))
                    f.Add(ParamTitle(*plugin, i) + " set to " + Number(x) + " reads " + Number(v));
            }
        return f.ToVerdict();
    });

    CheckSharedParameters(g, [&] { return std::unique_ptr<Plugin>(LoadPlugin(options)); });

    g.Check(
        "processing stays finite with every parameter at 0, at 1, and after outside values "
        "and NaN",
        [&] {
            // This check resumes the instance shared by the whole group and suspends it again at
            // its end, so the earlier checks used it suspended.
            plugin->Resume();
            Findings f;
            for (float x : kInRange) {
                SetAll(*plugin, x);
                if (auto p = ProcessProblem(*plugin); !p.empty())
                    f.Add("every parameter at " + Number(x) + ": " + p);
            }
            // Outside values follow the in-range ones on the same running instance, so each run
            // also follows whatever the previous values left in it.
            for (float x : OutsideValues()) {
                SetAll(*plugin, x);
                if (auto p = ProcessProblem(*plugin); !p.empty())
                    f.Add("every parameter set to " + Number(x) + ": " + p);
            }
            plugin->Suspend();
            return f.ToVerdict();
        });
}

}  // namespace vhost::validate
