// Parameters (their info, texts that read back, both value scales) and
// state (damaged streams refused with nothing changed), next to the checks
// every format shares.
#include <cmath>
#include <cstdlib>
#include <set>

#include "host/validate/SharedChecks.h"
#include "host/vst3/validate/Vst3Checks.h"

using namespace vexil::vst3;

namespace vhost::validate {

namespace {

// Keeps only the indices that the controller answers with kResultOk. A refused index is dropped,
// so the list can be shorter than getParameterCount, and the info check reports that.
std::vector<ParameterInfo> Infos(IEditController& controller) {
    std::vector<ParameterInfo> infos;
    for (int32 i = 0, n = controller.getParameterCount(); i < n; ++i) {
        ParameterInfo p{};
        if (controller.getParameterInfo(i, p) == kResultOk) infos.push_back(p);
    }
    return infos;
}

std::string Named(const ParameterInfo& p) {
    return "parameter " + std::to_string(p.id) + " (" + Vst3Narrow(p.title, 128) + ")";
}

// The positions a parameter is tried at: every step of a stepped one (up to
// a limit), else a spread over its range.
std::vector<double> Positions(const ParameterInfo& p) {
    // Example: stepCount 4 gives 0, 0.25, 0.5, 0.75 and 1. A count of 0 (continuous) or above 64
    // uses the seven fixed points instead.
    std::vector<double> at;
    if (p.stepCount > 0 && p.stepCount <= 64) {
        for (int32 s = 0; s <= p.stepCount; ++s) at.push_back(static_cast<double>(s) / p.stepCount);
    } else {
        for (double v : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) at.push_back(v);
    }
    return at;
}

// The same text, or the same number written another way ("0.00" and "0")
// with the same unit after it.
bool SameMeaning(const std::string& a, const std::string& b) {
    if (a == b) return true;
    char *endA = nullptr, *endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA), y = std::strtod(b.c_str(), &endB);
    // Example: "0.00 dB" and "0 dB" both read as 0 and both leave " dB", so they match. Two texts
    // that are not equal and start with no number never match, because strtod leaves the end at
    // the start.
    return endA != a.c_str() && endB != b.c_str() && x == y && std::string(endA) == endB;
}

// On refusal the text is empty, so no caller reads whatever the buffer held.
std::string Text(IEditController& controller, ParamID id, double value, bool& ok) {
    String128 text{};
    ok = controller.getParamStringByValue(id, value, text) == kResultOk;
    return ok ? Vst3Narrow(text, 128) : std::string();
}

}  // namespace

void CheckVst3Parameters(Report& report, const Options& options) {
    Group g(report, "parameters");
    auto plugin = LoadVst3(options);
    IEditController& controller = *plugin->Controller();
    // Read once and captured by reference in all three checks below.
    const std::vector<ParameterInfo> infos = Infos(controller);
    g.Check("info: unique ids and titles, defaults in range, one bypass, the program list matched",
            [&] {
                Findings findings;
                // Infos drops refused indices, so a shorter list means some index below the count
                // was refused.
                if (static_cast<int32>(infos.size()) != controller.getParameterCount())
                    findings.Add("getParameterInfo refused an index below the count");
                ParameterInfo past{};
                // The count itself is one past the last index, so accepting it is a finding.
                if (controller.getParameterInfo(controller.getParameterCount(), past) == kResultOk)
                    findings.Add("info past the count was given");
                std::set<ParamID> ids;
                int bypasses = 0;
                for (const ParameterInfo& p : infos) {
                    if (!ids.insert(p.id).second)
                        findings.Add(Named(p) + ": the id is taken twice");
                    if (Vst3Narrow(p.title, 128).empty())
                        findings.Add("parameter " + std::to_string(p.id) + " has no title");
                    // Written as a negated range test so that a NaN default also counts as a
                    // finding.
                    if (!(p.defaultNormalizedValue >= 0.0 && p.defaultNormalizedValue <= 1.0))
                        findings.Add(Named(p) + ": default " +
                                     std::to_string(p.defaultNormalizedValue));
                    if (p.stepCount < 0) findings.Add(Named(p) + ": negative step count");
                    if (p.flags & kIsBypass) {
                        ++bypasses;
                        // A bypass is an on/off switch: stepCount 1 gives exactly the two
                        // positions 0 and 1.
                        if (p.stepCount != 1) findings.Add(Named(p) + ": a bypass of more steps");
                    }
                    if (p.flags & kIsProgramChange) {
                        // Queried for each program parameter, and the reference is released below
                        // whenever it is not null.
                        auto* units = Vst3Query<IUnitInfo>(&controller);
                        ProgramListInfo list{};
                        if (!units || units->getProgramListCount() < 1 ||
                            units->getProgramListInfo(0, list) != kResultOk)
                            findings.Add(Named(p) + ": a program parameter without a program list");
                        else if (list.programCount != p.stepCount + 1)
                            findings.Add(Named(p) + ": " + std::to_string(p.stepCount + 1) +
                                         " steps for " + std::to_string(list.programCount) +
                                         " programs");
                        if (units) units->release();
                    }
                }
                if (bypasses > 1) findings.Add(std::to_string(bypasses) + " bypass parameters");
                return findings.ToVerdict();
            });
    g.Check("the text of each value parses back to the same text", [&] {
        Findings findings;
        for (const ParameterInfo& p : infos)
            for (double v : Positions(p)) {
                bool ok = false;
                const std::string shown = Text(controller, p.id, v, ok);
                if (!ok || shown.empty()) {
                    findings.Add(Named(p) + " shows nothing at " + std::to_string(v));
                    continue;
                }
                String128 text{};
                // Each byte is widened to one TChar, and at most 127 are copied, so the last
                // element stays zero as the terminator.
                for (std::size_t i = 0; i < shown.size() && i < 127; ++i)
                    text[i] = static_cast<TChar>(static_cast<unsigned char>(shown[i]));
                // -1 lies outside 0..1, so a parser that reports success without writing a value
                // fails the range test below.
                ParamValue parsed = -1.0;
                if (controller.getParamValueByString(p.id, text, parsed) != kResultOk) {
                    findings.Add(Named(p) + ": '" + shown + "' is not taken back");
                    continue;
                }
                if (!(parsed >= 0.0 && parsed <= 1.0)) {
                    findings.Add(Named(p) + ": '" + shown + "' parses to " +
                                 std::to_string(parsed));
                    continue;
                }
                // Compared as text, not as values: on a stepped parameter the parsed value may
                // land anywhere in the step and still show the same text.
                const std::string again = Text(controller, p.id, parsed, ok);
                if (!SameMeaning(again, shown))
                    findings.Add(Named(p) + ": '" + shown + "' parses to a value shown as '" +
                                 again + "'");
            }
        return findings.ToVerdict();
    });
    g.Check("plain and normalized values convert both ways, in order", [&] {
        Findings findings;
        for (const ParameterInfo& p : infos) {
            // Starts at minus infinity so the first plain value always passes. The positions rise,
            // so the plain values must never fall.
            double last = -INFINITY;
            for (double v : Positions(p)) {
                const double plain = controller.normalizedParamToPlain(p.id, v);
                const double back = controller.plainParamToNormalized(p.id, plain);
                if (!std::isfinite(plain) || plain < last) {
                    findings.Add(Named(p) + ": plain value " + std::to_string(plain) + " at " +
                                 std::to_string(v) + " is out of order");
                    // Stops at the first fault, so each parameter gives at most one finding here.
                    break;
                }
                last = plain;
                // Stepped values land on their step.
                const double tolerance = p.stepCount > 0 ? 0.5 / p.stepCount : 1e-6;
                if (!(std::fabs(back - v) <= tolerance)) {
                    findings.Add(Named(p) + ": " + std::to_string(v) + " to plain " +
                                 std::to_string(plain) + " and back gives " + std::to_string(back));
                    break;
                }
            }
        }
        return findings.ToVerdict();
    });
    // The factory loads a fresh instance each time it is called, separate from the one these
    // checks used.
    CheckSharedParameters(g, [&] { return std::unique_ptr<Plugin>(LoadVst3(options)); });
}

void CheckVst3State(Report& report, const Options& options) {
    Group state(report, "state");
    CheckSharedState(state, [&] { return std::unique_ptr<Plugin>(LoadVst3(options)); });
    state.Check("damaged state refused with nothing changed", [&] {
        auto plugin = LoadVst3(options);
        const auto saved = plugin->SaveState();
        std::vector<float> before;
        // A snapshot of every parameter, taken before the damaged loads and compared after them.
        for (int i = 0; i < plugin->NumParams(); ++i) before.push_back(plugin->GetParam(i));
        Findings findings;
        // The step is 1 + size/64, so there are at most about 65 cuts. Example: 200 bytes give a
        // step of 4 and cuts at 0, 4, ..., 196. Cut 0 is an empty stream, the full length is never
        // tried, and an empty saved state runs no cuts.
        for (std::size_t cut = 0; cut < saved.size(); cut += 1 + saved.size() / 64) {
            if (plugin->LoadState(std::vector<std::uint8_t>(saved.begin(), saved.begin() + cut)))
                findings.Add("state cut at " + std::to_string(cut) + " taken");
        }
        // A filler of the same length, made of a single repeated byte.
        std::vector<std::uint8_t> garbage(saved.size(), 0x5A);
        if (plugin->LoadState(garbage)) findings.Add("garbage taken");
        for (int i = 0; i < plugin->NumParams(); ++i)
            if (plugin->GetParam(i) != before[static_cast<std::size_t>(i)])
                findings.Add("parameter " + std::to_string(i) + " changed");
        // The state saved after every refused load must match the first one byte for byte.
        if (plugin->SaveState() != saved) findings.Add("the state saved afterwards differs");
        return findings.ToVerdict();
    });
}

}  // namespace vhost::validate
