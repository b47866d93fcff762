// Parameters, factory programs and state, through the interface a host
// uses for them.
#include <cmath>
#include <cstring>

#include "host/clap/validate/ClapChecks.h"
#include "host/validate/SharedChecks.h"

namespace vhost::validate {

namespace {

// Labels each finding with the parameter's index and the name the plug-in reports for it.
std::string Title(ClapInstance& plugin, int index) {
    return "parameter " + std::to_string(index) + " (" + plugin.ParamName(index) + ")";
}

// A stream over bytes that hands out at most 'piece' bytes a read and fails
// once 'failAt' bytes are read (never when negative).
struct HostileStream {
    // Not owned; the vector must outlive every read made through the stream.
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos = 0;
    // This is 1 << 20, so by default a single read can hand out up to 1048576 bytes.
    std::size_t piece = 1u << 20;
    long failAt = -1;
    // The CLAP stream record's context is this object. A copied or moved HostileStream would still
    // read through the original, so each one is used where it is built.
    vexil::clap::clap_istream_t record{
        this,
        [](const vexil::clap::clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
            auto* self = static_cast<HostileStream*>(s->ctx);
            // Failure is tested before each read. With piece 3 and failAt 4, the reads give bytes
            // 0..2 and 3..5 and only the third read fails, so a read that starts before failAt may
            // run past it.
            if (self->failAt >= 0 && self->pos >= static_cast<std::size_t>(self->failAt)) return -1;
            // Takes what remains, capped by the caller's size and then by piece. At the end this
            // is 0, which tells the plug-in the stream is over.
            std::size_t n = self->bytes->size() - self->pos;
            n = std::min<std::size_t>(n, static_cast<std::size_t>(size));
            n = std::min(n, self->piece);
            if (n) std::memcpy(buffer, self->bytes->data() + self->pos, n);
            self->pos += n;
            return static_cast<std::int64_t>(n);
        }};
};

// Returns false both when the plug-in has no state extension and when its load refuses the stream.
bool LoadThrough(ClapInstance& plugin, HostileStream& stream) {
    const auto* state = plugin.Ext<vexil::clap::clap_plugin_state_t>(vexil::clap::CLAP_EXT_STATE);
    return state && state->load(plugin.Raw(), &stream.record);
}

// Plain values in index order; callers compare two of these with exact equality.
std::vector<double> Values(ClapInstance& plugin) {
    std::vector<double> values;
    for (int i = 0; i < plugin.NumParams(); ++i) values.push_back(plugin.PlainValue(i));
    return values;
}

// Every parameter away from its default, to a value a state must carry.
void MoveEveryParameter(ClapInstance& plugin) {
    std::vector<std::pair<int, double>> values;
    for (int i = 0; i < plugin.NumParams(); ++i) {
        const float n = plugin.GetParam(i);
        // A normalised value below 0.5 goes to 0.8 and any other goes to 0.2, so each moves by at
        // least 0.3; one at 0.5 lands on 0.2. All of them are flushed in one batch.
        values.push_back({i, plugin.ToPlain(i, n < 0.5f ? 0.8f : 0.2f)});
    }
    plugin.Flush(values);
}

}  // namespace

// One instance serves every check below and the programs group, so each sees what earlier ones
// left: after the flush check, every parameter sits at normalised 0.3 when the programs load. It
// is never resumed, so everything here runs inactive.
void CheckClapParameters(Report& report, const Options& options) {
    Group g(report, "parameters");
    auto plugin = LoadClap(options);
    // The early return also skips the programs group.
    if (plugin->NumParams() == 0) {
        g.Skip("parameters", "the plug-in has none");
        return;
    }
    g.Check("ids unique; names set; ranges ordered; defaults and values inside them", [&] {
        Findings f;
        const auto& infos = plugin->ParamInfos();
        for (std::size_t i = 0; i < infos.size(); ++i) {
            const vexil::clap::clap_param_info_t& p = infos[i];
            const int index = static_cast<int>(i);
            // Each parameter is compared with all those before it, so three sharing one id give
            // three findings: the second once and the third twice.
            for (std::size_t j = 0; j < i; ++j)
                if (infos[j].id == p.id)
                    f.Add(Title(*plugin, index) + " repeats id " + std::to_string(p.id));
            if (!*p.name) f.Add(Title(*plugin, index) + " has no name");
            // Written as a negation so that NaN bounds fail too. Equal bounds, as in 1..1, are
            // also reported.
            if (!(p.min_value < p.max_value) || !std::isfinite(p.min_value) ||
                !std::isfinite(p.max_value))
                f.Add(Title(*plugin, index) + " range " + Num(p.min_value) + ".." +
                      Num(p.max_value));
            // Negated for the same reason: a NaN default counts as outside any range.
            if (!(p.default_value >= p.min_value && p.default_value <= p.max_value))
                f.Add(Title(*plugin, index) + " default " + Num(p.default_value) +
                      " outside its range");
            const double v = plugin->PlainValue(index);
            if (!(v >= p.min_value && v <= p.max_value))
                f.Add(Title(*plugin, index) + " value " + Num(v) + " outside its range");
            // Stepped ranges must have whole bounds: 0..3.5 is reported, 0..3 is not.
            if ((p.flags & vexil::clap::CLAP_PARAM_IS_STEPPED) &&
                (p.min_value != std::round(p.min_value) || p.max_value != std::round(p.max_value)))
                f.Add(Title(*plugin, index) + " is stepped with a fractional range");
            if ((p.flags & vexil::clap::CLAP_PARAM_IS_ENUM) &&
                !(p.flags & vexil::clap::CLAP_PARAM_IS_STEPPED))
                f.Add(Title(*plugin, index) + " is an enum but not stepped");
        }
        return f.ToVerdict();
    });
    // The round trip compares text, not numbers, so display rounding passes. A value shown as
    // '0.12' that parses to 0.12 and shows '0.12' again is fine even if it began as 0.123.
    g.Check("text of the lowest, middle, default and highest values parses back to the same text",
            [&] {
                Findings f;
                const auto* params =
                    plugin->Ext<vexil::clap::clap_plugin_params_t>(vexil::clap::CLAP_EXT_PARAMS);
                for (int i = 0; i < plugin->NumParams(); ++i) {
                    const vexil::clap::clap_param_info_t& p =
                        plugin->ParamInfos()[static_cast<std::size_t>(i)];
                    for (double v :
                         {p.min_value, plugin->ToPlain(i, 0.5f), p.default_value, p.max_value}) {
                        const std::string text = plugin->TextOf(i, v);
                        // An empty text counts as none, and that value is not parsed.
                        if (text.empty()) {
                            f.Add(Title(*plugin, i) + ": no text for " + Num(v));
                            continue;
                        }
                        double back = 0.0;
                        if (!params->text_to_value(plugin->Raw(), p.id, text.c_str(), &back)) {
                            f.Add(Title(*plugin, i) + ": '" + text + "' does not parse");
                            continue;
                        }
                        if (plugin->TextOf(i, back) != text)
                            f.Add(Title(*plugin, i) + ": '" + text + "' parses to " + Num(back) +
                                  ", shown as '" + plugin->TextOf(i, back) + "'");
                    }
                }
                return f.ToVerdict();
            });
    // The shared checks load their own instances through this factory, leaving 'plugin' as the
    // checks above left it.
    CheckSharedParameters(g, [&] { return std::unique_ptr<Plugin>(LoadClap(options)); });
    g.Check("a value flushed while inactive reads back, stepped ones on a step", [&] {
        Findings f;
        for (int i = 0; i < plugin->NumParams(); ++i) {
            const vexil::clap::clap_param_info_t& p =
                plugin->ParamInfos()[static_cast<std::size_t>(i)];
            // The target is normalised 0.3 in plain units. The tolerance is relative with a floor
            // of 1, so a target of 0.5 allows 1e-9 and a target of 2000 allows 2e-6.
            const double target = plugin->ToPlain(i, 0.3f);
            plugin->Flush({{i, target}});
            const double v = plugin->PlainValue(i);
            if (std::fabs(v - target) > 1e-9 * std::max(1.0, std::fabs(target)))
                f.Add(Title(*plugin, i) + ": set " + Num(target) + ", reads " + Num(v));
            // For stepped parameters the value read back must be whole, whatever the target was.
            if ((p.flags & vexil::clap::CLAP_PARAM_IS_STEPPED) && v != std::round(v))
                f.Add(Title(*plugin, i) + ": stepped, reads " + Num(v));
        }
        return f.ToVerdict();
    });
    g.Check("unknown ids and indices are refused", [&] {
        const auto* params =
            plugin->Ext<vexil::clap::clap_plugin_params_t>(vexil::clap::CLAP_EXT_PARAMS);
        vexil::clap::clap_id unknown = 0;
        // One past the largest id in use: ids 0, 5 and 7 give 8.
        for (const auto& p : plugin->ParamInfos()) unknown = std::max(unknown, p.id + 1);
        double v = 0.0;
        char text[64];
        if (params->get_value(plugin->Raw(), unknown, &v)) return Fail("get_value answered");
        if (params->value_to_text(plugin->Raw(), unknown, 0.0, text, sizeof text))
            return Fail("value_to_text answered");
        if (params->text_to_value(plugin->Raw(), unknown, "1", &v))
            return Fail("text_to_value answered");
        vexil::clap::clap_param_info_t info{};
        // An index equal to the count is the first one past the end.
        if (params->get_info(plugin->Raw(), static_cast<std::uint32_t>(plugin->NumParams()), &info))
            return Fail("get_info past the count answered");
        return Ok();
    });

    // Reuses the same instance, whose parameters the checks above have already moved.
    Group programs(report, "programs");
    if (plugin->NumPrograms() == 0) {
        programs.Skip("factory programs", "the library lists none");
        return;
    }
    programs.Check("each of the " + std::to_string(plugin->NumPrograms()) +
                       " listed factory programs loads and names itself",
                   [&] {
                       Findings f;
                       for (int i = 0; i < plugin->NumPrograms(); ++i) {
                           if (plugin->ProgramNameIndexed(i).empty())
                               f.Add("program " + std::to_string(i) + " has no name");
                           // Each name is read by index before its load; after SetProgram,
                           // Program() must report the index just set.
                           plugin->SetProgram(i);
                           if (plugin->Program() != i)
                               f.Add("program " + std::to_string(i) + " did not load");
                       }
                       return f.ToVerdict();
                   });
}

void CheckClapState(Report& report, const Options& options) {
    Group g(report, "state");
    auto plugin = LoadClap(options);
    if (!plugin->Ext<vexil::clap::clap_plugin_state_t>(vexil::clap::CLAP_EXT_STATE)) {
        g.Skip("state", "the plug-in has no state extension");
        return;
    }
    // The saved state comes from a changed instance: program 1 when there are at least two, then
    // every parameter shifted. Loading it into a fresh instance therefore has something to change.
    if (plugin->NumPrograms() > 1) plugin->SetProgram(1);
    MoveEveryParameter(*plugin);
    // Captured once, before any check runs, so every check compares with the same bytes and
    // values.
    const std::vector<double> values = Values(*plugin);
    const std::vector<std::uint8_t> saved = plugin->SaveState();
    CheckSharedState(g, [&] { return std::unique_ptr<Plugin>(LoadClap(options)); });
    g.Check("state read a byte at a time, and while active, loads the same", [&] {
        auto fresh = LoadClap(options);
        HostileStream stream{&saved};
        stream.piece = 1;
        if (!LoadThrough(*fresh, stream)) return Fail("refused when read a byte at a time");
        if (Values(*fresh) != values) return Fail("the parameters differ");
        // A second fresh instance is activated first and loads through its own LoadState rather
        // than through the hostile stream.
        auto active = LoadClap(options);
        active->Resume();
        if (!active->LoadState(saved)) return Fail("refused while active");
        if (Values(*active) != values) return Fail("the parameters differ after an active load");
        return Ok();
    });
    g.Check(
        "empty, truncated (every length), failing and altered streams are refused, "
        "values unchanged",
        [&] {
            // One instance takes every bad stream in turn. A load that applies part of a stream
            // before refusing it shows up in the final comparison with 'before'.
            auto victim = LoadClap(options);
            const std::vector<double> before = Values(*victim);
            Findings f;
            // Lengths run from 0 to one short of the whole, so the empty stream is the first case
            // and the complete state is never fed here.
            for (std::size_t n = 0; n < saved.size(); ++n) {
                std::vector<std::uint8_t> cut(saved.begin(), saved.begin() + long(n));
                HostileStream stream{&cut};
                if (LoadThrough(*victim, stream))
                    f.Add("a stream cut to " + std::to_string(n) + " bytes was taken");
            }
            // With piece 3 and a 100-byte state, failing at 50 lets the read starting at 48
            // succeed and the one at 51 fail. The clamp keeps failAt at 0 when size minus one is
            // -1.
            for (long at : {0L, 4L, long(saved.size() / 2), long(saved.size()) - 1}) {
                HostileStream stream{&saved};
                stream.failAt = std::max(0L, at);
                stream.piece = 3;
                if (LoadThrough(*victim, stream))
                    f.Add("a stream failing at " + std::to_string(at) + " was taken");
            }
            for (std::size_t at : {std::size_t(0), std::size_t(5)}) {
                // Positions past the end of a short state are skipped. Each copy has one byte
                // XORed with 0x5A and is otherwise as saved.
                if (at >= saved.size()) continue;
                std::vector<std::uint8_t> altered = saved;
                altered[at] ^= 0x5A;
                HostileStream stream{&altered};
                if (LoadThrough(*victim, stream))
                    f.Add("a header altered at byte " + std::to_string(at) + " was taken");
            }
            if (Values(*victim) != before) f.Add("the parameters changed");
            return f.ToVerdict();
        });
}

}  // namespace vhost::validate
