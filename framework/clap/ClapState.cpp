// State through the host's streams (partial reads and writes), and the
// factory programs the host's preset browser loads.
#include <cstdlib>
#include <cstring>

#include "framework/clap/ClapExtensions.h"
#include "framework/clap/ClapPlugin.h"
#include "framework/core/ProductState.h"

namespace vexil::clap {

namespace {

// Host entry for saving: a missing instance, stream or write function fails here, so SaveState can
// call write without checking it.
bool CLAP_ABI StateSave(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && stream && stream->write && self->SaveState(stream);
}

// The same checks for loading, against the read function that LoadState relies on.
bool CLAP_ABI StateLoad(const clap_plugin_t* plugin, const clap_istream_t* stream) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && stream && stream->read && self->LoadState(stream);
}

// Only the instance is checked here; LoadPreset judges the kind and key itself and reports
// refusals to the host.
bool CLAP_ABI PresetFromLocation(const clap_plugin_t* plugin, std::uint32_t kind,
                                 const char* location, const char* key) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->LoadPreset(kind, location, key);
}

}  // namespace

// Entry tables in the member order of the CLAP structs: save then load, and the single preset load
// function.
const clap_plugin_state_t kState{StateSave, StateLoad};
const clap_plugin_preset_load_t kPresetLoad{PresetFromLocation};

bool ClapPlugin::SaveState(const clap_ostream_t* stream) {
    CheckMainThread("state save");
    // The whole state is built in memory first, and any exception stops at this boundary, so a
    // failed serialisation returns false with nothing sent to the stream.
    GrowBuffer bytes;
    try {
        if (!port_.SaveState(bytes)) return false;
    } catch (...) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.Size()) {
        // The host may take fewer bytes than offered, and the loop resumes after them: 10000 bytes
        // taken 4096 at a time need three calls.
        const std::int64_t wrote = stream->write(stream, bytes.Data() + done, bytes.Size() - done);
        // Nothing written would loop for ever; a negative count is an error.
        if (wrote <= 0 || static_cast<std::uint64_t>(wrote) > bytes.Size() - done) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool ClapPlugin::LoadState(const clap_istream_t* stream) {
    CheckMainThread("state load");
    // A stream that runs on past the longest state this product can have
    // is refused there, without reading the rest.
    const std::size_t most = MaxProductStateSize(*plug_);
    GrowBuffer bytes;
    unsigned char piece[4096];
    for (;;) {
        const std::int64_t got = stream->read(stream, piece, sizeof piece);
        if (got == 0) break;
        if (got < 0 || static_cast<std::uint64_t>(got) > sizeof piece) {
            Log(CLAP_LOG_WARNING, "state load: the stream failed; nothing changed");
            return false;
        }
        // Written as a subtraction so it cannot overflow, since bytes never exceeds most once
        // every piece has passed this test. With most at 100000 and 98000 held, a 4096-byte piece
        // is refused.
        if (static_cast<std::size_t>(got) > most - bytes.Size()) {
            Log(CLAP_LOG_WARNING,
                "state load: longer than any state of this product; nothing changed");
            return false;
        }
        if (!bytes.Append(piece, static_cast<std::size_t>(got))) return false;
    }
    try {
        // Only the complete bytes are parsed; a refused state returns false, and so does any
        // exception thrown while loading.
        if (!port_.LoadState(bytes.Data(), bytes.Size())) {
            Log(CLAP_LOG_WARNING, "state load: not a state of this product; nothing changed");
            return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool ClapPlugin::LoadPreset(std::uint32_t kind, const char* location, const char* key) {
    CheckMainThread("preset load");
    auto fail = [&](const char* why) {
        if (hostPresets_ && hostPresets_->on_error)
            hostPresets_->on_error(host_, kind, location, key, 0, why);
        return false;
    };
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || !key || !*key)
        return fail("only the plug-in's own programs can be loaded");
    char* end = nullptr;
    // The key must be a whole decimal index: "3a" leaves end on 'a' and is refused, and with 10
    // programs "10" is out of range.
    const long index = std::strtol(key, &end, 10);
    if (*end != '\0' || index < 0 || index >= plug_->NPresets()) return fail("no such program");
    {
        // The recall runs under the plug-in lock, which is released before any of the host
        // callbacks below is made.
        ScopedLock hold(plug_->PluginLock());
        if (!port_.RecallProgram(static_cast<int>(index))) return fail("the program did not load");
    }
    // Reached only after a successful recall: the host rereads parameter values, marks the state
    // changed and hears that the preset loaded. Failures go to on_error with code 0 instead.
    if (hostParams_ && hostParams_->rescan) hostParams_->rescan(host_, CLAP_PARAM_RESCAN_VALUES);
    if (hostState_ && hostState_->mark_dirty) hostState_->mark_dirty(host_);
    if (hostPresets_ && hostPresets_->loaded) hostPresets_->loaded(host_, kind, location, key);
    return true;
}

}  // namespace vexil::clap
