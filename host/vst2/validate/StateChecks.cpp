// Program and bank chunks as a host saves and restores them with a project,
// and the damaged ones it may hand back from a truncated or corrupted file.
#include <cmath>
#include <cstdint>

#include "host/vst2/validate/ValidateSupport.h"

namespace vhost::validate {

namespace {

// Largest difference per parameter accepted when a chunk restores values.
constexpr float kRestoreTolerance = 1e-6f;
constexpr std::uint32_t kSeed = 20240611u;

using Bytes = std::vector<std::uint8_t>;

// One damaged chunk case: its label for findings, its bytes, and whether the pointer handed over
// is null.
struct Hostile {
    std::string name;
    Bytes bytes;
    bool null = false;  // handed over as a null pointer
};

Bytes RandomBytes(size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    std::uint32_t x = seed;
    for (auto& b : bytes) {
        // Linear congruential step; the top 8 bits are kept because the low bits of such a
        // generator repeat with short periods.
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

std::vector<Hostile> HostileChunks(const Bytes& real) {
    std::vector<Hostile> cases;
    cases.push_back({"an empty chunk at a null pointer", {}, true});
    cases.push_back({"an empty chunk", {}});
    cases.push_back({"1 byte", {0x01}});
    cases.push_back({"3 bytes", {0xff, 0x00, 0x7f}});
    const auto prefix = [&](size_t n) { return Bytes(real.begin(), real.begin() + long(n)); };
    // Each prefix case is added only when it is strictly shorter than the real chunk, so for a
    // 2-byte chunk only the cut of the last byte remains.
    if (real.size() > 8) cases.push_back({"the first 8 bytes of a real chunk", prefix(8)});
    if (real.size() > 2) cases.push_back({"a real chunk cut in half", prefix(real.size() / 2)});
    if (real.size() > 1)
        cases.push_back({"a real chunk less its last byte", prefix(real.size() - 1)});
    for (size_t size : {16u, 512u, 4096u})
        cases.push_back({std::to_string(size) + " random bytes", RandomBytes(size, kSeed + size)});
    // Offsets past the end are skipped; for a 9-byte chunk offsets 0, 4 and 8 remain, and the half
    // and last offsets, 4 and 8, repeat them, so those cases appear twice.
    for (size_t at : {size_t(0), size_t(4), size_t(8), size_t(12), size_t(16), real.size() / 2,
                      real.size() - 1}) {
        if (at >= real.size()) continue;
        Bytes flipped = real;
        flipped[at] ^= 0xff;
        cases.push_back({"a real chunk with byte " + std::to_string(at) + " flipped", flipped});
    }
    Bytes every = real;
    for (size_t i = 3; i < every.size(); i += 13) every[i] ^= 0x5a;
    cases.push_back({"a real chunk with every 13th byte flipped", every});
    Bytes longer = real;
    const Bytes tail = RandomBytes(100, kSeed);
    longer.insert(longer.end(), tail.begin(), tail.end());
    cases.push_back({"a real chunk with 100 random bytes after it", longer});
    return cases;
}

void SetChunkRaw(PluginInstance& plugin, const Hostile& chunk, bool program) {
    // The plug-in receives a private copy, so anything it writes into the data leaves the case
    // unchanged.
    Bytes copy = chunk.bytes;
    std::uint8_t none = 0;
    // Three pointer cases: null when asked, a one-byte local when the bytes are empty so the
    // pointer is valid with size 0, else the copy's data.
    void* data = chunk.null ? nullptr : copy.empty() ? &none : copy.data();
    // Index 1 marks a program chunk and 0 a bank chunk; the size goes in the value argument.
    plugin.Dispatch(vexil::vst2::effSetChunk, program ? 1 : 0,
                    static_cast<vexil::vst2::VstIntPtr>(copy.size()), data);
}

// Values away from the defaults, different for every parameter.
void SetPattern(PluginInstance& plugin, bool inverted) {
    for (int i = 0; i < plugin.NumParams(); ++i) {
        // (i*37 mod 100) / 100: parameters 0 to 3 get 0, 0.37, 0.74 and 0.11, inverted 1, 0.63,
        // 0.26 and 0.89; the values repeat every 100 parameters.
        const float v = static_cast<float>((i * 37 % 100) / 100.0);
        plugin.SetParam(i, inverted ? 1.0f - v : v);
    }
}

std::string Mismatch(PluginInstance& plugin, const std::vector<float>& expected) {
    const std::vector<float> now = ParamValues(plugin);
    // Written as !(diff <= tolerance) so a NaN difference also counts as a mismatch; only the
    // first is reported, and entries past the shorter list are ignored.
    for (size_t i = 0; i < now.size() && i < expected.size(); ++i)
        if (!(std::fabs(now[i] - expected[i]) <= kRestoreTolerance))
            return ParamTitle(plugin, int(i)) + " is " + Number(now[i]) + " instead of " +
                   Number(expected[i]);
    return {};
}

void CheckKind(Group& g, const Options& options, bool program) {
    const std::string kind = program ? "program chunk" : "bank chunk";
    auto plugin = LoadPlugin(options);
    // The saved state is on program 1 where there is one, and the damaged-chunk check returns to
    // that program before restoring.
    if (plugin->NumPrograms() > 1) plugin->SetProgram(1);
    SetPattern(*plugin, false);
    // Values are read before the chunk is taken, so they are what the chunk should restore.
    const std::vector<float> saved = ParamValues(*plugin);
    const Bytes real = plugin->GetChunk(program);
    // An empty chunk leaves nothing to check; the skip reason depends on whether the plug-in sets
    // effFlagsProgramChunks.
    if (real.empty()) {
        g.Skip(kind + "s", plugin->HasFlag(vexil::vst2::effFlagsProgramChunks)
                               ? "the plug-in gives no " + kind
                               : "the plug-in keeps no chunks (no effFlagsProgramChunks); hosts "
                                 "save its parameters");
        return;
    }

    g.Check(kind + ": get, set back and get again gives the same bytes", [&] {
        if (!plugin->SetChunk(real, program)) return Fail("effSetChunk refused its own chunk");
        const Bytes again = plugin->GetChunk(program);
        if (again.size() != real.size())
            return Fail(std::to_string(real.size()) + " bytes first, " +
                        std::to_string(again.size()) + " after setting them back");
        for (size_t i = 0; i < real.size(); ++i)
            if (again[i] != real[i])
                return Fail("byte " + std::to_string(i) + " of " + std::to_string(real.size()) +
                            " differs after setting the chunk back");
        return Ok();
    });

    g.Check(kind + ": restores the parameters, here and in a fresh instance", [&] {
        // The inverted pattern moves parameters away from the saved values first, except where the
        // value is 0.5, as for parameter 50, so a restore that does nothing fails.
        SetPattern(*plugin, true);
        plugin->SetChunk(real, program);
        if (auto m = Mismatch(*plugin, saved); !m.empty()) return Fail("here: " + m);
        auto fresh = LoadPlugin(options);
        // The current program is the host's to restore, as on loading a project.
        fresh->SetProgram(plugin->Program());
        if (!fresh->SetChunk(real, program)) return Fail("a fresh instance refused the chunk");
        if (auto m = Mismatch(*fresh, saved); !m.empty()) return Fail("fresh instance: " + m);
        return Ok();
    });

    // The damaged chunks are applied one after another on the same resumed instance, so each case
    // also follows whatever the previous one left.
    g.Check(kind + ": damaged chunks leave valid parameters and finite output", [&] {
        plugin->Resume();
        Findings f;
        const int nPrograms = plugin->NumPrograms();
        for (const Hostile& chunk : HostileChunks(real)) {
            SetChunkRaw(*plugin, chunk, program);
            if (auto bad = InvalidParam(*plugin); !bad.empty()) f.Add(chunk.name + ": " + bad);
            const int p = plugin->Program();
            // The program range is checked only when the plug-in has programs.
            if (nPrograms > 0 && (p < 0 || p >= nPrograms))
                f.Add(chunk.name + ": effGetProgram answers " + std::to_string(p));
            if (auto bad = NonFinite(Run(*plugin, Input::Signal, 2L * plugin->BlockSize()));
                !bad.empty())
                f.Add(chunk.name + ": " + bad);
        }
        // Program 1 is reselected if a damaged chunk moved it; the real chunk must then still
        // bring back the saved values.
        if (plugin->Program() != 1 && nPrograms > 1) plugin->SetProgram(1);
        plugin->SetChunk(real, program);
        if (auto m = Mismatch(*plugin, saved); !m.empty())
            f.Add("the real chunk set after the damaged ones: " + m);
        plugin->Suspend();
        return f.ToVerdict();
    });
}

}  // namespace

void CheckState(Report& report, const Options& options) {
    Group g(report, "state");
    // Without effFlagsProgramChunks hosts keep the parameters instead, but
    // some still ask for chunks (to compare states, for undo); a plug-in
    // that answers must answer soundly, so its chunks are checked as well.
    CheckKind(g, options, false);
    // Bank chunks are checked before program chunks, each kind on an instance of its own.
    CheckKind(g, options, true);
    // A project keeps the bank chunk; without chunks the checks above say
    // why there is nothing to keep.
    if (LoadPlugin(options)->HasFlag(vexil::vst2::effFlagsProgramChunks))
        CheckSharedState(g, [&] { return std::unique_ptr<Plugin>(LoadPlugin(options)); });
}

}  // namespace vhost::validate
