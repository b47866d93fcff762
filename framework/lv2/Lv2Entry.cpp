// The exported LV2 entry of a plug-in library built from one product:
// lv2_descriptor with the instance callbacks and the state interface.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>
#include <string>

#include "framework/lv2/Lv2Layout.h"
#include "framework/lv2/Lv2Plugin.h"

namespace vexil::lv2 {
namespace {

// The handle Instantiate returns is the Lv2Plugin itself, so each callback casts it back.
Lv2Plugin* Of(LV2_Handle instance) {
    return static_cast<Lv2Plugin*>(instance);
}

// The rate and features go to Lv2Plugin::Create with the product's factory; the descriptor and
// bundle path are unused. A null result gives the host no instance.
LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
    return Lv2Plugin::Create(rate, features, vexil::ThisProduct().create);
}

// Each callback does nothing on a null handle.
void ConnectPort(LV2_Handle instance, std::uint32_t port, void* data) {
    if (Lv2Plugin* p = Of(instance)) p->Connect(port, data);
}

void Activate(LV2_Handle instance) {
    if (Lv2Plugin* p = Of(instance)) p->Activate();
}

void Run(LV2_Handle instance, std::uint32_t frames) {
    if (Lv2Plugin* p = Of(instance)) p->Run(frames);
}

void Deactivate(LV2_Handle instance) {
    if (Lv2Plugin* p = Of(instance)) p->Deactivate();
}

void Cleanup(LV2_Handle instance) {
    delete Of(instance);
}

// Only the state interface is offered; any other URI, or null, gives null.
const void* ExtensionData(const char* uri) {
    if (uri && std::strcmp(uri, LV2_STATE__interface) == 0) return &Lv2Plugin::StateInterface();
    return nullptr;
}

}  // namespace
}  // namespace vexil::lv2

// Default visibility keeps the host's entry point visible when the library's other symbols are
// hidden.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(
    std::uint32_t index) {
    // Static, so the string outlives every call and the descriptor's pointer into it stays valid.
    static const std::string uri = vexil::lv2::PluginUri(*vexil::ThisProduct().info);
    namespace lv2 = vexil::lv2;
    static const LV2_Descriptor descriptor{uri.c_str(),    &lv2::Instantiate,  &lv2::ConnectPort,
                                           &lv2::Activate, &lv2::Run,          &lv2::Deactivate,
                                           &lv2::Cleanup,  &lv2::ExtensionData};
    // The library holds one plug-in: index 0 is it, and every other index returns null.
    return index == 0 ? &descriptor : nullptr;
}
