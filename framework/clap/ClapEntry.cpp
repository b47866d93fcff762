// The one symbol a product's CLAP library exports: clap_entry, with the
// plug-in factory for its one product and the preset-discovery factory that
// lists the product's factory programs.
#include <cstring>
#include <mutex>

#include "framework/clap/ClapDescriptor.h"
#include "framework/clap/ClapPlugin.h"
#include "framework/clap/ClapPresetDiscovery.h"
#include "framework/platform/Module.h"
#include "framework/platform/RecursiveLock.h"
#include "framework/platform/Trace.h"

namespace vexil::clap {
namespace {

std::mutex gInitLock;
int gInitCount = 0;

const clap_plugin_descriptor_t& Descriptor() {
    return DescriptorFor(*vexil::ThisProduct().info);
}

std::uint32_t CLAP_ABI FactoryCount(const clap_plugin_factory_t*) {
    return 1;
}

const clap_plugin_descriptor_t* CLAP_ABI FactoryDescriptor(const clap_plugin_factory_t*,
                                                           std::uint32_t index) {
    return index == 0 ? &Descriptor() : nullptr;
}

const clap_plugin_t* CLAP_ABI FactoryCreate(const clap_plugin_factory_t*, const clap_host_t* host,
                                            const char* id) {
    const clap_plugin_descriptor_t& desc = Descriptor();
    if (!host || !id || std::strcmp(id, desc.id) != 0) return nullptr;
    // Naming the module here keeps the library's load notification (which
    // stores the module handle the editor's images are found by).
    VEXIL_TRACE("%p:%s", vexil::ModuleHandle(), vexil::ModulePath());
    vexil::ScopedLock hold(vexil::ConstructionLock());
    try {
        VexilBase* plug = vexil::ThisProduct().create();
        if (!plug) return nullptr;
        return (new ClapPlugin(host, &desc, plug))->Record();
    } catch (...) {
        return nullptr;
    }
}

const clap_plugin_factory_t kPluginFactory{FactoryCount, FactoryDescriptor, FactoryCreate};

bool CLAP_ABI EntryInit(const char*) {
    std::lock_guard<std::mutex> hold(gInitLock);
    ++gInitCount;
    return true;
}

void CLAP_ABI EntryDeinit() {
    std::lock_guard<std::mutex> hold(gInitLock);
    if (gInitCount > 0) --gInitCount;
}

const void* CLAP_ABI EntryFactory(const char* id) {
    if (!id) return nullptr;
    if (!std::strcmp(id, CLAP_PLUGIN_FACTORY_ID)) return &kPluginFactory;
    if (!std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID) ||
        !std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT))
        return &PresetDiscoveryFactory();
    return nullptr;
}

}  // namespace
}  // namespace vexil::clap

#if defined(_WIN32)
#define QUORVEX_CLAP_EXPORT __declspec(dllexport)
#else
#define QUORVEX_CLAP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" QUORVEX_CLAP_EXPORT const vexil::clap::clap_plugin_entry_t clap_entry = {
    vexil::clap::CLAP_VERSION, vexil::clap::EntryInit, vexil::clap::EntryDeinit,
    vexil::clap::EntryFactory};
