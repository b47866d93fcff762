// The exported LV2 UI entry of a plug-in library: lv2ui_descriptor with the
// editor's callbacks and the idle interface.
#include <lv2/ui/ui.h>

#include <cstring>
#include <string>

#include "framework/lv2/Lv2Layout.h"
#include "framework/lv2/Lv2Ui.h"

namespace vexil::lv2 {
namespace {

// The handle is the Lv2Ui that Instantiate returned from Create, so it is cast straight back.
Lv2Ui* Of(LV2UI_Handle ui) {
    return static_cast<Lv2Ui*>(ui);
}

// The URI is built once, on the first call. A host naming another plug-in gets null, so Create
// never reads another plug-in's instance as a Lv2Plugin.
LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
    // The instance handed through instance access must be ours.
    static const std::string ours = PluginUri(*vexil::ThisProduct().info);
    if (!pluginUri || ours != pluginUri) return nullptr;
    return Lv2Ui::Create(write, controller, widget, features);
}

// The destructor closes the editor and frees the instance's UI slot; deleting a null handle does
// nothing.
void Cleanup(LV2UI_Handle ui) {
    delete Of(ui);
}

void PortEvent(LV2UI_Handle ui, std::uint32_t port, std::uint32_t size, std::uint32_t format,
               const void* buffer) {
    if (Lv2Ui* u = Of(ui)) u->PortEvent(port, size, format, buffer);
}

// A null handle answers 1, the window-gone value.
int Idle(LV2UI_Handle ui) {
    Lv2Ui* u = Of(ui);
    return u ? u->Idle() : 1;
}

std::uint32_t GetOptions(LV2_Handle ui, LV2_Options_Option* options) {
    Lv2Ui* u = Of(ui);
    return u ? u->GetOptions(options) : std::uint32_t(LV2_OPTIONS_ERR_UNKNOWN);
}

std::uint32_t SetOptions(LV2_Handle ui, const LV2_Options_Option* options) {
    Lv2Ui* u = Of(ui);
    return u ? u->SetOptions(options) : std::uint32_t(LV2_OPTIONS_ERR_UNKNOWN);
}

// Both interfaces are static and outlive every UI. A null or any other URI gets no extension.
const void* ExtensionData(const char* uri) {
    static const LV2UI_Idle_Interface idle{&Idle};
    static const LV2_Options_Interface options{&GetOptions, &SetOptions};
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idle;
    if (uri && std::strcmp(uri, LV2_OPTIONS__interface) == 0) return &options;
    return nullptr;
}

}  // namespace
}  // namespace vexil::lv2

// Only index 0 exists. The URI string is static, so the descriptor's pointer into it stays valid.
extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(
    std::uint32_t index) {
    static const std::string uri = vexil::lv2::UiUri(*vexil::ThisProduct().info);
    namespace lv2 = vexil::lv2;
    static const LV2UI_Descriptor descriptor{uri.c_str(), &lv2::Instantiate, &lv2::Cleanup,
                                             &lv2::PortEvent, &lv2::ExtensionData};
    return index == 0 ? &descriptor : nullptr;
}
