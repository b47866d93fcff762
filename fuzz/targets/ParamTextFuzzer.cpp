// Typed parameter text: what a user types into the editor's value entry, and
// what the command-line host reads from --set NAME=VALUE and --program.
// Input: a byte picking the product, a byte picking the parameter, a byte
// picking the path (0 editor entry, 1 a value for that parameter, 2 a whole
// NAME=VALUE setting, 3 a program name or number), then the text.
//
// Whatever the text, every parameter afterwards reads back as a finite value
// in 0..1 with a display text that fits its field; the host path either
// takes the text or says why not (HostError), nothing else.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/core/VexilBase.h"
#include "framework/editor/EditorSlot.h"
#include "framework/editor/EditorWindowLogic.h"
#include "framework/editor/IGraphics.h"
#include "framework/editor/IWidget.h"
#include "fuzz/support/Finding.h"
#include "fuzz/support/Vst2Session.h"
#include "host/HostError.h"
#include "host/ParamSettings.h"

namespace {

// The native entry box, holding what the user typed.
class TypedEntry : public vexil::EntryControl {
  public:
    explicit TypedEntry(std::string text) : text_(std::move(text)) {}
    void SetEntryText(const std::string& text) override { text_ = text; }
    std::string EntryText(int maxChars) override {
        return text_.substr(0, static_cast<std::size_t>(maxChars));
    }
    void DestroyEntry() override {}

  private:
    std::string text_;
};

// The editor's entry for the parameter: opened on its widget, the text
// typed, Enter pressed, and the window's next tick applying it.
void TypeIntoEditor(vexil::vst2::AEffect* effect, int index, const std::string& text) {
    vexil::VexilBase* model = fuzz::ModelOf(effect);
    if (!model) return;
    vexil::EditorSlot slot(*model);
    vexil::IGraphics* editor = slot.Make();
    if (!editor) return;
    vexil::IWidget* widget = nullptr;
    for (int i = 0; i < editor->WidgetCount() && !widget; ++i) {
        vexil::IWidget* w = editor->WidgetByIndex(i);
        if (w && w->ParamIdx() == index && !w->NoTextEntry()) widget = w;
    }
    if (!widget) return;
    vexil::EditorWindowLogic logic(*editor);
    TypedEntry entry(text);
    if (!logic.CanOpenEntry(widget, model->Param(index))) return;
    logic.EntryOpened(&entry, widget, model->Param(index));
    logic.EntryCommitted();
    vexil::IBox dirty;
    logic.Tick(dirty);
    if (logic.HasEntry()) fuzz::Finding("the value entry stayed open after Enter");
}

void CheckParameters(vhost::PluginInstance& plugin) {
    for (int i = 0; i < plugin.NumParams(); ++i) {
        const float v = plugin.GetParam(i);
        if (!(v >= 0.0f && v <= 1.0f))
            fuzz::Finding("%s: parameter %d reads %g, outside 0..1", plugin.Path().c_str(), i,
                          static_cast<double>(v));
        // The display field is 32 bytes; fill the buffer so a missing
        // terminator shows.
        char text[1024];
        std::memset(text, 'x', sizeof text);
        plugin.Dispatch(vexil::vst2::effGetParamDisplay, i, 0, text);
        if (strnlen(text, sizeof text) >= 32)
            fuzz::Finding("%s: the display of parameter %d overruns its 32 bytes",
                          plugin.Path().c_str(), i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 4096) return 0;
    vhost::PluginInstance& plugin = fuzz::PristineVst2(fuzz::ProductFor(data[0]));
    const int index = data[1] % plugin.NumParams();
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    try {
        switch (data[2] % 4) {
            case 0:
                TypeIntoEditor(plugin.Effect(), index, text);
                break;
            case 1: {
                const float v = vhost::ResolveParamValue(plugin, index, text);
                if (!(v >= 0.0f && v <= 1.0f))
                    fuzz::Finding("'%s' resolved to position %g", text.c_str(),
                                  static_cast<double>(v));
                plugin.SetParam(index, v);
                break;
            }
            case 2:
                vhost::ApplySettings(plugin, std::nullopt, {text});
                break;
            default:
                vhost::ApplySettings(plugin, text, {});
                break;
        }
    } catch (const vhost::HostError&) {
        // Refused with a reason for the user: fine.
    }
    CheckParameters(plugin);
    return 0;
}
