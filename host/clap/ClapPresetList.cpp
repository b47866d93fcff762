/*
 * Lists a CLAP library's factory presets for one plug-in by acting as a preset-discovery indexer
 * and as a metadata receiver. The factory is looked up under the standard id, then the compat one.
 * Each provider it counts is created against the Indexer record, whose declare_location callback
 * collects the locations that provider's init declares. Each location of the plug-in kind is then
 * passed to get_metadata with the Receiver record, whose callbacks build one ClapProgram per
 * begin_preset and keep it on Close. Both records point back at their owning struct through their
 * data field, so those structs must not move during the call.
 */
#include "host/clap/ClapPresetList.h"

#include <cstring>

#include "QuorvexVersion.h"
#include "host/clap/ClapInstance.h"

namespace vhost {

namespace {

// hasLocation keeps a null location apart from an empty one, so get_metadata gets nullptr back
// where the provider declared none.
struct Location {
    std::uint32_t kind;
    std::string location;
    bool hasLocation;
};

struct Indexer {
    vexil::clap::clap_preset_discovery_indexer_t record{};
    std::vector<Location> locations;
};

struct Receiver {
    vexil::clap::clap_preset_discovery_metadata_receiver_t record{};
    const char* pluginId;
    std::vector<ClapProgram>* programs;
    // The preset being described: kept once a plug-in id matches ours (or
    // none is given).
    bool open = false;
    // Close keeps a preset when an id matched (forUs) or when none was added (anyId false). A
    // preset naming only another plug-in, with anyId true and forUs false, is dropped.
    bool forUs = true;
    bool anyId = false;
    ClapProgram pending;
    void Close() {
        if (open && (forUs || !anyId)) programs->push_back(pending);
        open = false;
    }
};

Receiver& From(const vexil::clap::clap_preset_discovery_metadata_receiver_t* r) {
    return *static_cast<Receiver*>(r->receiver_data);
}

}  // namespace

std::vector<ClapProgram> FactoryPrograms(const vexil::clap::clap_plugin_entry_t* entry,
                                         const char* pluginId) {
    std::vector<ClapProgram> programs;
    // Falls back to the compat id; when neither is answered the list comes back empty.
    const void* found = entry->get_factory(vexil::clap::CLAP_PRESET_DISCOVERY_FACTORY_ID);
    if (!found) found = entry->get_factory(vexil::clap::CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT);
    const auto* factory = static_cast<const vexil::clap::clap_preset_discovery_factory_t*>(found);
    if (!factory) return programs;

    Indexer indexer;
    indexer.record.clap_version = vexil::clap::CLAP_VERSION;
    indexer.record.name = "quorvex-host";
    indexer.record.vendor = "Quorvex";
    indexer.record.url = "";
    indexer.record.version = QUORVEX_VERSION_TEXT;
    indexer.record.indexer_data = &indexer;
    indexer.record.declare_filetype = [](const vexil::clap::clap_preset_discovery_indexer_t*,
                                         const vexil::clap::clap_preset_discovery_filetype_t*) {
        return true;
    };
    indexer.record.declare_location = [](const vexil::clap::clap_preset_discovery_indexer_t* i,
                                         const vexil::clap::clap_preset_discovery_location_t* l) {
        if (!l) return false;
        static_cast<Indexer*>(i->indexer_data)
            ->locations.push_back(
                {l->kind, l->location ? l->location : "", l->location != nullptr});
        return true;
    };
    indexer.record.declare_soundpack = [](const vexil::clap::clap_preset_discovery_indexer_t*,
                                          const vexil::clap::clap_preset_discovery_soundpack_t*) {
        return true;
    };
    indexer.record.get_extension = [](const vexil::clap::clap_preset_discovery_indexer_t*,
                                      const char*) -> const void* { return nullptr; };

    Receiver receiver;
    receiver.pluginId = pluginId;
    receiver.programs = &programs;
    auto& r = receiver.record;
    r.receiver_data = &receiver;
    r.on_error = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t*, std::int32_t,
                    const char*) {};
    // Closes the preset before this one first, since one get_metadata call can describe several.
    // The new preset stays unclaimed until an id matches, and a null name or key becomes empty.
    r.begin_preset = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t* self,
                        const char* name, const char* key) {
        Receiver& rec = From(self);
        rec.Close();
        rec.open = true;
        rec.forUs = false;
        rec.anyId = false;
        rec.pending = {name ? name : "", key ? key : ""};
        return true;
    };
    r.add_plugin_id = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t* self,
                         const vexil::clap::clap_universal_plugin_id_t* id) {
        Receiver& rec = From(self);
        // Any call marks the preset as naming ids, even a null or malformed one, which can then
        // never match.
        rec.anyId = true;
        if (id && id->abi && id->id && !std::strcmp(id->abi, "clap") &&
            !std::strcmp(id->id, rec.pluginId))
            rec.forUs = true;
    };
    // The remaining metadata is accepted and dropped.
    r.set_soundpack_id = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t*,
                            const char*) {};
    r.set_flags = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t*, std::uint32_t) {
    };
    r.add_creator = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t*, const char*) {
    };
    r.set_description = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t*,
                           const char*) {};
    r.set_timestamps = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t*,
                          vexil::clap::clap_timestamp, vexil::clap::clap_timestamp) {};
    r.add_feature = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t*, const char*) {
    };
    r.add_extra_info = [](const vexil::clap::clap_preset_discovery_metadata_receiver_t*,
                          const char*, const char*) {};

    const std::uint32_t providers = factory->count(factory);
    for (std::uint32_t p = 0; p < providers; ++p) {
        const auto* desc = factory->get_descriptor(factory, p);
        if (!desc || !desc->id) continue;
        // Each provider's locations are gathered afresh by its own init, through declare_location.
        indexer.locations.clear();
        const auto* provider = factory->create(factory, &indexer.record, desc->id);
        if (!provider) continue;
        // A provider whose init fails lists nothing but is still destroyed below.
        if (provider->init(provider)) {
            for (const Location& l : indexer.locations) {
                // Only locations inside the plug-in are queried; file locations are skipped.
                if (l.kind != vexil::clap::CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) continue;
                provider->get_metadata(provider, l.kind,
                                       l.hasLocation ? l.location.c_str() : nullptr,
                                       &receiver.record);
                // Flushes the last preset of this call, which no later begin_preset would close.
                receiver.Close();
            }
        }
        provider->destroy(provider);
    }
    return programs;
}

}  // namespace vhost
