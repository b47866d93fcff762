// The LV2 plug-in's X11 UI in a window of the host's: loaded from its
// binary, given the instance, driven by the host's idle calls, told about
// every control value the host changes, and its writes and gestures taken
// as the editor's edits.
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "host/EditorHostXvfb.h"
#include "host/HostError.h"
#include "host/lv2/Lv2Instance.h"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>

namespace vhost {

// Refuses when there is no X11 UI or instance, when a UI is already open, or when there is no
// parent window. The UI library is opened and searched only the first time, and later calls reuse
// uiLibrary_ and uiDesc_.
bool Lv2Instance::OpenEditor(void* parent) {
    if (!ui_ || !instance_ || uiHandle_ || !parent) return false;
    if (!uiLibrary_) {
        // The binary's file URI becomes a path. When the parse fails the path is null, nothing is
        // opened, and the call returns false.
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui_)), nullptr);
        uiLibrary_ = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
        lilv_free(path);
        if (!uiLibrary_) return false;
        auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(std::uint32_t)>(
            dlsym(uiLibrary_, "lv2ui_descriptor"));
        const std::string uri = lilv_node_as_uri(lilv_ui_get_uri(ui_));
        // Walks the descriptor indices until the entry returns null or a URI matches. When dlsym
        // finds no entry the loop never runs, uiDesc_ stays null, and the library is closed again
        // below.
        for (std::uint32_t i = 0; entry && !uiDesc_; ++i) {
            const LV2UI_Descriptor* d = entry(i);
            if (!d) break;
            if (d->URI && uri == d->URI) uiDesc_ = d;
        }
        if (!uiDesc_) {
            dlclose(uiLibrary_);
            uiLibrary_ = nullptr;
            return false;
        }
    }
    // Records the size the UI asks for, which EditorExtent then returns. It answers 0 every time.
    uiResize_ = {this, [](LV2UI_Feature_Handle h, int w, int height) {
                     static_cast<Lv2Instance*>(h)->uiSize_ = std::make_pair(w, height);
                     return 0;
                 }};
    // Turns a grab or release of a port into a Begin or End edit for each control with that port
    // index. Ports that are not input controls add nothing, and the value carried is always 0.
    uiTouch_ = {this, [](LV2UI_Feature_Handle h, std::uint32_t port, bool grabbed) {
                    auto* self = static_cast<Lv2Instance*>(h);
                    for (int i = 0; i < self->NumParams(); ++i)
                        if (self->controls_[static_cast<size_t>(i)].index == port)
                            self->edits_.push_back(
                                {grabbed ? EditEvent::Kind::Begin : EditEvent::Kind::End, i, 0.0f});
                }};
    const LV2_Feature parentFeature{LV2_UI__parent, parent};
    const LV2_Feature access{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance_)};
    const LV2_Feature idle{LV2_UI__idleInterface, nullptr};
    const LV2_Feature resize{LV2_UI__resize, &uiResize_};
    const LV2_Feature touch{LV2_UI__touch, &uiTouch_};
    // The host's scale, when it has one, as the ui:scaleFactor option.
    uiOptionScale_ = static_cast<float>(editorScale_.value_or(1.0));
    // The list ends with an all-zero entry. Its value points at the member uiOptionScale_, so it
    // stays readable after this call returns.
    uiOptions_ = {{LV2_OPTIONS_INSTANCE, 0, Map(LV2_UI__scaleFactor), sizeof(float),
                   Map(LV2_ATOM__Float), &uiOptionScale_},
                  {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature options{LV2_OPTIONS__options, uiOptions_.data()};
    // featureData_[0] and [1] are the map and unmap features set up by Instantiate. When no scale
    // is set, the options slot is null and also ends the list there.
    const LV2_Feature* features[] = {&parentFeature,
                                     &access,
                                     &idle,
                                     &resize,
                                     &touch,
                                     &featureData_[0],
                                     &featureData_[1],
                                     editorScale_ ? &options : nullptr,
                                     nullptr};
    char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui_)), nullptr);
    LV2UI_Widget widget = nullptr;
    // UiWrite receives the UI's port writes, with this instance as its controller. An unparseable
    // bundle URI is passed as an empty path.
    uiHandle_ = uiDesc_->instantiate(uiDesc_, uri_.c_str(), bundle ? bundle : "", &UiWrite, this,
                                     &widget, features);
    lilv_free(bundle);
    if (!uiHandle_) return false;
    // Everything is news to a new UI.
    uiShown_.assign(values_.size(), NAN);
    // NaN compares unequal to every value, so this first call sends every control port to the UI.
    NotifyUi();
    return true;
}

// Takes only plain float port writes (format 0, exactly four bytes); anything else is dropped.
// Each control bound to the port gets the value and records it as shown, so NotifyUi does not echo
// it back. A Value edit then carries the normalized value, for example 5 on a 0..10 port gives
// 0.5.
void Lv2Instance::UiWrite(void* controller, std::uint32_t port, std::uint32_t size,
                          std::uint32_t format, const void* buffer) {
    auto* self = static_cast<Lv2Instance*>(controller);
    if (format != 0 || size != sizeof(float) || !buffer) return;
    float v;
    std::memcpy(&v, buffer, sizeof v);
    for (size_t i = 0; i < self->controls_.size(); ++i) {
        if (self->controls_[i].index != port) continue;
        self->values_[i] = v;
        // The UI knows what it wrote.
        if (i < self->uiShown_.size()) self->uiShown_[i] = v;
        self->edits_.push_back(
            {EditEvent::Kind::Value, static_cast<int>(i), self->GetParam(static_cast<int>(i))});
    }
}

// Sends only values that changed since they were last shown. Host writes reach the UI here, and
// echoes of the UI's own writes are skipped.
void Lv2Instance::NotifyUi() {
    if (!uiHandle_ || !uiDesc_->port_event) return;
    for (size_t i = 0; i < values_.size() && i < uiShown_.size(); ++i) {
        if (uiShown_[i] == values_[i]) continue;
        uiShown_[i] = values_[i];
        uiDesc_->port_event(uiHandle_, controls_[i].index, sizeof(float), 0, &values_[i]);
    }
}

// Flushes changed values before the UI's idle call, so the UI draws the current state. The idle
// extension is looked up on every call and skipped when the UI offers none.
void Lv2Instance::EditorIdle() {
    if (!uiHandle_) return;
    NotifyUi();
    const auto* idle = uiDesc_->extension_data ? static_cast<const LV2UI_Idle_Interface*>(
                                                     uiDesc_->extension_data(LV2_UI__idleInterface))
                                               : nullptr;
    if (idle && idle->idle) idle->idle(uiHandle_);
}

// The scale is kept even with no UI open, and the next OpenEditor passes it as an option. Returns
// false without a UI, or when the open UI has no options interface with a set function.
bool Lv2Instance::SetEditorScale(double scale) {
    if (!ui_) return false;
    editorScale_ = scale;
    // The size the UI told belongs to the old scale.
    uiSize_.reset();
    if (!uiHandle_) return true;
    const auto* options = uiDesc_->extension_data
                              ? static_cast<const LV2_Options_Interface*>(
                                    uiDesc_->extension_data(LV2_OPTIONS__interface))
                              : nullptr;
    if (!options || !options->set) return false;
    // Rebuilds the option list with the new scale, because the UI reads the value through the
    // pointer in the list.
    uiOptionScale_ = static_cast<float>(scale);
    uiOptions_ = {{LV2_OPTIONS_INSTANCE, 0, Map(LV2_UI__scaleFactor), sizeof(float),
                   Map(LV2_ATOM__Float), &uiOptionScale_},
                  {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    return options->set(uiHandle_, uiOptions_.data()) == LV2_OPTIONS_SUCCESS;
}

void Lv2Instance::CloseEditor() {
    // Only the UI instance is cleaned up. The library and descriptor stay loaded for the next
    // OpenEditor.
    if (uiHandle_) uiDesc_->cleanup(uiHandle_);
    uiHandle_ = nullptr;
}

std::vector<EditEvent> Lv2Instance::TakeEdits() {
    std::vector<EditEvent> edits;
    // The swap leaves edits_ empty, so each edit is handed over exactly once.
    edits.swap(edits_);
    return edits;
}

// LV2 tells a UI's size only once the UI exists: the first question opens
// it once in a window nobody sees (on a private X server when there is no
// display) and keeps the answer.
std::optional<std::pair<int, int>> Lv2Instance::EditorExtent() {
    // A known size is returned at once. With no UI, or while one is open, nothing is probed and
    // the stored size is returned as it stands.
    if (uiSize_ || !ui_ || uiHandle_) return uiSize_;
    std::unique_ptr<PrivateXvfb> xvfb;
    try {
        // A display being configured, or the private server starting, decides where the probe
        // runs. If the server cannot start, the probe is given up and the size stays unknown.
        if (!DisplayConfigured()) xvfb = std::make_unique<PrivateXvfb>(1280, 1024);
    } catch (const HostError&) {
        return uiSize_;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return uiSize_;
    // A 64 by 64 window serves as the parent. XSync makes sure the server has created it before
    // the UI uses it.
    const Window probe =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
    XSync(display, False);
    // The UI is opened and closed at once, and only a resize request made while it was open fills
    // uiSize_. A UI that never asks leaves the size empty, so the next call probes again.
    if (OpenEditor(reinterpret_cast<void*>(static_cast<std::uintptr_t>(probe)))) CloseEditor();
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return uiSize_;
}

}  // namespace vhost
