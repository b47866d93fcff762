/*
 * Offers one preset-discovery provider that lists the product's factory programs. The factory
 * hands out its descriptor, and FactoryCreate builds a heap Provider whose record points back to
 * it through provider_data. Init declares a single plugin-kind location with no path. Metadata
 * builds a temporary, host-less product instance, makes sure its default program exists, and
 * reports each initialized program with its slot number as the load key. Destroy deletes the
 * Provider.
 */
#include "framework/clap/ClapPresetDiscovery.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/clap/ClapDescriptor.h"
#include "framework/core/PluginPort.h"
#include "framework/core/VexilBase.h"
#include "framework/platform/RecursiveLock.h"

namespace vexil::clap {

namespace {

// The indexer passed to FactoryCreate is kept so that init can declare the location.
struct Provider {
    clap_preset_discovery_provider_t record{};
    const clap_preset_discovery_indexer_t* indexer = nullptr;
};

const clap_preset_discovery_provider_descriptor_t& ProviderDescriptor() {
    // The strings are built once and live as long as the descriptor that holds their c_str
    // pointers.
    static std::string id = std::string(ThisProduct().info->id) + ".factory-programs";
    static std::string name = std::string(ThisProduct().info->name) + " factory programs";
    static const clap_preset_discovery_provider_descriptor_t descriptor{
        CLAP_VERSION, id.c_str(), name.c_str(), ThisProduct().info->vendor};
    return descriptor;
}

Provider* ProviderOf(const clap_preset_discovery_provider_t* provider) {
    return provider ? static_cast<Provider*>(provider->provider_data) : nullptr;
}

bool CLAP_ABI ProviderInit(const clap_preset_discovery_provider_t* provider) {
    Provider* self = ProviderOf(provider);
    // Init fails when the indexer has no declare_location.
    if (!self || !self->indexer || !self->indexer->declare_location) return false;
    clap_preset_discovery_location_t location{};
    location.flags = CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT;
    location.name = "Factory programs";
    location.kind = CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
    // A plugin-kind location has no path, so the metadata call checks for a null location.
    location.location = nullptr;
    return self->indexer->declare_location(self->indexer, &location);
}

void CLAP_ABI ProviderDestroy(const clap_preset_discovery_provider_t* provider) {
    delete ProviderOf(provider);
}

bool CLAP_ABI ProviderMetadata(const clap_preset_discovery_provider_t* provider, std::uint32_t kind,
                               const char* location,
                               const clap_preset_discovery_metadata_receiver_t* receiver) {
    if (!ProviderOf(provider) || !receiver || !receiver->begin_preset) return false;
    // Only that single plugin location, with a null path, is answered.
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN || location) return false;
    const ProductInfo& info = *ThisProduct().info;
    // The names live in an instance; one without a host is made for them.
    std::unique_ptr<VexilBase> plug;
    // Creation may throw; any exception is reported as failure. The construction lock is held only
    // while the instance is created.
    try {
        ScopedLock hold(ConstructionLock());
        plug.reset(ThisProduct().create());
    } catch (...) {
        return false;
    }
    if (!plug) return false;
    // The default program is ensured before names are read, as the constructor does for real
    // instances.
    PluginPort(*plug).EnsureDefaultProgram();
    const clap_universal_plugin_id_t pluginId{"clap", info.id};
    const char* const* features = DescriptorFor(info).features;
    for (int i = 0, n = plug->NPresets(); i < n; ++i) {
        // Empty slots are no presets; the key stays the slot's number.
        if (!plug->PresetInitialized(i)) continue;
        // Sixteen bytes hold any int in decimal plus the terminator.
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        // A receiver that declines a preset stops the listing, but the call still counts as
        // successful.
        if (!receiver->begin_preset(receiver, plug->PresetName(i), key)) break;
        if (receiver->add_plugin_id) receiver->add_plugin_id(receiver, &pluginId);
        if (receiver->set_flags)
            receiver->set_flags(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
        if (receiver->add_creator && info.vendor) receiver->add_creator(receiver, info.vendor);
        // The feature list is read up to a null entry, and it is skipped when the receiver has no
        // add_feature.
        for (const char* const* f = features; receiver->add_feature && *f; ++f)
            receiver->add_feature(receiver, *f);
    }
    return true;
}

const void* CLAP_ABI ProviderExtension(const clap_preset_discovery_provider_t*, const char*) {
    return nullptr;
}

std::uint32_t CLAP_ABI FactoryCount(const clap_preset_discovery_factory_t*) {
    return 1;
}

const clap_preset_discovery_provider_descriptor_t* CLAP_ABI
FactoryDescriptor(const clap_preset_discovery_factory_t*, std::uint32_t index) {
    return index == 0 ? &ProviderDescriptor() : nullptr;
}

const clap_preset_discovery_provider_t* CLAP_ABI
FactoryCreate(const clap_preset_discovery_factory_t*,
              const clap_preset_discovery_indexer_t* indexer, const char* id) {
    // Only the id from ProviderDescriptor creates a provider; any other id, or a null indexer,
    // gives null.
    if (!indexer || !id || std::strcmp(id, ProviderDescriptor().id) != 0) return nullptr;
    // If allocation fails, null is returned instead of an exception.
    Provider* self = new (std::nothrow) Provider;
    if (!self) return nullptr;
    self->indexer = indexer;
    self->record = {&ProviderDescriptor(), self, ProviderInit, ProviderDestroy, ProviderMetadata,
                    ProviderExtension};
    return &self->record;
}

}  // namespace

const clap_preset_discovery_factory_t& PresetDiscoveryFactory() {
    // The factory is built once, on the first call, and reused.
    static const clap_preset_discovery_factory_t factory{FactoryCount, FactoryDescriptor,
                                                         FactoryCreate};
    return factory;
}

}  // namespace vexil::clap
