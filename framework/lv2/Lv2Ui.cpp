/*
 * Connects the product's X11 editor to an LV2 host. Create finds the running Lv2Plugin through
 * instance access, claims its single UI slot, reads the host's scale, builds the editor and opens
 * it inside the host's parent window under the plug-in lock. After that the host drives the UI
 * through PortEvent, Idle and the options calls. Each of these, and the destructor, first calls
 * Deliver, which drains the gestures the plugin collected and turns them into touch and write
 * calls on the host's thread. grabbed_ records which parameters are mid-drag, so PortEvent can
 * ignore host echoes and the destructor can end drags left unfinished.
 */
#include "framework/lv2/Lv2Ui.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>

#include <cstring>

#include "framework/editor/x11/IGraphicsX11.h"
#include "framework/lv2/Lv2Plugin.h"

namespace vexil::lv2 {

namespace {

// Walks the host's null-terminated feature array; a null array, or an entry with no URI, gives no
// match.
const LV2_Feature* Find(const LV2_Feature* const* features, const char* uri) {
    if (!features) return nullptr;
    for (int i = 0; features[i]; ++i)
        if (features[i]->URI && std::strcmp(features[i]->URI, uri) == 0) return features[i];
    return nullptr;
}

// Null when the host did not offer the feature, so every caller tests the result before using it.
const void* Data(const LV2_Feature* const* features, const char* uri) {
    const LV2_Feature* f = Find(features, uri);
    return f ? f->data : nullptr;
}

}  // namespace

Lv2Ui* Lv2Ui::Create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                     const LV2_Feature* const* features) {
    // The instance-access data is the plug-in's instance handle, taken here as the Lv2Plugin; the
    // entry point has already compared the plug-in URI before Create runs.
    auto* plugin =
        static_cast<Lv2Plugin*>(const_cast<void*>(Data(features, LV2_INSTANCE_ACCESS_URI)));
    void* parent = const_cast<void*>(Data(features, LV2_UI__parent));
    if (!plugin || !parent || !write || !widget) return nullptr;
    // AttachUi is the last check, so every failure after it must release the slot, either through
    // DetachUi or through the destructor, or no later UI could attach.
    if (!plugin->Plug().HasEditor() || !plugin->AttachUi()) return nullptr;
    const auto* touch = static_cast<const LV2UI_Touch*>(Data(features, LV2_UI__touch));
    // A touch feature without a touch function counts as absent, so later code only has to test
    // touch_ for null.
    if (touch && !touch->touch) touch = nullptr;
    Lv2Ui* ui = nullptr;
    try {
        ui = new Lv2Ui(*plugin, write, controller, touch);
    } catch (...) {
        plugin->DetachUi();
        return nullptr;
    }
    const auto* resize = static_cast<const LV2UI_Resize*>(Data(features, LV2_UI__resize));
    // Otherwise resize_ stays null and ReportSize returns false.
    if (resize && resize->ui_resize) ui->resize_ = resize;
    // The host's scale, before the editor is made at it.
    if (const auto* map = static_cast<const LV2_URID_Map*>(Data(features, LV2_URID__map));
        map && map->map) {
        // Without a URID map these stay 0, and a zero scaleFactor_ makes TakeScale and both
        // options calls reject every scale key.
        ui->scaleFactor_ = map->map(map->handle, LV2_UI__scaleFactor);
        ui->float_ = map->map(map->handle, LV2_ATOM__Float);
        ui->TakeScale(static_cast<const LV2_Options_Option*>(Data(features, LV2_OPTIONS__options)));
    }
    // Size changes that start in the editor reach the host through the same ReportSize path.
    ui->slot_.SetResizeHost([ui](int width, int height) { return ui->ReportSize(width, height); });
    IGraphicsX11* editor = nullptr;
    try {
        // Make may throw. A throw, or an editor that is not the X11 kind, ends in deleting the UI,
        // whose destructor frees the instance's UI slot.
        editor = ui->editor_ = dynamic_cast<IGraphicsX11*>(ui->slot_.Make());
    } catch (...) {
        editor = nullptr;
    }
    if (!editor) {
        delete ui;
        return nullptr;
    }
    VexilBase& plug = plugin->Plug();
    // Gestures from before this UI belong to no one.
    plugin->TakeGestures([](int, unsigned) {});
    {
        ScopedLock hold(plug.PluginLock());
        // Set before the window opens, so the editor starts in the mode that matches how it will
        // be driven.
        ui->hostLoop_ = Find(features, LV2_UI__idleInterface) != nullptr;
        editor->SetHostLoop(ui->hostLoop_);
        void* window = editor->OpenEditorWindow(parent);
        if (!window) {
            delete ui;
            return nullptr;
        }
        // The first Idle call after opening fires the editor timer at once.
        ui->nextTick_ = std::chrono::steady_clock::now();
        *widget = window;
    }
    // Reports the initial size outside the lock; a false result from a host without ui:resize is
    // ignored.
    ui->ReportSize(ui->slot_.Width(), ui->slot_.Height());
    return ui;
}

// grabbed_ has one entry more than there are parameters, all false.
Lv2Ui::Lv2Ui(Lv2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller,
             const LV2UI_Touch* touch)
    : plugin_(plugin),
      slot_(plugin.Plug()),
      write_(write),
      controller_(controller),
      touch_(touch),
      grabbed_(new bool[plugin.Layout().numParams + 1]()) {}

// Any non-zero result from ui_resize counts as a refusal.
bool Lv2Ui::ReportSize(int width, int height) {
    return resize_ && resize_->ui_resize(resize_->handle, width, height) == 0;
}

// Scans the option list up to its zero key. A scale option with the wrong type or size, or with no
// value, fails the whole call at once; with several scale options the last one decides. Example: a
// float 2.0 goes to SetHostScale, and its answer is returned.
bool Lv2Ui::TakeScale(const LV2_Options_Option* options) {
    if (!options || !scaleFactor_) return false;
    bool taken = false;
    for (const LV2_Options_Option* o = options; o->key; ++o) {
        if (o->key != scaleFactor_) continue;
        if (o->type != float_ || o->size != sizeof(float) || !o->value) return false;
        float scale;
        std::memcpy(&scale, o->value, sizeof scale);
        taken = slot_.SetHostScale(static_cast<double>(scale));
    }
    return taken;
}

// Keys other than ui:scaleFactor set the bad-key bit, but the loop still fills the rest. The
// answer points into answeredScale_, so it stays readable while this UI lives.
std::uint32_t Lv2Ui::GetOptions(LV2_Options_Option* options) {
    if (!options) return LV2_OPTIONS_ERR_UNKNOWN;
    std::uint32_t result = LV2_OPTIONS_SUCCESS;
    for (LV2_Options_Option* o = options; o->key; ++o) {
        if (!scaleFactor_ || o->key != scaleFactor_) {
            result |= LV2_OPTIONS_ERR_BAD_KEY;
            continue;
        }
        answeredScale_ = static_cast<float>(slot_.Scale());
        o->type = float_;
        o->size = sizeof answeredScale_;
        o->value = &answeredScale_;
    }
    return result;
}

// A new scale from the host: the editor takes it and the host hears of the
// new size.
std::uint32_t Lv2Ui::SetOptions(const LV2_Options_Option* options) {
    // Unknown keys are flagged first. The scale is taken under the plug-in lock because it changes
    // the editor. Width and height are compared before and after, so the host hears of a new size
    // only when the scale changed it.
    if (!options) return LV2_OPTIONS_ERR_UNKNOWN;
    std::uint32_t result = LV2_OPTIONS_SUCCESS;
    for (const LV2_Options_Option* o = options; o->key; ++o)
        if (!scaleFactor_ || o->key != scaleFactor_) result |= LV2_OPTIONS_ERR_BAD_KEY;
    const int width = slot_.Width();
    const int height = slot_.Height();
    {
        ScopedLock hold(plugin_.Plug().PluginLock());
        // On refusal each scale entry gets the bad-value bit; a list with no scale entry sets
        // nothing here.
        if (scaleFactor_ && !TakeScale(options)) {
            for (const LV2_Options_Option* o = options; o->key; ++o)
                if (o->key == scaleFactor_) result |= LV2_OPTIONS_ERR_BAD_VALUE;
        }
    }
    if (slot_.Width() != width || slot_.Height() != height)
        ReportSize(slot_.Width(), slot_.Height());
    return result;
}

// The order is fixed: waiting gestures reach the host first, then the window closes under the
// lock, the slot is destroyed, open drags get a closing touch, and only last is the UI slot freed.
// Create's failure paths also land here, with no editor or no window.
Lv2Ui::~Lv2Ui() {
    Deliver();
    if (editor_ && editor_->EditorWindow()) {
        VexilBase& plug = plugin_.Plug();
        ScopedLock hold(plug.PluginLock());
        editor_->CloseEditorWindow();
    }
    if (editor_) editor_->SetHostLoop(false);
    editor_ = nullptr;
    slot_.Destroy();
    // A drag cut short by the close still ends for the host.
    if (touch_)
        for (int i = 0; i < plugin_.Layout().numParams; ++i)
            if (grabbed_[i])
                touch_->touch(touch_->handle,
                              static_cast<std::uint32_t>(plugin_.Layout().firstParam + i), false);
    plugin_.DetachUi();
}

// Bits for one parameter are handled in the order begin, value, end. So a quick click collected in
// one batch still reaches the host as touch on, value, touch off. The value written is the
// parameter's current one.
void Lv2Ui::Deliver() {
    VexilBase& plug = plugin_.Plug();
    const int firstParam = plugin_.Layout().firstParam;
    plugin_.TakeGestures([&](int i, unsigned bits) {
        const auto port = static_cast<std::uint32_t>(firstParam + i);
        if (bits & Lv2Plugin::kGestureBegin) {
            grabbed_[i] = true;
            if (touch_) touch_->touch(touch_->handle, port, true);
        }
        if (bits & Lv2Plugin::kGestureValue) {
            const IParameter* param = plug.Param(i);
            const float value = param ? static_cast<float>(param->Value()) : 0.0f;
            // Format 0 is the plain float control-port protocol.
            if (param) write_(controller_, port, sizeof value, 0, &value);
        }
        if (bits & Lv2Plugin::kGestureEnd) {
            grabbed_[i] = false;
            if (touch_) touch_->touch(touch_->handle, port, false);
        }
    });
}

// Only float control-input ports in [firstParam, FirstReadout) are shown; readout, audio and atom
// ports return here.
void Lv2Ui::PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                      const void* buffer) {
    Deliver();
    const PortLayout& layout = plugin_.Layout();
    if (format != 0 || size != sizeof(float) || !buffer) return;
    if (port < static_cast<std::uint32_t>(layout.firstParam) ||
        port >= static_cast<std::uint32_t>(layout.FirstReadout()))
        return;
    const int i = static_cast<int>(port) - layout.firstParam;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    VexilBase& plug = plugin_.Plug();
    const IParameter* param = plug.Param(i);
    // What the editor already shows, or an echo of the user's own drag.
    if (!param || grabbed_[i] || value != value || static_cast<float>(param->Value()) == value)
        return;
    // Only the display: the value itself reaches the product through the
    // port, on the audio thread.
    ScopedLock hold(plug.PluginLock());
    // Clamped before display. Example: 1.3 against a maximum of 1.0 shows 1.0.
    const double shown = value < param->Minimum()   ? param->Minimum()
                         : value > param->Maximum() ? param->Maximum()
                                                    : value;
    editor_->ApplyParamFromPlug(i, shown, false);
}

// In host-loop mode, window events run on every call and the timer is paced by nextTick_. Example:
// with a 16 ms period, a call at 0 fires and sets the next tick to 16; a call at 40 fires once and
// sets it to 56, so missed ticks are not caught up.
int Lv2Ui::Idle() {
    Deliver();
    slot_.Pump();
    if (hostLoop_ && editor_->EditorWindow() && !editor_->WindowGone()) {
        editor_->HostEvents();
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextTick_) {
            editor_->HostTimer();
            nextTick_ = now + std::chrono::milliseconds(editor_->TimerPeriodMs());
        }
    }
    return editor_->EditorWindow() && !editor_->WindowGone() ? 0 : 1;
}

}  // namespace vexil::lv2
